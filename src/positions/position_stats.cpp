// 生成统计: position totals and ranks, 位置分3, the per-class position
// tables and the rows that count chosen position values.
#include "positions/positions.h"

#include "analysis/ranking.h"
#include "state/database.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QHash>

#include <new>
#include <string>
#include <tuple>
#include <vector>

namespace qv {

using namespace positions;

namespace {

constexpr int WriteCacheKib = 256 * 1024;

PositionStatsResult refuse(PositionProblem problem, const QString &text, const QString &table = {})
{
    PositionStatsResult r;
    r.problem = problem;
    r.error = text;
    r.missingTable = table;
    return r;
}

const QString NoTables = QStringLiteral(
    "位置分2的成绩表不存在，请先点击左边的“生成”！注意生成的次序是：先“生成换算表”，后“生成统计”，最后才“生成对比统计”。");

bool isMark(const Statement &s, int i) { return !s.isNull(i) && s.columnUtf8(i) == "******"; }

// A single-precision sum of the numeric values of some text columns; a
// blank adds nothing, a letter counts as 0.
double positionTotal(const Statement &s, int first, int count)
{
    float sum = 0;
    for (int c = 0; c < count; ++c)
        if (!s.isNull(first + c))
            sum += float(s.columnType(first + c) == ValueType::Text ? val(s.columnText(first + c))
                                                                     : s.columnDouble(first + c));
    return storeSingle(sum);
}

double storedTotal(const Statement &s, int i)
{
    if (s.isNull(i))
        return BlankValue;
    return s.columnType(i) == ValueType::Text ? val(s.columnText(i)) : s.columnDouble(i);
}

// "=10人数" rows: 学号 ******, 姓名, and one count per course.
void appendCountRows(Database &db, const QString &table, const QStringList &courses, const QStringList &values,
                     const std::vector<std::vector<int>> &counts)
{
    QStringList cols = {quoteName(QStringLiteral("学号")), quoteName(QStringLiteral("姓名"))};
    QStringList marks = {QStringLiteral("?"), QStringLiteral("?")};
    for (const QString &c : courses) {
        cols << quoteName(c);
        marks << QStringLiteral("?");
    }
    Statement ins = db.prepare(QStringLiteral("insert into %1(%2) values(%3)")
                                   .arg(quoteName(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (int i = 0; i < values.size(); ++i) {
        QVariantList row = {StatMark, QStringLiteral("=") + values[i] + QStringLiteral("人数")};
        for (int c = 0; c < courses.size(); ++c)
            row << QString::number(counts[size_t(i)][size_t(c)]);
        ins.run(row);
    }
}

}  // namespace

PositionStatsResult positionStatistics(Database &db, const PositionStatOptions &options)
{
    try {
        // What is needed, checked before anything changes.
        if (!db.tableExists(ConversionTable) || !db.tableExists(PositionTable))
            return refuse(PositionProblem::Conversion, NoTables,
                          db.tableExists(ConversionTable) ? PositionTable : ConversionTable);
        const QStringList two = db.columnNames(PositionTable);
        const QStringList one = db.columnNames(ConversionTable);
        const QString layout = QStringLiteral("位置分表的结构与“生成换算表”生成的不一样，请重新“生成换算表”，再“生成统计”。");
        if (two.size() < 5 || two[0] != QStringLiteral("学号") || two[2] != QStringLiteral("班级") ||
            two[two.size() - 2] != TotalColumn || two.back() != RankColumn)
            return refuse(PositionProblem::Conversion, layout, PositionTable);
        const QStringList courses = two.mid(3, two.size() - 5);
        for (const QString &c : courses)
            if (!one.contains(c + PositionSuffix))
                return refuse(PositionProblem::Conversion, layout, ConversionTable);
        if (!one.contains(QStringLiteral("学号")) || !one.contains(TotalColumn) || !one.contains(RankColumn))
            return refuse(PositionProblem::Conversion, layout, ConversionTable);
        QStringList values;
        for (int i = 0; i < options.counts.size(); ++i) {
            const QString v = options.counts[i].trimmed();
            if (v.isEmpty())
                return refuse(PositionProblem::Input,
                              QStringLiteral("请在“位置分(或等次)分布人数(%1)”后面的小框里填入一个要统计的位置分或等次(如：10、9、8或A、B、C等)！")
                                  .arg(i + 1));
            if (v.size() > MaxValueLength)
                return refuse(PositionProblem::Input,
                              QStringLiteral("“位置分(或等次)分布人数(%1)”中填入的“%2”超过了%3个字符，它不会是一个位置分或等次，请重新填入！")
                                  .arg(QString::number(i + 1), v, QString::number(MaxValueLength)));
            values << v;
        }
        const int C = int(courses.size());
        const int V = int(values.size());
        PositionStatsResult result;
        result.courses = courses;

        // 位置分: its students and their totals.
        std::vector<qint64> oneRowid;
        std::vector<double> oneTotal;
        {
            QStringList cols = {QStringLiteral("rowid"), quoteName(QStringLiteral("学号")), quoteName(TotalColumn)};
            for (const QString &c : courses)
                cols << quoteName(c + PositionSuffix);
            Statement s = db.prepare(QStringLiteral("select %1 from %2 order by rowid")
                                         .arg(cols.join(QLatin1Char(',')), quoteName(ConversionTable)));
            while (s.next()) {
                if (isMark(s, 1))
                    continue;
                oneRowid.push_back(s.columnInt64(0));
                oneTotal.push_back(options.totals ? positionTotal(s, 3, C) : storedTotal(s, 2));
            }
        }
        // 位置分2: its students, their totals, classes and the counts.
        std::vector<qint64> twoRowid;
        std::vector<double> twoTotal;
        std::vector<std::vector<int>> gradeCounts(size_t(V), std::vector<int>(size_t(C), 0));
        std::vector<std::vector<std::vector<int>>> classCounts(
            size_t(MaxClasses + 1), std::vector<std::vector<int>>(size_t(V), std::vector<int>(size_t(C), 0)));
        {
            QStringList cols = {QStringLiteral("rowid"), quoteName(QStringLiteral("学号")), quoteName(QStringLiteral("班级")),
                                quoteName(TotalColumn)};
            for (const QString &c : courses)
                cols << quoteName(c);
            Statement s = db.prepare(
                QStringLiteral("select %1 from %2 order by rowid").arg(cols.join(QLatin1Char(',')), quoteName(PositionTable)));
            std::vector<std::string> wanted;
            for (const QString &v : values)
                wanted.push_back(v.toStdString());
            while (s.next()) {
                // Every row's class sets its flag; the count rows have no class.
                const int m = s.isNull(2) ? 0 : classOf(s.columnText(2));
                if (m >= 1 && m <= MaxClasses)
                    result.classPresent[size_t(m)] = true;
                if (isMark(s, 1))
                    continue;
                twoRowid.push_back(s.columnInt64(0));
                twoTotal.push_back(options.totals ? positionTotal(s, 4, C) : storedTotal(s, 3));
                for (int c = 0; c < C; ++c) {
                    if (s.isNull(4 + c))
                        continue;
                    const std::string_view text = s.columnUtf8(4 + c);
                    for (int i = 0; i < V; ++i) {
                        if (text != wanted[size_t(i)])
                            continue;
                        ++gradeCounts[size_t(i)][size_t(c)];
                        if (m >= 1 && m <= MaxClasses)
                            ++classCounts[size_t(m)][size_t(i)][size_t(c)];
                    }
                }
            }
        }
        if (oneRowid.size() != twoRowid.size())
            return refuse(PositionProblem::Conversion,
                          QStringLiteral("位置分表“位置分”和“位置分2”中的学生对不上（%1 人和 %2 人），请重新“生成换算表”，再“生成统计”。")
                              .arg(oneRowid.size())
                              .arg(twoRowid.size()),
                          PositionTable);
        result.students = int(twoRowid.size());
        QHash<qint64, size_t> positionOf;  // rowid in 位置分2 -> place among its students
        positionOf.reserve(qsizetype(twoRowid.size()));
        for (size_t k = 0; k < twoRowid.size(); ++k)
            positionOf.insert(twoRowid[k], k);

        Database::LargeCache cache(db, WriteCacheKib);
        Database::Transaction t(db);
        // The count rows of an earlier run go first, whatever the options.
        db.exec(QStringLiteral("delete from %1 where `学号`=?").arg(quoteName(PositionTable)), {StatMark});
        if (options.totals) {
            for (const auto &[table, rowid, total] :
                 {std::tuple{ConversionTable, &oneRowid, &oneTotal}, std::tuple{PositionTable, &twoRowid, &twoTotal}}) {
                Statement up = db.prepare(
                    QStringLiteral("update %1 set %2=? where rowid=?").arg(quoteName(table), quoteName(TotalColumn)));
                for (size_t k = 0; k < rowid->size(); ++k) {
                    up.bindDouble(1, (*total)[k]).bindInt64(2, (*rowid)[k]);
                    up.run();
                }
            }
        }
        if (options.ranks) {
            // The students by position total, best first, ties in table
            // order; each rank goes to its own row of 位置分2 and to the same
            // student's row of 位置分.
            std::vector<qint64> order;
            std::vector<double> totals;
            {
                Statement s = db.prepare(QStringLiteral("select rowid,%1 from %2 order by %1 desc, rowid")
                                             .arg(quoteName(TotalColumn), quoteName(PositionTable)));
                while (s.next()) {
                    order.push_back(s.columnInt64(0));
                    totals.push_back(storedTotal(s, 1));
                }
            }
            const std::vector<double> rank = competitionRanks(totals);
            Statement upTwo = db.prepare(
                QStringLiteral("update %1 set %2=? where rowid=?").arg(quoteName(PositionTable), quoteName(RankColumn)));
            Statement upOne = db.prepare(
                QStringLiteral("update %1 set %2=? where rowid=?").arg(quoteName(ConversionTable), quoteName(RankColumn)));
            for (size_t k = 0; k < order.size(); ++k) {
                upTwo.bindDouble(1, rank[k]).bindInt64(2, order[k]);
                upTwo.run();
                const auto at = positionOf.constFind(order[k]);
                if (at != positionOf.constEnd()) {
                    upOne.bindDouble(1, rank[k]).bindInt64(2, oneRowid[*at]);
                    upOne.run();
                }
            }
            db.dropTableIfExists(RankedTable);
            db.selectInto(RankedTable, QStringLiteral("select * from %1 order by %2 desc, rowid")
                                           .arg(quoteName(PositionTable), quoteName(TotalColumn)));
        }
        appendCountRows(db, PositionTable, courses, values, gradeCounts);
        for (int n = 1; n <= MaxClasses; ++n)
            db.dropTableIfExists(classPositionTableName(n));
        db.dropTableIfExists(ComparisonTable);
        if (options.classes) {
            for (int n = 1; n <= MaxClasses; ++n) {
                if (!result.classPresent[size_t(n)])
                    continue;
                const QString table = classPositionTableName(n);
                db.selectInto(table,
                              QStringLiteral("select * from %1 where `学号` is not ? and classno(`班级`)=? "
                                             "order by %2 desc, rowid")
                                  .arg(quoteName(PositionTable), quoteName(TotalColumn)),
                              {StatMark, n});
                db.exec(QStringLiteral("alter table %1 add %2 single null").arg(quoteName(table), quoteName(ClassRankColumn)));
                // The class rank, walking the table in its order.
                std::vector<qint64> rowid;
                std::vector<double> totals;
                {
                    Statement s = db.prepare(
                        QStringLiteral("select rowid,%1 from %2 order by rowid").arg(quoteName(TotalColumn), quoteName(table)));
                    while (s.next()) {
                        rowid.push_back(s.columnInt64(0));
                        totals.push_back(storedTotal(s, 1));
                    }
                }
                const std::vector<double> rank = competitionRanks(totals);
                Statement up = db.prepare(
                    QStringLiteral("update %1 set %2=? where rowid=?").arg(quoteName(table), quoteName(ClassRankColumn)));
                for (size_t k = 0; k < rowid.size(); ++k) {
                    up.bindDouble(1, rank[k]).bindInt64(2, rowid[k]);
                    up.run();
                }
                appendCountRows(db, table, courses, values, classCounts[size_t(n)]);
                result.classes << n;
            }
        }
        t.commit();
        result.ok = true;
        return result;
    } catch (const DbError &e) {
        PositionStatsResult r = refuse(PositionProblem::Database,
                                       QStringLiteral("生成统计没有完成，数据库中原有的位置分表都没有改动。\n") + e.description());
        r.errorNumber = e.number();
        return r;
    } catch (const std::bad_alloc &) {
        PositionStatsResult r =
            refuse(PositionProblem::Database, QStringLiteral("生成统计没有完成：内存不足。数据库中原有的位置分表都没有改动。"));
        r.errorNumber = dberr::OutOfMemory;
        return r;
    }
}

}  // namespace qv
