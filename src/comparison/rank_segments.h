// Rank segments (各班名次段分布对比): for every class, how many of its
// students fall into chosen ranges of grade rank (the top N, up to four
// segments, the bottom segment), counted once by the rank of the total score
// in 级名次 and once per course by its single-subject ranking. The counts go
// into tempmcddb, one block of rows per range. The engine behind the
// rank-segment window and `qorvane-cli segments`; no widgets here.
#pragma once

#include "output/chart_data.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace qv {

class Database;

namespace segments {
inline const QString Table = QStringLiteral("tempmcddb");
inline const QString LabelColumn = QStringLiteral("说明");
inline const QString ClassColumn = QStringLiteral("班级");
inline const QString TotalColumn = QStringLiteral("总分");
inline const QString Separator = QStringLiteral("****");
constexpr int SegmentBoxes = 5;  // segments 1 to 4, then the bottom segment
constexpr int BottomBox = 4;
}  // namespace segments

// The statement that makes tempmcddb for this course list: 说明 text(30),
// 班级 text(12), one single column per course, 总分 single.
QString segmentTableSql(const QStringList &courses);
// True when tempmcddb exists with the columns of this course list.
bool segmentTableMatches(Database &db, const QStringList &courses);
// Makes tempmcddb when it is missing, and makes it again (empty) when it was
// built for another course list; one that fits is left as it is.
void ensureSegmentTable(Database &db, const QStringList &courses);

// The ranges chosen, as typed in the window's boxes.
struct SegmentChoice {
    bool top = true;
    QString topText = QStringLiteral("100");
    std::array<bool, segments::SegmentBoxes> segment{};
    std::array<QString, segments::SegmentBoxes> from{QStringLiteral("1"), QStringLiteral("51"), QStringLiteral("101"),
                                                     QStringLiteral("201"), QStringLiteral("1")};
    std::array<QString, segments::SegmentBoxes> to{QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("200"),
                                                   QStringLiteral("300"), QStringLiteral("100")};
};

enum class SegmentProblem {
    None,
    NoRankTable,    // 级名次 is missing: the grade was not analysed
    NoCourseTable,  // a course's single-subject ranking is missing (`course`)
    NoRange,        // a ticked range has an empty or zero bound
    Database,       // the database failed (`error`)
};

// One block of tempmcddb as written.
struct SegmentBlock {
    QString label;       // 前100名, 第51至100名, 倒数第1至100名
    QString totalLabel;  // 实际统计, 实际统计1 .. 实际统计5
    int first = 0, last = 0;  // the ranks counted (the bottom segment: as if no one were tied)
    // Counts per class (in `classes` order) and for the whole grade, one
    // value per course then 总分.
    QVector<QVector<int>> classCounts;
    QVector<int> totals;
    // The range reaches beyond the last ranked student (told, the run goes
    // on); `overreachRank` is the rank named in the message.
    bool overreach = false;
    int overreachRank = 0;
};

struct SegmentResult {
    SegmentProblem problem = SegmentProblem::None;
    QString course;      // NoCourseTable: the course whose table is missing
    QString error;       // Database: the engine's text (number:description)
    int errorNumber = 0; // Database: the DbError number
    QStringList courses; // the columns counted (course list order)
    QVector<int> classes;  // the classes of 级名次, 1 .. 30
    int students = 0;      // student rows of 级名次
    // The blocks written, in order. A run stopped by NoRange keeps the
    // blocks before the range that stopped it.
    QVector<SegmentBlock> blocks;
    bool ok() const { return problem == SegmentProblem::None; }
    // The range labels for the chart's list, in order.
    QStringList labels() const;
};

// 选定: checks that 级名次 and the single-subject rankings of every course
// are there (nothing changes when one is missing), then rebuilds tempmcddb
// for the course list and writes one block per chosen range, in one
// transaction. Tied students at a range's last rank are all counted. The
// bottom segment t..u counts the students whose place from the bottom,
// S - (rank + tied - 1) + 1 with S the student rows of 级名次 and `tied` the
// students sharing that rank, lies in t..u: without ties the ranks
// S-u+1 .. S-t+1; students tied at the very end are all 倒数第1名, so the
// last student is always in 倒数第1至N名.
SegmentResult buildSegments(Database &db, const QStringList &courses, const SegmentChoice &choice);

// The first ticked range whose first rank comes after its last (年级第100至
// 51名), -1 when there is none: such a range counts nobody, so it is refused
// before anything is counted (the command line refuses "100-51" the same way).
int reversedSegment(const SegmentChoice &choice);
QString reversedRangeText(const SegmentChoice &choice, int box);

// The texts the window and the command line tell.
QString noRankTableText();
QString noCourseTableText(const QString &course);
QString noRangeText();
QString overreachText(int rank);

// The labels of the list over the chart as tempmcddb holds them: the 说明
// of its first row and of every row after a separator row; an empty table
// gives 前100名. Missing table: empty list.
QStringList storedSegmentLabels(Database &db);

// The chart of one range: one row per class row of that block (labelled
// class + "班"), one column per course of the list then 总分.
enum class SegmentChartProblem {
    None,
    Empty,  // tempmcddb is missing or has no rows
    Stale,  // tempmcddb was counted for another course list
};
// The rows of tempmcddb whose 说明 is the trimmed label. Empty when the
// table is empty or missing, Stale (and no rows) when its columns are not
// those of the course list.
ChartData segmentChart(Database &db, const QStringList &courses, const QString &label,
                          SegmentChartProblem *problem = nullptr);
QString noSegmentsText();
QString staleSegmentsText();

}  // namespace qv
