// Analysed grade databases for the 进退步 and 临界生 tests, with decimal
// scores, tied totals, blank scores (0 after 成绩分析's preparation) and
// classes written "3班", "03" and "01". The ranks and values the tests
// expect are worked out by hand in the comments.
#pragma once

#include "analysis/analysis_engine.h"
#include "analysis/preparation.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace qv::test {

struct YearStudent {
    QString number, name, klass;
    QVariantList scores;  // one per course; QVariant() is blank
};

// A grade database of these students, prepared and analysed as the analysis
// window leaves it (blank scores 0, totals summed, 级名次 built); its path.
inline QString analysedYear(Fixture &fx, const QString &file, const QList<CourseRow> &courses,
                            const QList<YearStudent> &students)
{
    auto db = fx.gradeDb(file, courses);
    for (const YearStudent &s : students)
        Fixture::addStudent(*db, s.number, s.name, s.klass, s.scores);
    const PrepareResult p = prepareAnalysis(*db);
    EXPECT_TRUE(p.ok) << p.error.toStdString();
    AnalysisOptions o;
    o.classPresent = p.classPresent;
    const AnalysisResult r = generateStatistics(*db, o);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return fx.file(file);
}

// Two exams of one grade (语文, 数学, full 100).
//
// before.mdb, 级名次: 101 甲 170.5 (1), 302 丁 170.5 (1), 0301 丙 140 (3),
//   105 辛 132 (4), 102 乙 120 (5), 303 戊改 100 (6), 104 己 100 + blank (6),
//   105 庚 95 (8), 107 癸 90 (9).
// now.mdb, 级名次: 106 壬 198 (1), 102 乙 185.5 (2), 303 戊 170.25 (3),
//   101 甲 150 (4), 301 丙 150 (4), 104 己 150 (4), 107 癸 110.5 (7),
//   105 庚 80 (8), 302 丁 60 + blank (9).
// 进退 (上次 − 本次): 壬 none, 乙 +3, 戊 +3 (学号 alone: 戊改 renamed),
//   甲 −3, 丙 −1 (numeric 学号 0301), 己 +2, 癸 +2, 庚 0 (学号 and 姓名: 105
//   is held twice before), 丁 −8.
struct ProgressYears {
    QString before, now;
};

inline ProgressYears makeProgressYears(Fixture &fx)
{
    const QList<CourseRow> courses{{QStringLiteral("语文")}, {QStringLiteral("数学")}};
    ProgressYears y;
    y.before = analysedYear(fx, QStringLiteral("before.mdb"), courses,
                            {{"101", "甲", "1", {90, 80.5}},
                             {"102", "乙", "1", {60, 60}},
                             {"0301", "丙", "3班", {70, 70}},
                             {"302", "丁", "3", {88, 82.5}},
                             {"303", "戊改", "3", {50, 50}},
                             {"104", "己", "1", {100, QVariant()}},
                             {"105", "庚", "1", {45, 50}},
                             {"105", "辛", "2", {66, 66}},
                             {"107", "癸", "2", {40, 50}}});
    y.now = analysedYear(fx, QStringLiteral("now.mdb"), courses,
                         {{"101", "甲", "1", {80, 70}},
                          {"102", "乙", "01", {95.5, 90}},
                          {"301", "丙", "3班", {75, 75}},
                          {"302", "丁", "3", {60, QVariant()}},
                          {"303", "戊", "3", {85, 85.25}},
                          {"104", "己", "1", {100, 50}},
                          {"105", "庚", "1", {40, 40}},
                          {"106", "壬", "2", {99, 99}},
                          {"107", "癸", "2", {55.5, 55}}});
    return y;
}

// One exam (语文 120, 数学 100, 物理 100, 化学 50), 级名次:
//   1 A "1" 340 (1), 2 B "3班" 290.5 (2), 4 D "2" 290.5 (2), 7 G "03" 268 (4),
//   5 E "2" 240.5 (5), 3 C "3" 240 with 化学 blank (6), 6 F "1" 207 (7).
// Lowest score rates: A 物理 .9 = 化学 .9 (course order), B and D 物理 .7 then
// 化学 .8, G 数学 .5 then 化学 .7, E 语文 .5 then 化学 .61, C 化学 0 then 物理 .6.
inline QString makeBorderlineYear(Fixture &fx)
{
    return analysedYear(fx, QStringLiteral("line.mdb"),
                        {{QStringLiteral("语文"), 120, 72, 96, 36},
                         {QStringLiteral("数学")},
                         {QStringLiteral("物理")},
                         {QStringLiteral("化学"), 50, 30, 40, 15}},
                        {{"1", "A", "1", {110, 95, 90, 45}},
                         {"2", "B", "3班", {100, 80.5, 70, 40}},
                         {"3", "C", "3", {90, 90, 60, QVariant()}},
                         {"4", "D", "2", {100, 80.5, 70, 40}},
                         {"5", "E", "2", {60, 70, 80, 30.5}},
                         {"6", "F", "1", {72, 60, 50, 25}},
                         {"7", "G", "03", {108, 50, 75, 35}}});
}

// The rows of a table as tab-joined texts, in table order.
inline QStringList tableLines(const QString &path, const QString &table, const QString &password = {})
{
    auto db = Database::open(path, password);
    QStringList out;
    for (const auto &row : db->query(QStringLiteral("select * from %1 order by rowid").arg(quoteName(table))).rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << shownText(v);
        out << cells.join(QLatin1Char('\t'));
    }
    return out;
}

}  // namespace qv::test
