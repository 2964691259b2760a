// 临界生: the students near a cut line of the total. The line is a total, or
// the total of the student at a place of the grade rank; the students whose
// 级名次 lies within K places of the line's rank, above and below, go into
// the table 临界生 with their distance to the line and their two weakest
// courses, followed by each class's count above and below the line. The
// engine behind the 临界生 window and `qorvane-cli borderline`; no widgets.
#pragma once

#include "state/table_query.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

namespace qv {

class Database;

namespace borderline {

inline const QString Table = QStringLiteral("临界生");
inline const QString DistanceColumn = QStringLiteral("距线分");
inline const QString WeakColumn = QStringLiteral("薄弱学科");
// 班级 of the grade's count rows.
inline const QString GradeScope = QStringLiteral("全年级");
// 姓名 of the count rows (the count stands in 总分).
inline const QString AboveRow = QStringLiteral("线上人数");
inline const QString BelowRow = QStringLiteral("线下人数");
constexpr int DefaultBand = 10;

// 学号, 姓名, 班级, 总分, 级名次, 距线分, 薄弱学科.
QStringList columns();

// The line asked for.
struct Line {
    bool byRank = false;
    double score = 0;  // the line's total (byRank false)
    int rank = 0;      // the place whose total is the line (byRank true)
    int band = DefaultBand;
};

struct Student {
    QString number, name;
    QVariant klass;   // 班级 as stored
    QVariant total;   // 总分 as stored
    double rank = 0;  // 级名次
    double distance = 0;  // 总分 - line, 2 decimals
    QStringList weak;     // the two courses of lowest score rate, the lowest first
};

// The students of one class (klass 1..30) or of the grade (klass 0) above
// (总分 not below the line) and below it.
struct Count {
    int klass = 0;
    int above = 0, below = 0;
};

enum class Problem {
    None,
    NoRankTable,  // 级名次 is missing
    NoStudents,   // 级名次 has no student
    RankBeyond,   // the place asked for is beyond the last student
    BadBand,      // the band is negative
    Database,     // `error`
};

struct Result {
    Problem problem = Problem::None;
    QString error;
    int errorNumber = 0;
    int students = 0;    // student rows of 级名次
    double line = 0;     // the line's total
    int lineRank = 0;    // the rank a total on the line has: 1 + the students above it
    QVector<Student> rows;  // in 级名次 order
    QVector<Count> counts;  // the classes of 级名次 in ascending order, then the grade
    bool ok() const { return problem == Problem::None; }
};

// Reads 级名次 and kcinfo, picks the students whose 级名次 r satisfies
// |r - lineRank| <= band and writes 临界生 in one transaction (nothing is
// written with a problem). The line by place N is the total of the N-th
// student in rank order (the tie group covering place N). A score's rate is
// score ÷ full marks of kcinfo (a blank score counts as 0; a course without
// full marks has no rate); equal rates keep the course order.
Result buildBorderline(Database &db, const Line &line);

// The message of a problem (empty for None and Database).
QString problemText(const Result &result, const Line &line);

// "化学、物理".
QString weakText(const QStringList &courses);

// What the window shows and exports: the students of one class (0: all)
// and then the count rows of that class (0: all), in table order.
TableQuery view(int klass);

}  // namespace borderline
}  // namespace qv
