// 学校年级设置: the short dialogue of questions and input boxes that sets the
// school and grade names of the current grade database.
#pragma once

namespace qv {

class Database;

// Runs the dialogue on `db` (the caller's connection; null opens one of its
// own). True when a new record was written: SchoolName and GradeName of the
// global state then hold the new names. When the dialogue stops early the
// record and the global names stay as they were.
bool askSchoolAndGrade(Database *db);

}  // namespace qv
