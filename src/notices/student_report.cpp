/*
 * Builds and prints one class's personal grade reports. loadReports reads the class analysis table
 * up to its first statistic row, then reads each course's single-subject table, matching students
 * by 学号 and 姓名. From these it gives each student one ReportLine per course, followed by a final 总分
 * line. addRankHistory can then fill in each student's grade rank across earlier examinations,
 * which rankChart plots beside rateChart's bar chart of score rates. printReports writes one part
 * per chosen student: a centred title, an identity line, the table and, when a picture function is
 * given, the charts.
 */
#include "notices/student_report.h"

#include "analysis/grade_data.h"
#include "analysis/rank_tables.h"
#include "analysis/ranking.h"
#include "output/page_writer.h"
#include "state/database.h"
#include "state/decimal.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QHash>

#include <cmath>
#include <deque>

namespace qv::reports {

namespace {

// A 学号 equal to this marks a statistic row. The class table stops at the first one; the subject
// and grade tables skip each one.
const QString StatMark = QStringLiteral("******");
const QString TotalName = QStringLiteral("总分");

QString col(const char *name) { return quoteName(QString::fromUtf8(name)); }

// A null cell becomes BlankValue, so blanks reach scoreText and rankText and print as empty text.
double number(const QVariant &v) { return v.isNull() ? BlankValue : valueOf(v); }

QString scoreText(double v) { return isBlankValue(v) ? QString() : numberText(v); }

// The rank as printed: a whole number, blank when there is none.
QString rankText(const QVariant &v) { return v.isNull() ? QString() : numberText(valueOf(v)); }
QString rankText(double v) { return isBlankValue(v) ? QString() : numberText(v); }

// The mean of the values with a score, to two decimals: the exact decimal sum
// divided by their number. NaN when there is none.
double average(const QVector<double> &values)
{
    // Example: 80, 90.5 and a blank give the texts "80" and "90.5", an exact sum of 170.5, and
    // 170.5 / 2 = 85.25. Blanks count neither in the sum nor in the divisor.
    QStringList texts;
    for (double v : values)
        if (!isBlankValue(v))
            texts << numberText(v);
    if (texts.isEmpty())
        return BlankValue;
    return round2(val(exactDecimalSum(texts)) / double(texts.size()));
}

// Score as a percentage of full marks, to two decimals: 45 of 60 gives 75. It is blank when the
// score is blank or full is not positive; !(full > 0) also rejects NaN.
double rateOf(double score, double full)
{
    if (isBlankValue(score) || !(full > 0))
        return BlankValue;
    return round2(score / full * 100.0);
}

// The key a student is matched by between the tables.
QString keyOf(const QVariant &number, const QVariant &name) { return number.toString().trimmed() + QLatin1Char('\x1f') + name.toString().trimmed(); }

// One course (or 总分) of the students of the class, matched by 学号 and 姓名 in
// table order: score, class rank and grade rank; and the class and grade averages.
struct Column {
    // Each vector runs parallel to the keys passed to courseColumn, with one entry per student of
    // the class table.
    QVector<double> score, classRank, gradeRank;
    double classAverage = BlankValue, gradeAverage = BlankValue;
};

// Reads one subject table and keeps every row for the grade average, but only this class's rows
// for scores and ranks. Class ranks are computed from the class's scores alone, then handed out to
// the students in key order.
Column courseColumn(Database &db, const QString &course, int classNumber, const QVector<QString> &keys)
{
    const QueryResult q = db.query(QStringLiteral("select %1, %2, %3, %4, %5 from %6 order by rowid")
                                       .arg(col("学号"), col("姓名"), col("班级"), quoteName(course), col("级名次"),
                                            quoteName(singleSubjectTableName(course))));
    QVector<double> all, mine, mineGradeRank;
    QVector<QString> mineKeys;
    for (const auto &row : q.rows) {
        // Uses continue rather than break, so statistic rows are skipped wherever they fall in the
        // subject table.
        if (row[0].toString().trimmed() == StatMark)
            continue;
        const double v = number(row[3]);
        // Every class's rows go into all, so gradeAverage covers the whole grade.
        all << v;
        if (classOf(row[2]) == classNumber) {
            mine << v;
            mineGradeRank << number(row[4]);
            mineKeys << keyOf(row[0], row[1]);
        }
    }
    // The table is in ranking order: the class's rows keep it.
    const std::vector<double> ranks = competitionRanks(std::span<const double>(mine.data(), size_t(mine.size())));
    // A queue per key handles repeated 学号+姓名 pairs: the n-th student with a key takes the n-th
    // table row with it.
    QHash<QString, std::deque<int>> byKey;
    for (int i = 0; i < mineKeys.size(); ++i)
        byKey[mineKeys[i]].push_back(i);
    Column c;
    for (const QString &k : keys) {
        auto &queue = byKey[k];
        // A student with no row in this subject table gets a blank score and blank ranks.
        if (queue.empty()) {
            c.score << BlankValue;
            c.classRank << BlankValue;
            c.gradeRank << BlankValue;
            continue;
        }
        const int i = queue.front();
        queue.pop_front();
        c.score << mine[i];
        // A blank score blanks both ranks, even when the table holds a 级名次 for that row.
        c.classRank << (isBlankValue(mine[i]) ? BlankValue : ranks[size_t(i)]);
        c.gradeRank << (isBlankValue(mine[i]) ? BlankValue : mineGradeRank[i]);
    }
    c.classAverage = average(mine);
    c.gradeAverage = average(all);
    return c;
}

}  // namespace

QString problemText(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::NoClass:
        return QStringLiteral("请选定正确的班级。");
    case Problem::Missing:
        return QStringLiteral("我需要的表不存在，无法打印个人成绩报告！请先在“成绩分析”页面点击“生成统计表”，便可自动生成我要的表格！");
    case Problem::Database:
        return QStringLiteral("读取成绩时出错，无法打印个人成绩报告。");
    }
    return {};
}

