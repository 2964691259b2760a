// Grade merge: pulls the scores of a colleague's copy of the grade database
// (the source) into the current one. A score that is still empty or 0 here
// takes the source's value for the student of the same number.
#pragma once

#include <QString>
#include <QStringList>

namespace qv {

class Database;

struct MergeResult {
    bool sourceHasTable = true;  // false: the source has no xscj, nothing changed
    int studentsMatched = 0;     // rows of the current xscj with a partner in the source
    int scoresTaken = 0;         // scores written
    QStringList missingCourses;  // courses the source lacks (their scores stay as they are)
};

// Merges source.xscj into current.xscj for the given courses, in one
// transaction: a failure leaves the current table as it was (and throws).
// Rows are matched by 学号 as stored (trailing blanks aside); the first
// source row of a number wins; rows without a number are left alone.
MergeResult mergeGrades(Database &current, Database &source, const QStringList &courses);

}  // namespace qv
