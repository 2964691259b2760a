// 进退步: how far each student moved in the grade rank since an earlier exam.
// The current 级名次 and the 级名次 of an earlier grade database (read only,
// as the trend reads earlier exams: this program's files with their own
// password, the older program's Access files through the Access reader) are
// matched student by student into the table 进退步, followed by the summary
// of each class and of the grade. The engine behind the 进退步 window and
// `qorvane-cli progress`; no widgets here.
#pragma once

#include "comparison/trend.h"
#include "state/table_query.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <optional>

namespace qv {

class Database;

namespace progress {

inline const QString Table = QStringLiteral("进退步");
inline const QString BeforeColumn = QStringLiteral("上次级名次");
inline const QString NowColumn = QStringLiteral("本次级名次");
inline const QString ChangeColumn = QStringLiteral("进退");
// 班级 of the grade's summary rows.
inline const QString GradeScope = QStringLiteral("全年级");
// 姓名 of the summary rows, in the order each scope has them.
inline const QString Progressed = QStringLiteral("进步人数");
inline const QString Regressed = QStringLiteral("退步人数");
inline const QString Unchanged = QStringLiteral("持平人数");
inline const QString Average = QStringLiteral("平均进退");

// 学号, 姓名, 班级, 上次级名次, 本次级名次, 进退.
QStringList columns();

// A student row of a 级名次 table.
struct RankedStudent {
    QString number;  // 学号 as shown (trimmed)
    QString name;    // 姓名, trimmed
    QVariant klass;  // 班级 as stored
    std::optional<double> rank;
};

// The student rows of 级名次 in table order. Throws DbError (3078 without 级名次).
QVector<RankedStudent> readRanks(Database &db);
// The student rows of the earlier exam's 级名次, or nullopt after telling
// why the file cannot be used (its password is asked through the callbacks).
std::optional<QVector<RankedStudent>> readEarlierRanks(const QString &path, const trend::LinkCallbacks &callbacks);

struct ProgressRow {
    QString number, name;
    QVariant klass;
    std::optional<double> before, now, change;  // change = before - now: positive is progress
};

// The summary of one class (klass 1..30) or of the grade (klass 0).
struct Summary {
    int klass = 0;
    int progressed = 0, regressed = 0, unchanged = 0;
    int matched = 0;                 // students with both ranks
    std::optional<double> average;   // mean change, 2 decimals; none without a matched student
};

struct ProgressTable {
    QVector<ProgressRow> rows;       // one per current student, in 级名次 order
    QVector<Summary> summaries;      // the classes present in ascending order, then the grade
    int matched = 0;
};

// Matches every current student with his earlier row: by 学号 and 姓名,
// then by 学号 alone when it is held by one student in each exam, then the
// same two steps with the numeric form of 学号 ("0123" is 123). A student
// with no match keeps 上次级名次 and 进退 empty and counts in no summary.
ProgressTable matchProgress(const QVector<RankedStudent> &current, const QVector<RankedStudent> &earlier);

// 进退步 made again with these rows and the summary rows below them, in one
// transaction. Summary rows: 学号 "******", 姓名 the item (进步人数,
// 退步人数, 持平人数, 平均进退), 班级 the class number or 全年级, the value
// in 进退. Throws DbError.
void writeProgress(Database &db, const ProgressTable &table);

enum class Problem {
    None,
    NoRankTable,  // the current file has no 级名次
    Earlier,      // the earlier file cannot be used (already told)
    Database,     // the current file failed (`error`)
};
struct Result {
    Problem problem = Problem::None;
    QString error;
    int errorNumber = 0;
    ProgressTable table;
    bool ok() const { return problem == Problem::None; }
};
// The whole command: reads both 级名次 tables, matches and writes 进退步.
// Nothing is written unless both exams could be read.
Result buildProgress(Database &current, const QString &earlierPath, const trend::LinkCallbacks &callbacks);

// "成绩库中没有“级名次”表！…" for the current file.
QString noRankTableText();

// How the window orders the students.
enum class Order {
    Rank,          // 本次级名次 (table order)
    MostProgress,  // 进退 from the largest; students without a match last
    MostRegress,   // 进退 from the smallest; students without a match last
};
// The statement the window shows and exports: the students of one class
// (0: every class) in the chosen order, then the summary rows of that class
// (0: every summary row) in table order.
TableQuery viewQuery(int klass, Order order);

}  // namespace progress
}  // namespace qv
