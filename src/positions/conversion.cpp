// 生成换算表: every student's course scores turned into position values by
// the rules of wzfinfo, into the tables 位置分 and 位置分2.
#include "positions/positions.h"

#include "analysis/grade_data.h"
#include "analysis/rank_tables.h"
#include "state/database.h"
#include "state/decimal.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <new>
#include <string>
#include <vector>

namespace qv {

using namespace positions;
using analysis::Cell;
using analysis::setCell;

namespace {

// Passed to Database::LargeCache for the write: 256 × 1024 KiB, that is 256 MiB.
constexpr int WriteCacheKib = 256 * 1024;
// Compared with the trimmed method of the last rule row to choose percentage mode.
const QString Percentage = QStringLiteral("定比");

// One row of the rules table, all five columns as text; a null reads as an empty QString.
struct Rule {
    QString method, course, low, share, value;
};

// One course's levels in the order they are applied (lowest level first):
// a score at or above `threshold` takes `value`; a later level overwrites.
struct Level {
    double threshold = 0;
    // Kept as UTF-8 bytes so the bulk insert can write it with setUtf8 for every row without
    // converting it each time.
    std::string value;
};

QString readText(const Statement &s, int i) { return s.isNull(i) ? QString() : s.columnText(i); }

// A 学号 holding the text ****** marks a statistic row. Such rows are copied into the conversion
// table, but not into the position table, and are not counted as students. A null or numeric 学号 is
// never a statistic row.
bool isStatisticRow(const Cell &number) { return number.kind == Cell::Text && number.s == "******"; }

// Fills a failed ConversionResult with the problem kind, message, table involved and database
// error number.
ConversionResult refuse(PositionProblem problem, const QString &text, const QString &table = {},
                        int errorNumber = 0)
{
    return refusal<ConversionResult>(problem, text, table, errorNumber);
}

// Column layout: 学号, 姓名 and 班级, then a score column and a text value column for each course, then
// 总分, TotalColumn, GradeRankColumn and RankColumn. That makes 3 + 2C + 4 columns, which the first
// BulkInsert's width must match.
QString conversionCreateSql(const QStringList &courses)
{
    QString sql = QStringLiteral("create table %1(`学号` text(20),`姓名` text(10),`班级` text(12), ").arg(quoteName(ConversionTable));
    for (const QString &c : courses)
        sql += QStringLiteral("%1 single,%2 text(6),").arg(quoteName(c), quoteName(c + PositionSuffix));
    sql += QStringLiteral("  `总分` single,%1 single,%2 single,%3 single)")
               .arg(quoteName(TotalColumn), quoteName(GradeRankColumn), quoteName(RankColumn));
    return sql;
}

// 3 + C + 2 columns: the three fixed ones, one text value per course, TotalColumn and RankColumn.
// The second BulkInsert's width must match.
QString positionCreateSql(const QStringList &courses)
{
    QString sql = QStringLiteral("create table %1(`学号` text(20),`姓名` text(10),`班级` text(12), ").arg(quoteName(PositionTable));
    for (const QString &c : courses)
        sql += QStringLiteral("%1 text(6),").arg(quoteName(c));
    sql += QStringLiteral("  %1 single,%2 single)").arg(quoteName(TotalColumn), quoteName(RankColumn));
    return sql;
}

}  // namespace

// Returns a refusal before any write when a needed table, column or rule value is missing or too
// long. Otherwise it drops and rebuilds the tables inside one Database::Transaction, which is
// committed only after both inserts finish.
ConversionResult convertPositions(Database &db)
{
    try {
        // Everything the conversion needs is checked before anything is dropped.
        const QStringList courses = readCourseNames(db);
        if (const QString p = positionCourseProblem(courses); !p.isEmpty())
            return refuse(PositionProblem::Courses, p);
        const QString grade = analysis::GradeRankTable;
        if (!db.tableExists(grade))
            return refuse(PositionProblem::Analysis, QStringLiteral("分析表“级名次”不存在。"), grade);
        // needed is also the column list of the later select, so its order fixes the indices read
        // there: 0–2 are the fixed columns, 3 to 2 + C the courses, 3 + C is 总分 and 4 + C the
        // grade rank.
        QStringList needed = {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级")};
        needed << courses << QStringLiteral("总分") << analysis::GradeRankColumn;
        const QStringList have = db.columnNames(grade);
        for (const QString &c : needed)
            if (!have.contains(c))
                return refuse(PositionProblem::Analysis,
                              QStringLiteral("分析表“级名次”中没有“%1”一栏，它是在课程改动之前生成的。").arg(c), grade);
        // Checked for every course, although only percentage mode reads these tables.
        for (const QString &c : courses) {
            const QString t = singleSubjectTableName(c);
            if (!db.tableExists(t) || !db.hasColumn(t, c))
                return refuse(PositionProblem::Analysis, QStringLiteral("单科成绩排名表“%1”不存在。").arg(t), t);
        }
        if (!db.tableExists(RulesTable))
            return refuse(PositionProblem::Rules,
                          QStringLiteral("位置分设置表不存在，请先点击左边的“位置分设置”查看后，录入正确的设置信息，再来生成换算！"),
                          RulesTable);
        for (const QString &c : {QStringLiteral("方式"), QStringLiteral("课程"), QStringLiteral("范围1"),
                                 QStringLiteral("范围2"), QStringLiteral("位置分")})
            if (!db.hasColumn(RulesTable, c))
                return refuse(PositionProblem::Rules,
                              QStringLiteral("位置分设置表中没有“%1”一栏，请先在“位置分设置”中整表删除后重新录入！").arg(c),
                              RulesTable);

        // The rules, in table order; the method is that of the last row.
        std::vector<Rule> rules;
        {
            // rowid order keeps the rules in the order they were entered, which the building of
            // levels below depends on.
            Statement s = db.prepare(QStringLiteral("select `方式`,`课程`,`范围1`,`范围2`,`位置分` from %1 order by rowid")
                                         .arg(quoteName(RulesTable)));
            while (s.next())
                rules.push_back({readText(s, 0), readText(s, 1), readText(s, 2), readText(s, 3), readText(s, 4)});
        }
        // Only rules for current courses are length-checked, since rules for other courses are
        // never used.
        for (const Rule &r : rules)
            if (textWidth(r.value) > MaxValueLength && courses.contains(r.course))
                return refuse(PositionProblem::Rules,
                              QStringLiteral("位置分设置表中“%1”的位置分“%2”超过了%3个字符，换算表中存不下。"
                                             "请先在“位置分设置”中把它改短，再来生成换算！")
                                  .arg(r.course, r.value, QString::number(MaxValueLength)),
                              RulesTable);
        ConversionResult result;
        result.courses = courses;
        // An empty rules table means threshold mode with no levels, so no student gets a value.
        result.percentage = !rules.empty() && rules.back().method.trimmed() == Percentage;

        // Each course's levels, from the last rule of the course to the first.
        const int C = int(courses.size());
        std::vector<std::vector<Level>> levels(static_cast<size_t>(C));
        for (int c = 0; c < C; ++c) {
            std::vector<const Rule *> mine;
            // Because the walk runs backwards, the first rule entered for a course is applied
            // last, and it wins when several levels are reached.
            for (auto it = rules.rbegin(); it != rules.rend(); ++it)
                if (it->course == courses[c])
                    mine.push_back(&*it);
            if (mine.empty())
                continue;
            std::vector<Level> &out = levels[size_t(c)];
            if (!result.percentage) {
                // Threshold mode: 范围1, passed through val, is the level's threshold.
                for (const Rule *r : mine)
                    out.push_back({val(r->low), r->value.toStdString()});
                continue;
            }
            // The course's ranking, best first, blank scores last: N is every
            // row of it, also those without a score.
            std::vector<double> ranking;
            {
                Statement s = db.prepare(QStringLiteral("select %1 from %2 order by rowid")
                                             .arg(quoteName(courses[c]), quoteName(singleSubjectTableName(courses[c]))));
                while (s.next())
                    ranking.push_back(analysis::readScore(s, 0));
            }
            // A counts the students already covered by the shares applied so far. Each later
            // level's threshold is the score at place N − A from the top. With N = 100 and a first
            // share that adds 20 to A, level 0 has threshold 0, and level 1 takes ranking[79], the
            // 80th best score. Everyone tied with that score reaches level 1.
            const qint64 N = qint64(ranking.size());
            qint64 A = 0;
            double T = 0;
            for (const Rule *r : mine) {
                if (A > 0) {
                    const qint64 k = N - A;
                    // When the shares add up to N or more, k falls below 1. When place k holds a
                    // blank score, which sorts last, the level also reuses the previous threshold.
                    if (k >= 1 && k <= N && !analysis::isBlank(ranking[size_t(k - 1)]))
                        T = ranking[size_t(k - 1)];
                }
                A += exactPercentFloor(N, r->share);
                out.push_back({T, r->value.toStdString()});
            }
        }

        // 级名次 in its order: the fixed columns, the scores and the grade rank.
        struct Row {
            Cell xh, xm, bj;
            std::vector<double> score;  // courses, then 总分
            // The grade rank, read from column 4 + C.
            double rank = 0;
        };
        std::vector<Row> rows;
        {
            QStringList cols;
            for (const QString &c : needed)
                cols << quoteName(c);
            Statement s = db.prepare(
                QStringLiteral("select %1 from %2 order by rowid").arg(cols.join(QLatin1Char(',')), quoteName(grade)));
            while (s.next()) {
                Row r;
                // readCell keeps whether the value was text or a number, and setCell writes it
                // back the same way.
                r.xh = analysis::readCell(s, 0);
                r.xm = analysis::readCell(s, 1);
                r.bj = analysis::readCell(s, 2);
                r.score.resize(size_t(C + 1));
                for (int c = 0; c <= C; ++c)
                    r.score[size_t(c)] = analysis::readScore(s, 3 + c);
                r.rank = analysis::readScore(s, 4 + C);
                rows.push_back(std::move(r));
            }
        }
        // The value of each row in each course: the last level reached. Only
        // students (a row without a number is a student too) with a score get one.
        std::vector<int> given(rows.size() * size_t(C), -1);
        for (size_t k = 0; k < rows.size(); ++k) {
            if (isStatisticRow(rows[k].xh))
                continue;
            ++result.students;
            for (int c = 0; c < C; ++c) {
                const double v = rows[k].score[size_t(c)];
                if (analysis::isBlank(v))
                    continue;
                const std::vector<Level> &lv = levels[size_t(c)];
                // Every level is tested and the last one reached wins, so levels need not rise.
                // With thresholds 60, 80 and 70, a score of 85 gets index 2, the third level.
                for (size_t i = 0; i < lv.size(); ++i)
                    if (v >= lv[i].threshold)
                        given[k * size_t(C) + size_t(c)] = int(i);
                if (given[k * size_t(C) + size_t(c)] >= 0)
                    ++result.valuesGiven;
            }
        }

        // Drop the tables of the earlier run and write the new ones, in one unit.
        Database::LargeCache cache(db, WriteCacheKib);
        Database::Transaction t(db);
        for (const QString &name : positionTablesToDrop())
            db.dropTableIfExists(name);
        db.exec(conversionCreateSql(courses));
        db.exec(positionCreateSql(courses));
        {
            // Row counts are given up front: every row goes to the first table, and only students
            // (result.students) go to the second. Columns are numbered from 1. Course c's score is
            // at 4 + 2c and its value at 5 + 2c. 总分 is at 4 + 2C, and the grade rank at 6 + 2C.
            // TotalColumn and RankColumn are not written here.
            BulkInsert one(db, ConversionTable, 3 + 2 * C + 4, qint64(rows.size()));
            BulkInsert two(db, PositionTable, 3 + C + 2, result.students);
            for (size_t k = 0; k < rows.size(); ++k) {
                const Row &r = rows[k];
                setCell(one, 1, r.xh);
                setCell(one, 2, r.xm);
                setCell(one, 3, r.bj);
                const bool student = !isStatisticRow(r.xh);
                if (student) {
                    setCell(two, 1, r.xh);
                    setCell(two, 2, r.xm);
                    setCell(two, 3, r.bj);
                }
                for (int c = 0; c < C; ++c) {
                    one.setDouble(4 + 2 * c, r.score[size_t(c)]);
                    const int g = given[k * size_t(C) + size_t(c)];
                    // A course without a level reached writes nothing to either table's value cell
                    // for this row.
                    if (g >= 0) {
                        const std::string &value = levels[size_t(c)][size_t(g)].value;
                        one.setUtf8(5 + 2 * c, value);
                        two.setUtf8(4 + c, value);
                    }
                }
                one.setDouble(4 + 2 * C, r.score[size_t(C)]);
                one.setDouble(6 + 2 * C, r.rank);
                one.endRow();
                if (student)
                    two.endRow();
            }
            one.finish();
            two.finish();
        }
        // Commits only after both inserts have finished. A throw before this point leaves the
        // transaction uncommitted.
        t.commit();
        // Counts statistic rows as well as students; result.students counts students only.
        result.rows = int(rows.size());
        result.ok = true;
        return result;
    } catch (const DbError &e) {
        return refuse(PositionProblem::Database,
                      QStringLiteral("生成换算表没有完成，数据库中原有的位置分表都没有改动。\n") + e.description(),
                      {}, e.number());
    } catch (const std::bad_alloc &) {
        return refuse(PositionProblem::Database,
                      QStringLiteral("生成换算表没有完成：内存不足。数据库中原有的位置分表都没有改动。"),
                      {}, dberr::OutOfMemory);
    }
}

}  // namespace qv
