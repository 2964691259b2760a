// The tables 生成统计表 writes: their names, the tables dropped before a run,
// and the writing of 级名次, the class analysis tables and the
// single-subject ranking tables.
#pragma once

#include "analysis/grade_data.h"
#include "analysis/ranking.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qv {

class Database;

namespace analysis {
// Column names of the rank tables and statistic rows.
inline const QString GradeRankTable = QStringLiteral("级名次");  // table, and its grade-rank column
inline const QString ClassRankColumn = QStringLiteral("班名次");
inline const QString GradeRankColumn = QStringLiteral("级名次");
// The working table of older versions; dropped by every run when left over.
inline const QString WorkTable = QStringLiteral("临时");
}  // namespace analysis

// "3" for class 3: the class analysis table of that class.
QString classTableName(int classNumber);
// "语文单科成绩排名" for 语文.
QString singleSubjectTableName(const QString &course);
// Every table 生成统计表 drops before it builds: 级名次, the class comparison
// tables, tempcjdb, tempmcddb, the single-subject tables of these courses,
// the class tables 1 .. 30 and a leftover 临时.
QStringList analysisTablesToDrop(const QStringList &courses);

namespace analysis {

// The rows of a rank table (级名次 or a class table): student rows (their
// row in xscj, class rank and grade rank, in ranking order) followed by the
// statistic and band count rows.
struct RankTableRows {
    std::vector<int> rows;
    std::vector<double> classRank, gradeRank;
    std::vector<OutRow> extra;
};

// Creates a rank table with the columns of xscj (their declared types) and
// 班名次, 级名次, and writes its rows. Returns the number of rows written.
qint64 writeRankTable(Database &db, const QString &table, const GradeData &g, const RankTableRows &t);

// Creates "<course>单科成绩排名" (学号, 姓名, 班级, the course, 级名次) and
// writes every row of xscj in ranking order with its rank. Returns the
// number of rows written.
qint64 writeSingleSubject(Database &db, const QString &course, const GradeData &g, const RankOrder &sorted,
                          const std::vector<double> &rank);

}  // namespace analysis

}  // namespace qv
