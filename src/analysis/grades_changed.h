// Whether the students' grades changed after the analysis tables were built:
// 生成统计表 keeps a fingerprint of xscj (every row and value, in table order)
// in the grade database's settings; the windows that read the analysis
// tables compare it with xscj as it is now. Any change counts, however it was
// made: 添加, 修改, 删除, an edit in the grid, single-subject entry, a merge, an
// import, or another program.
#pragma once

#include <QString>

namespace qv {

class Database;

// A fingerprint of xscj's rows; empty when xscj is missing. Throws DbError.
QString gradesFingerprint(Database &db);
// Keeps the fingerprint of xscj as it is now (called by 生成统计表, inside
// its unit of work). Throws DbError.
void recordAnalysedGrades(Database &db);
// True when 生成统计表 recorded a fingerprint and xscj differs from it now. A
// file analysed before fingerprints were kept, or without xscj, says false.
// Never throws: a database that cannot be read says false.
bool gradesChangedSinceAnalysis(Database &db);

// What the windows that read the analysis tables say when the grades changed.
QString gradesChangedText();
// The same for the analysis window itself.
QString gradesChangedTextHere();

}  // namespace qv
