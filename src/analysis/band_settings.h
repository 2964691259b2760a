// The score band settings kept in fsdinfo (分数段分布设置): checking a band as
// typed in the analysis window, and adding, changing, deleting, clearing and
// restoring bands. Plain data in, outcomes out: the window says what they mean.
#pragma once

#include "state/table_query.h"

#include <QString>

namespace qv {

class Database;

// A band as typed: band number (区间), course, lower and upper bound.
struct BandEntry {
    QString band, course, low, high;
};

// What is wrong with a typed band, in the order the fields are checked.
enum class BandCheck {
    Ok,
    NoBand,         // no band number
    NoCourse,       // no course, or 全部
    BadBandNumber,  // not a whole number from 0 to 30 (checked when adding)
    LowMissing,
    LowNotNumber,
    HighMissing,
    HighNotNumber,
    LowAboveHigh,
};

// What the band is checked for: adding checks everything, changing skips the
// band number rule, deleting needs only the band number and the course.
enum class BandUse { Add, Modify, Delete };

// A checked band: the trimmed band number and course, and the bounds as
// stored (single precision) once they have been read.
struct CheckedBand {
    BandCheck check = BandCheck::Ok;
    QString band, course;
    double low = 0, high = 0;
};
CheckedBand checkBand(const BandEntry &entry, BandUse use);

// The bands of one course in table order; every band for an empty course or 全部.
TableQuery bandsQuery(const QString &course);

// Creates an empty fsdinfo when there is none; false when it was missing.
bool ensureBandTable(Database &db);

enum class BandWrite {
    Done,
    AlreadyThere,  // adding: that band number of that course is set already
    NotThere,      // changing: no such band to change
};
// Adds the band at the end of fsdinfo (made first when missing).
BandWrite addBand(Database &db, const CheckedBand &band);
// Writes the bounds into the first row with that band number and course.
BandWrite modifyBand(Database &db, const CheckedBand &band);
// Deletes every row with that band number and course; returns how many.
int deleteBand(Database &db, const QString &band, const QString &course);
// Deletes every band (清空右表设置).
void clearBands(Database &db);
// fsdinfo made again with the default bands of the course table (复位自动设置).
void restoreDefaultBands(Database &db);

}  // namespace qv
