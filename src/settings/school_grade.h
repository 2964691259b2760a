// The school and grade record: table xxnjinfo, one row naming the school and
// the grade (year-group) that printed titles carry.
#pragma once

#include "state/schema.h"

#include <QString>
#include <optional>

namespace qv {

class Database;

constexpr int SchoolNameWidth = 40;
constexpr int GradeNameWidth = 20;

// The current record; nullopt when xxnjinfo is missing or has no row (an
// empty table names nothing, so the dialogue treats it as missing).
std::optional<SchoolRecord> currentSchoolRecord(Database &db);

// Why the names cannot be stored (too long for their columns), or an empty
// text. The names are taken as given (trimmed by the caller).
QString schoolGradeProblem(const QString &school, const QString &grade);

// Replaces xxnjinfo with one row of these names: drop, create and insert in
// one unit of work, so a failure leaves the old record as it was. Throws
// DbError.
void writeSchoolRecord(Database &db, const QString &school, const QString &grade);

}  // namespace qv