LoadResult loadReports(Database &db, int classNumber)
{
    LoadResult r;
    // Class numbers outside 1..30 are refused before the database is touched.
    if (classNumber < 1 || classNumber > 30) {
        r.problem = Problem::NoClass;
        return r;
    }
    try {
        ReportClass &d = r.data;
        d.classNumber = classNumber;
        if (const auto s = readSchoolRecord(db)) {
            d.school = s->school;
            d.grade = s->grade;
        }
        // The school name falls back to a placeholder when the record is absent or its school is
        // empty.
        if (d.school.isEmpty())
            d.school = QStringLiteral("某某学校");
        // The marks fix the course order, so marks[c] stays aligned with d.courses[c] in the loop
        // below.
        const QVector<analysis::CourseMark> marks = analysis::readMarks(db);
        for (const analysis::CourseMark &m : marks)
            d.courses << m.name;
        const QString table = classTableName(classNumber);
        QStringList needed{table, analysis::GradeRankTable};
        for (const QString &c : d.courses)
            needed << singleSubjectTableName(c);
        // Every needed table is checked before any read, so the error names the first table
        // missing.
        for (const QString &t : needed)
            if (!db.tableExists(t)) {
                r.problem = Problem::Missing;
                r.error = QStringLiteral("找不到表“%1”。").arg(t);
                return r;
            }

        // The students: the class table up to its first statistic row.
        const QueryResult q = db.query(QStringLiteral("select %1, %2, %3, %4, %5, %6 from %7 order by rowid")
                                           .arg(col("学号"), col("姓名"), col("班级"), quoteName(TotalName),
                                                quoteName(analysis::ClassRankColumn), quoteName(analysis::GradeRankColumn),
                                                quoteName(table)));
        QVector<QString> keys;
        QVector<double> totals;
        for (const auto &row : q.rows) {
            // Uses break: rows after the first statistic row are not students. Because of this,
            // q.rows[i] is student i's row.
            if (row[0].toString().trimmed() == StatMark)
                break;
            StudentReport s;
            s.number = row[0].toString().trimmed();
            s.name = row[1].toString().trimmed();
            s.klass = shownText(row[2]).trimmed();
            d.students << s;
            keys << keyOf(row[0], row[1]);
            totals << number(row[3]);
        }
        // Sums the full marks as the denominator for 总分 rates, e.g. 150 + 150 + 100 = 400.
        double fullTotal = 0;
        for (int c = 0; c < d.courses.size(); ++c) {
            const Column column = courseColumn(db, d.courses[c], classNumber, keys);
            const double full = marks[c].full;
            fullTotal += full;
            for (int i = 0; i < d.students.size(); ++i)
                d.students[i].lines << ReportLine{d.courses[c],
                                                  scoreText(column.score[i]),
                                                  rankText(column.classRank[i]),
                                                  rankText(column.gradeRank[i]),
                                                  scoreText(column.classAverage),
                                                  scoreText(column.gradeAverage),
                                                  rateOf(column.score[i], full),
                                                  rateOf(column.classAverage, full),
                                                  rateOf(column.gradeAverage, full)};
        }
        // 总分: the class table's ranks; the grade's average from 级名次.
        QVector<double> gradeTotals;
        // The grade's 总分 average comes from the grade rank table, with statistic rows skipped.
        const QueryResult g = db.query(QStringLiteral("select %1, %2 from %3 order by rowid")
                                           .arg(col("学号"), quoteName(TotalName), quoteName(analysis::GradeRankTable)));
        for (const auto &row : g.rows)
            if (row[0].toString().trimmed() != StatMark)
                gradeTotals << number(row[1]);
        const double classAverage = average(totals), gradeAverage = average(gradeTotals);
        // The 总分 line is appended after all course lines, so it is always last, which is the line
        // printReports prints in bold.
        for (int i = 0; i < d.students.size(); ++i)
            d.students[i].lines << ReportLine{TotalName,
                                              scoreText(totals[i]),
                                              rankText(q.rows[i][4]),
                                              rankText(q.rows[i][5]),
                                              scoreText(classAverage),
                                              scoreText(gradeAverage),
                                              rateOf(totals[i], fullTotal),
                                              rateOf(classAverage, fullTotal),
                                              rateOf(gradeAverage, fullTotal)};
    } catch (const DbError &e) {
        // A missing table or column maps to Missing, any other engine error to Database. Students
        // are cleared, so a failed load prints nothing, though school and courses may stay filled.
        r.problem = e.number() == dberr::TableMissing || e.number() == dberr::FieldMissing ? Problem::Missing
                                                                                          : Problem::Database;
        r.error = e.text();
        r.data.students.clear();
    }
    return r;
}

