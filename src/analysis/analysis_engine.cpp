#include "analysis/analysis_engine.h"

#include "analysis/grade_data.h"
#include "analysis/grades_changed.h"
#include "analysis/ranking.h"
#include "state/database.h"
#include "state/numbers.h"

#include <algorithm>
#include <new>
#include <vector>

namespace qv {

using namespace analysis;

namespace {

// The page cache while the tables are written: 256 MiB holds everything a
// run writes for a grade of 100,000 students and 20 courses.
constexpr int WriteCacheKib = 256 * 1024;

int effectiveIndex(qint64 n, int count)
{
    if (count <= 0)
        return -1;
    if (n > count)
        return count - 1;
    if (n < 1)
        return 0;
    return int(n - 1);
}

qint64 effectiveNumber(const QString &text)
{
    const double v = val(text.trimmed());
    if (v > 1e9)
        return qint64(1e9);
    if (v < -1e9)
        return qint64(-1e9);
    return roundHalfEven(v);
}

QString failureText(const DbError &e, const QString &what)
{
    return what + QStringLiteral("\n") + e.description();
}

}  // namespace

AnalysisResult generateStatistics(Database &db, const AnalysisOptions &options)
{
    AnalysisResult result;
    try {
        // Read kcinfo, xscj and fsdinfo once.
        const Marks marks = marksOf(readMarks(db));
        QStringList courses;
        for (const CourseMark &m : marks.course)
            courses << m.name;
        GradeData g = readGrades(db, courses);
        for (const ColumnInfo &c : g.columns)
            if (c.name == ClassRankColumn || c.name == GradeRankColumn)
                throw DbError(dberr::TableExists,
                              QStringLiteral("学生成绩表“xscj”中已有“%1”一栏，与分析表的名次栏同名。").arg(c.name));
        BandPlan plan;
        QString bandProblem;
        if (options.bands) {
            try {
                plan = planBands(db, courses);
            } catch (const DbError &e) {
                // The bands cannot be read at all: the rest of the run goes on.
                plan = BandPlan();
                bandProblem = e.description();
            }
        }

        const int C = int(courses.size());
        const qint64 N = effectiveNumber(options.effectiveText);
        result.courses = courses;
        result.students = g.rows;
        result.effectiveN = g.rows == 0 ? 0 : int(std::clamp<qint64>(N, 1, g.rows));

        // 级名次: every row of xscj by its total with its grade rank; a
        // statistic row copied over from xscj takes a place but gets no rank.
        RankTableRows grade;
        const Ranking byTotal = rankDescending(g.scoreColumn(C), g.isStat);
        grade.rows = byTotal.order;
        grade.gradeRank = byTotal.rank;
        grade.classRank.assign(grade.rows.size(), Blank);

        // The single-subject rankings, by the same rank rule, and the
        // grade's highest, lowest and effective score per course and total.
        std::vector<double> effective(size_t(g.nScore), 0.0);
        ScopeValues gradeValues;
        gradeValues.maximum.assign(size_t(g.nScore), 0.0);
        gradeValues.minimum.assign(size_t(g.nScore), 0.0);
        std::vector<Ranking> courseRanking(static_cast<size_t>(C));
        auto keepValues = [&](int c, const RankOrder &sorted) {
            const int filled = sorted.filled;
            if (filled > 0) {
                gradeValues.maximum[size_t(c)] = sorted.value.front();
                gradeValues.minimum[size_t(c)] = sorted.value[size_t(filled - 1)];
                effective[size_t(c)] = sorted.value[size_t(effectiveIndex(N, filled))];
            }
        };
        for (int c = 0; c < C; ++c) {
            courseRanking[size_t(c)] = rankDescending(g.scoreColumn(c), g.isStat);
            keepValues(c, courseRanking[size_t(c)]);
        }
        keepValues(C, byTotal);
        for (int c = 0; c <= C; ++c)
            result.grade.push_back({c < C ? courses[c] : QStringLiteral("总分"), gradeValues.maximum[size_t(c)],
                                    gradeValues.minimum[size_t(c)], effective[size_t(c)]});

        // The grade's statistic rows count every row of xscj.
        std::vector<int> all(static_cast<size_t>(g.rows));
        for (int r = 0; r < g.rows; ++r)
            all[size_t(r)] = r;
        grade.extra = statisticRows(g, all, marks, gradeValues, effective, options.rows, result.effectiveN);
        result.statisticRows = int(grade.extra.size());

        // The class tables: each class's rows in 级名次 order, ranked among
        // themselves. Each class rank also goes to the same row of 级名次 (by
        // its position there, never by its 学号: numbers may be shared or
        // missing).
        struct ClassTable {
            int number;
            RankTableRows t;
            std::vector<int> students;
        };
        // Positions in 级名次 of each class's rows, in 级名次 order.
        std::array<std::vector<size_t>, MaxClasses + 1> members;
        for (size_t k = 0; k < grade.rows.size(); ++k)
            if (const int n = g.classNumber[size_t(grade.rows[k])])
                members[size_t(n)].push_back(k);
        std::vector<ClassTable> classes;
        for (int n = 1; n <= MaxClasses; ++n) {
            if (!options.classPresent[size_t(n)])
                continue;
            ClassTable ct;
            ct.number = n;
            for (size_t k : members[size_t(n)]) {
                const int r = grade.rows[k];
                ct.t.rows.push_back(r);
                ct.t.gradeRank.push_back(grade.gradeRank[k]);
                ct.t.classRank.push_back(grade.classRank[k]);
                if (!g.isStat[size_t(r)])
                    ct.students.push_back(r);
            }
            std::vector<double> totals(ct.t.rows.size());
            std::vector<char> unranked(ct.t.rows.size());
            for (size_t k = 0; k < ct.t.rows.size(); ++k) {
                totals[k] = g.total(ct.t.rows[k]);
                unranked[k] = g.isStat[size_t(ct.t.rows[k])];
            }
            const std::vector<double> rank = competitionRanks(totals, unranked);
            const std::vector<size_t> &inGrade = members[size_t(n)];
            for (size_t k = 0; k < rank.size(); ++k) {
                if (isBlank(rank[k]))
                    continue;
                ct.t.classRank[k] = rank[k];
                grade.classRank[inGrade[k]] = rank[k];
            }
            const ScopeValues mm = maxMin(g, ct.students);
            ct.t.extra = statisticRows(g, ct.students, marks, mm, effective, options.rows, result.effectiveN);
            classes.push_back(std::move(ct));
        }

        // The band count rows under 级名次 and every class table count
        // students only.
        if (options.bands) {
            GradeBandRows counted = bandRows(g, plan);
            for (OutRow &o : counted.grade)
                grade.extra.push_back(std::move(o));
            for (ClassTable &ct : classes)
                for (OutRow &o : counted.classes[size_t(ct.number)])
                    ct.t.extra.push_back(std::move(o));
            result.bandRows = int(plan.rowNames.size());
            if (!bandProblem.isEmpty())
                result.messages << QStringLiteral("分数段分布设置表无法读取，所以没有统计分数段：") + bandProblem;
            if (plan.tableMissing)
                result.messages << QStringLiteral(
                    "数据库中并不存在“分数段分布设置表”，所以没有统计分数段。你可以在“分数段分布”的“设置”中用“复位自动设置”功能建立它。");
            if (!plan.skipped.isEmpty())
                result.messages << QStringLiteral("分数段设置表中有以下%1条设置无法统计，已经跳过，其余的分数段照常统计：\n")
                                           .arg(plan.skipped.size()) +
                                       plan.skipped.join(QLatin1Char('\n'));
        }

        // Drop the old tables and write the new ones in one transaction: a
        // failure, or a killed run, leaves the previous tables as they were.
        // The cache holds every page written until the commit.
        Database::LargeCache cache(db, WriteCacheKib);
        Database::Transaction t(db);
        for (const QString &name : analysisTablesToDrop(courses))
            db.dropTableIfExists(name);
        result.rowsWritten += writeRankTable(db, GradeRankTable, g, grade);
        result.tables << GradeRankTable;
        for (int c = 0; c < C; ++c) {
            const Ranking &ranking = courseRanking[size_t(c)];
            result.rowsWritten += writeSingleSubject(db, courses[c], g, ranking, ranking.rank);
            result.tables << singleSubjectTableName(courses[c]);
        }
        for (const ClassTable &ct : classes) {
            const QString name = classTableName(ct.number);
            result.rowsWritten += writeRankTable(db, name, g, ct.t);
            result.tables << name;
            result.classes << ct.number;
        }
        // The grades these tables were built from, so that the windows reading
        // them can tell when the students change afterwards.
        recordAnalysedGrades(db);
        t.commit();
        result.ok = true;
    } catch (const DbError &e) {
        AnalysisResult failed;
        failed.error = failureText(e, QStringLiteral("生成统计表没有完成，数据库中原有的分析表都没有改动。"));
        failed.errorNumber = e.number();
        return failed;
    } catch (const std::bad_alloc &) {
        AnalysisResult failed;
        failed.error = QStringLiteral("生成统计表没有完成：内存不足。数据库中原有的分析表都没有改动。");
        failed.errorNumber = dberr::OutOfMemory;
        return failed;
    }
    return result;
}

}  // namespace qv