// An exact match on the trimmed text wins first; only after that are numeric forms compared, so
// "007" finds "7" only when no 学号 is literally "007".
int findStudent(const ReportClass &data, const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return -1;
    for (int i = 0; i < data.students.size(); ++i)
        if (data.students[i].number == t)
            return i;
    // Text that is not numeric has no numeric form to compare, so it matches nothing further.
    if (!isNumeric(t))
        return -1;
    const QString n = studentNumberText(t);
    for (int i = 0; i < data.students.size(); ++i)
        if (isNumeric(data.students[i].number) && studentNumberText(data.students[i].number) == n)
            return i;
    return -1;
}

void addRankHistory(Database &db, ReportClass &data, const QStringList &earlierPaths,
                    const trend::LinkCallbacks &callbacks)
{
    QVector<trend::Exam> exams;
    // At most MaxEarlier earlier files are used, labelled from 1. The current examination goes
    // last, with an empty path.
    for (int i = 0; i < earlierPaths.size() && i < trend::MaxEarlier; ++i)
        exams.push_back({earlierPaths[i], trend::earlierLabel(i + 1)});
    exams.push_back({QString(), trend::currentLabel()});
    // A password is asked once per file, not once per student.
    auto answers = std::make_shared<QHash<QString, QString>>();
    trend::LinkCallbacks once = callbacks;
    once.password = [answers, callbacks](const QString &path, bool again) {
        // When again is true the cache is bypassed and the caller asked afresh; the new answer
        // replaces the stored one.
        if (!again && answers->contains(path))
            return answers->value(path);
        // With no password callback an empty string is returned and cached.
        const QString p = callbacks.password ? callbacks.password(path, again) : QString();
        answers->insert(path, p);
        return p;
    };
    for (StudentReport &s : data.students) {
        s.examLabels.clear();
        s.examRanks.clear();
        const trend::TrendTable t = trend::collectTrend(db, s.number, exams, once);
        // This is -1 when the trend table lacks the column, and then every rank stays blank.
        const int rankColumn = int(t.columns.indexOf(analysis::GradeRankColumn));
        for (const trend::Exam &e : exams) {
            // Every label is added even when its rank is blank. After this runs, examLabels is
            // never empty, which printReports reads as having history.
            s.examLabels << e.label;
            double rank = BlankValue;
            // When several rows carry the same label, the last one with a rank wins.
            for (const QVariantList &row : t.rows)
                if (rankColumn >= 0 && row.value(0).toString() == e.label && !row.value(rankColumn).isNull())
                    rank = valueOf(row.value(rankColumn));
            s.examRanks << rank;
        }
    }
}

// One bar group per report line, 总分 included: the student's rate, the class rate and the grade
// rate.
ChartData rateChart(const StudentReport &student)
{
    ChartData c;
    c.kind = ChartData::Bar;
    c.title = student.name + QStringLiteral(" 各科得分率（%）");
    c.columnLabels = {QStringLiteral("本人"), QStringLiteral("班平均"), QStringLiteral("级平均")};
    c.valueAxisTitle = QStringLiteral("得分率 %");
    for (const ReportLine &l : student.lines) {
        c.rowLabels << l.course;
        c.values << QVector<double>{l.rate, l.classRate, l.gradeRate};
    }
    return c;
}

// The ranks flag is set for the chart drawing; a blank rank stays BlankValue in values.
ChartData rankChart(const StudentReport &student)
{
    ChartData c;
    c.kind = ChartData::Line;
    c.title = student.name + QStringLiteral(" 级名次走势");
    c.columnLabels = {QStringLiteral("级名次")};
    c.valueAxisTitle = QStringLiteral("名次");
    c.ranks = true;
    c.rowLabels = student.examLabels;
    for (double v : student.examRanks)
        c.values << QVector<double>{v};
    return c;
}

// For class 3 this is school + grade + "3班 " + name + " 成绩报告".
QString reportTitle(const ReportClass &data, const StudentReport &student)
{
    return data.school + data.grade + QString::number(data.classNumber) + QStringLiteral("班 ") + student.name +
           QStringLiteral(" 成绩报告");
}

void printReports(PageWriter &w, const ReportClass &data, const QVector<int> &which, const ChartPicture &picture)
{
    constexpr double Left = PageWriter::RuleLeft;
    constexpr double Width = PageWriter::RuleRight - PageWriter::RuleLeft;
    // Out-of-range indexes are skipped without a part; each valid one starts a new part.
    for (int index : which) {
        if (index < 0 || index >= data.students.size())
            continue;
        const StudentReport &s = data.students[index];
        w.newPart();
        // Title, centred.
        w.setFont(QStringLiteral("黑体"), 16);
        w.setBold(true);
        const QString title = reportTitle(data, s);
        // Centres the title across the page, clamped to x = 0 when the title is wider than the
        // page.
        w.moveTo(std::max(0.0, (PageWriter::PageWidth - w.textWidth(title)) / 2), 10);
        w.print(title);
        w.setBold(false);
        w.setFont(QStringLiteral("宋体"), 10.5);
        w.stepDown(3);
        w.setX(Left);
        w.print(QStringLiteral("学号：%1    姓名：%2    班级：%3    打印时间：%4")
                    .arg(s.number, s.name, s.klass, w.printDateText()));
        w.rule();
        w.stepDown(2);

        // The table.
        QVector<QStringList> lines{{QStringLiteral("课程"), QStringLiteral("成绩"), QStringLiteral("班名次"),
                                    QStringLiteral("级名次"), QStringLiteral("班平均"), QStringLiteral("级平均")}};
        for (const ReportLine &l : s.lines)
            lines << QStringList{l.course, l.score, l.classRank, l.gradeRank, l.classAverage, l.gradeAverage};
        // Tab stops are fitted to the header and every line at the current 10.5-point size, so all
        // columns line up.
        w.setTabStops(PageWriter::fitTabStops(Left, lines, w.fontSize()));
        for (int i = 0; i < lines.size(); ++i) {
            // The header and the last line (总分) are bold.
            w.setBold(i == 0 || i == lines.size() - 1);
            w.setX(Left);
            w.print(lines[i].join(QLatin1Char('\t')));
            w.stepDown(1);
            // Rules fall under the header and above the 总分 line.
            if (i == 0 || i == lines.size() - 2)
                w.rule(), w.setX(Left), w.stepDown(1);
        }
        w.setBold(false);
        w.setTabStops({});
        w.rule();
        w.stepDown(4);

        // The charts, as pictures.
        const bool history = !s.examLabels.isEmpty();
        // The bar chart is shortened when a rank chart must follow it on the page.
        const double barHeight = history ? 80 : 100;
        if (picture) {
            // The picture is 1000 pixels wide, with its height scaled to keep the aspect of the
            // rectangle it fills.
            w.image(QRectF(Left, w.y(), Width, barHeight), picture(rateChart(s), QSize(1000, int(1000 * barHeight / Width))));
            if (history) {
                w.stepDown(4);
                w.image(QRectF(Left, w.y(), Width, 70), picture(rankChart(s), QSize(1000, int(1000 * 70 / Width))));
            }
        }
    }
    // The document is ended once, after all students, so every part belongs to one document.
    w.endDoc();
}

}  // namespace qv::reports
