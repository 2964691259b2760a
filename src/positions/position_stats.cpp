// 生成统计: position totals and ranks, 位置分3, the per-class position
// tables and the rows that count chosen position values.
#include "positions/positions.h"

#include "analysis/ranking.h"
#include "state/database.h"
#include "state/decimal.h"
#include "state/numbers.h"
#include "state/schema.h"


#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace qv {

using namespace positions;

namespace {

// This is the size handed to Database::LargeCache while the tables are rewritten below.
constexpr int WriteCacheKib = 256 * 1024;

PositionStatsResult refuse(PositionProblem problem, const QString &text, const QString &table = {},
                           int errorNumber = 0)
{
    return refusal<PositionStatsResult>(problem, text, table, errorNumber);
}

// The same message serves whether 位置分 or 位置分2 is missing. Only the table passed along with it
// differs.
const QString NoTables = QStringLiteral(
    "位置分2的成绩表不存在，请先点击左边的“生成”！注意生成的次序是：先“生成换算表”，后“生成统计”，最后才“生成对比统计”。");

// A row holding exactly the text ****** in the given column is treated as a count row, and the
// readers below skip it. A null is never a mark.
bool isMark(const Statement &s, int i) { return !s.isNull(i) && s.columnUtf8(i) == "******"; }

// The numeric value of a stored position value: plain digits (the usual
// 10, 9, 8) are read straight from their bytes, anything else by the
// numeric-value rule.
double positionValue(const Statement &s, int i)
{
    // Values that are not text are read as numbers directly.
    if (s.columnType(i) != ValueType::Text)
        return s.columnDouble(i);
    const std::string_view t = s.columnUtf8(i);
    // With at most 9 digits the running value cannot overflow qint64. "10" gives 10. An empty
    // text, a longer one, or one with any other character, such as "9.5", goes through val
    // instead.
    if (!t.empty() && t.size() <= 9) {
        qint64 v = 0;
        bool digits = true;
        for (char c : t) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            v = v * 10 + (c - '0');
        }
        if (digits)
            return double(v);
    }
    return val(s.columnText(i));
}

// A single-precision sum of the numeric values of some columns; a blank
// adds nothing, a letter counts as 0.
double positionTotal(const Statement &s, int first, int count)
{
    // Null cells are skipped. The sum is taken in single precision, and a total that is not finite
    // is stored as 0.
    ScoreSum sum;
    for (int c = 0; c < count; ++c)
        if (!s.isNull(first + c))
            sum.add(positionValue(s, first + c));
    const double total = sum.single();
    return std::isfinite(total) ? total : 0.0;
}

double storedTotal(const Statement &s, int i)
{
    // A blank total becomes BlankValue, which the ranking later places after every real total.
    // Text totals are read through val.
    if (s.isNull(i))
        return BlankValue;
    return s.columnType(i) == ValueType::Text ? val(s.columnText(i)) : s.columnDouble(i);
}

// A table read into memory, every value kept as it was stored, so that it
// can be written again unchanged (texts in one block of bytes).
struct StoredRows {
    // Each slot keeps the stored type, so that a rewritten row keeps each value's storage class. v
    // holds an integer, the bits of a real copied with memcpy, or the offset of a text or blob in
    // bytes, and len is that text's length.
    struct Slot {
        qint64 v = 0;  // a whole number, the bits of a real, or the offset of a text
        quint32 len = 0;
        ValueType type = ValueType::Null;
    };
    int columns = 0;
    std::vector<Slot> slots;
    std::string bytes;

    // Appends one row of `columns` slots read from the statement, starting at column first. The
    // slots are row after row, so with 8 columns the value at row 2, column 3 is slot 19.
    void read(const Statement &s, int first)
    {
        for (int c = 0; c < columns; ++c) {
            Slot x;
            x.type = s.columnType(first + c);
            switch (x.type) {
            case ValueType::Integer:
                x.v = s.columnInt64(first + c);
                break;
            case ValueType::Real: {
                const double d = s.columnDouble(first + c);
                std::memcpy(&x.v, &d, sizeof d);
                break;
            }
            case ValueType::Text:
            case ValueType::Blob: {
                const std::string_view b = x.type == ValueType::Text ? s.columnUtf8(first + c) : s.columnBlob(first + c);
                // An offset is stored rather than a pointer. Later appends may move the bytes in
                // memory, but an offset still finds the right text.
                x.v = qint64(bytes.size());
                x.len = quint32(b.size());
                bytes.append(b);
                break;
            }
            case ValueType::Null:
                break;
            }
            slots.push_back(x);
        }
    }
    const Slot &at(size_t row, int c) const { return slots[row * size_t(columns) + size_t(c)]; }
    // Copies the slot at row and c into the insert's column `column`, using the same type that was
    // read.
    void put(BulkInsert &ins, size_t row, int c, int column) const
    {
        const Slot &x = at(row, c);
        switch (x.type) {
        case ValueType::Integer:
            ins.setInt64(column, x.v);
            break;
        case ValueType::Real: {
            double d;
            std::memcpy(&d, &x.v, sizeof d);
            ins.setDouble(column, d);
            break;
        }
        case ValueType::Text:
            ins.setUtf8(column, std::string_view(bytes).substr(size_t(x.v), x.len));
            break;
        case ValueType::Blob:
            ins.setBlob(column, std::string_view(bytes).substr(size_t(x.v), x.len));
            break;
        case ValueType::Null:
            ins.setNull(column);
            break;
        }
    }
};

QString createSql(const QString &table, const QVector<ColumnInfo> &columns, bool classRank)
{
    // Each column keeps its declared type, and a column without one is declared by name only.
    // Class tables get ClassRankColumn as an extra "single null" column.
    QStringList defs;
    for (const ColumnInfo &c : columns)
        defs << (c.type.isEmpty() ? quoteName(c.name) : quoteName(c.name) + QLatin1Char(' ') + c.type);
    if (classRank)
        defs << quoteName(ClassRankColumn) + QStringLiteral(" single null");
    return QStringLiteral("create table %1(%2)").arg(quoteName(table), defs.join(QLatin1Char(',')));
}

// "=10人数" rows: 学号 ******, 姓名, and one count per course.
void appendCountRows(Database &db, const QString &table, const QStringList &courses, const QStringList &values,
                     const std::vector<std::vector<int>> &counts)
{
    // Each listed value adds one row. For the value "10", 学号 is StatMark, 姓名 is "=10人数", and each
    // course holds its count as text. counts is indexed as [value][course].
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
        const QVector<ColumnInfo> twoColumns = db.columns(PositionTable);
        QStringList two;
        for (const ColumnInfo &c : twoColumns)
            two << c.name;
        const QStringList one = db.columnNames(ConversionTable);
        const QString layout = QStringLiteral("位置分表的结构与“生成换算表”生成的不一样，请重新“生成换算表”，再“生成统计”。");
        // The expected layout is 学号, one more column, 班级, the courses, then the total and the
        // rank. For 学号,姓名,班级,语文,数学,total,rank the courses are 语文 and 数学, which is mid(3, 7-5).
        if (two.size() < 5 || two[0] != QStringLiteral("学号") || two[2] != QStringLiteral("班级") ||
            two[two.size() - 2] != TotalColumn || two.back() != RankColumn)
            return refuse(PositionProblem::Conversion, layout, PositionTable);
        const QStringList courses = two.mid(3, two.size() - 5);
        // Every course must also have its column with PositionSuffix in 位置分, because the totals
        // there are summed from those columns.
        for (const QString &c : courses)
            if (!one.contains(c + PositionSuffix))
                return refuse(PositionProblem::Conversion, layout, ConversionTable);
        if (!one.contains(QStringLiteral("学号")) || !one.contains(TotalColumn) || !one.contains(RankColumn))
            return refuse(PositionProblem::Conversion, layout, ConversionTable);
        // The values to count, each compared as text with the stored value:
        // exact and case-sensitive; an empty one counts the blank cells.
        QStringList values;
        // The values are trimmed. A value listed twice gets two count rows with the same counts.
        for (const QString &v : options.counts)
            values << v.trimmed();
        const int C = int(courses.size());
        const int V = int(values.size());
        const int ncol = int(two.size());
        const int totalCol = ncol - 2, rankCol = ncol - 1;
        PositionStatsResult result;
        result.courses = courses;

        // 位置分: its students and their totals.
        std::vector<qint64> oneRowid;
        std::vector<double> oneTotal;
        {
            // The rowid is kept so that the update below changes exactly the rows read here. The
            // position columns start at index 3, and the stored total is at index 2.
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
        // 位置分2 in memory: its students (the count rows of an earlier run
        // are left behind, whatever the options), their totals, classes and
        // the counts.
        StoredRows rows;
        rows.columns = ncol;
        std::vector<double> total;
        std::vector<int> klass;
        std::vector<std::vector<int>> gradeCounts(size_t(V), std::vector<int>(size_t(C), 0));
        std::vector<std::vector<std::vector<int>>> classCounts(
            size_t(MaxClasses + 1), std::vector<std::vector<int>>(size_t(V), std::vector<int>(size_t(C), 0)));
        {
            Statement s = db.prepare(QStringLiteral("select * from %1 order by rowid").arg(quoteName(PositionTable)));
            std::vector<std::string> wanted;
            for (const QString &v : values)
                wanted.push_back(v.toStdString());
            while (s.next()) {
                if (isMark(s, 0))
                    continue;
                // A class outside 1 to MaxClasses is recorded as 0. Such a student still gets a
                // grade rank and is included in the grade counts, but belongs to no class table or
                // class count.
                const int m = s.isNull(2) ? 0 : classOf(s.columnText(2));
                const int inRange = m >= 1 && m <= MaxClasses ? m : 0;
                if (inRange)
                    result.classPresent[size_t(m)] = true;
                rows.read(s, 0);
                klass.push_back(inRange);
                total.push_back(options.totals ? positionTotal(s, 3, C) : storedTotal(s, totalCol));
                for (int c = 0; c < C; ++c) {
                    // A null is compared as an empty text, so an empty value counts the blank
                    // cells. The comparison is on the raw UTF-8 bytes, exact and case-sensitive.
                    const std::string_view text = s.isNull(3 + c) ? std::string_view() : s.columnUtf8(3 + c);
                    for (int i = 0; i < V; ++i) {
                        if (text != wanted[size_t(i)])
                            continue;
                        ++gradeCounts[size_t(i)][size_t(c)];
                        if (inRange)
                            ++classCounts[size_t(m)][size_t(i)][size_t(c)];
                    }
                }
            }
        }
        const size_t n = total.size();
        // The two tables are paired by position: the k-th student row of 位置分 goes with the k-th of
        // 位置分2. If their counts differ, the run stops before anything is written.
        if (oneRowid.size() != n)
            return refuse(PositionProblem::Conversion,
                          QStringLiteral("位置分表“位置分”和“位置分2”中的学生对不上（%1 人和 %2 人），请重新“生成换算表”，再“生成统计”。")
                              .arg(oneRowid.size())
                              .arg(n),
                          PositionTable);
        result.students = int(n);
        // The grade ranks: best position total first, ties in table order,
        // blank totals last; each rank belongs to its own row.
        const Ranking byTotal = rankDescending(total);
        std::vector<double> rank(n, BlankValue);
        for (size_t k = 0; k < n; ++k)
            rank[size_t(byTotal.order[k])] = byTotal.rank[k];

        Database::LargeCache cache(db, WriteCacheKib);
        // Every write from here on happens inside t and is committed only at the end.
        Database::Transaction t(db);
        // 位置分: the same totals and ranks on the same students.
        if (options.totals || options.ranks) {
            QStringList sets;
            if (options.totals)
                sets << quoteName(TotalColumn) + QStringLiteral("=?");
            if (options.ranks)
                sets << quoteName(RankColumn) + QStringLiteral("=?");
            Statement up = db.prepare(QStringLiteral("update %1 set %2 where rowid=?")
                                          .arg(quoteName(ConversionTable), sets.join(QLatin1Char(','))));
            // The placeholders are numbered as they are bound, so rowid always takes the last one,
            // whichever options are set.
            for (size_t k = 0; k < n; ++k) {
                int p = 1;
                if (options.totals)
                    up.bindDouble(p++, oneTotal[k]);
                if (options.ranks)
                    up.bindDouble(p++, rank[k]);
                up.bindInt64(p, oneRowid[k]);
                up.run();
            }
        }
        // Writes one student of 位置分2 with its total and rank (each as the
        // options say: computed now or kept as stored).
        auto putStudent = [&](BulkInsert &ins, size_t r) {
            for (int c = 0; c < ncol; ++c) {
                if (c == totalCol && options.totals)
                    ins.setDouble(c + 1, total[r]);
                else if (c == rankCol && options.ranks)
                    ins.setDouble(c + 1, rank[r]);
                else
                    rows.put(ins, r, c, c + 1);
            }
        };
        // 位置分2 again: its students in table order, then this run's count rows.
        db.dropTable(PositionTable);
        db.exec(createSql(PositionTable, twoColumns, false));
        {
            BulkInsert ins(db, PositionTable, ncol, qint64(n));
            for (size_t r = 0; r < n; ++r) {
                putStudent(ins, r);
                ins.endRow();
            }
            ins.finish();
        }
        // The count rows come after all the students and hold the whole grade's counts.
        appendCountRows(db, PositionTable, courses, values, gradeCounts);
        // 位置分3 holds the same rows in rank order, with no class rank column.
        if (options.ranks) {
            db.dropTableIfExists(RankedTable);
            db.exec(createSql(RankedTable, twoColumns, false));
            BulkInsert ins(db, RankedTable, ncol, qint64(n));
            for (size_t k = 0; k < n; ++k) {
                putStudent(ins, size_t(byTotal.order[k]));
                ins.endRow();
            }
            ins.finish();
        }
        // All class tables and the comparison table are dropped on every run, even when no class
        // tables are asked for. After each 生成统计, 生成对比统计 must run again.
        for (int m = 1; m <= MaxClasses; ++m)
            db.dropTableIfExists(classPositionTableName(m));
        db.dropTableIfExists(ComparisonTable);
        if (options.classes) {
            // Each class's students in the grade's order (best total first,
            // ties in table order), ranked among themselves.
            std::array<std::vector<int>, MaxClasses + 1> members;
            // Walking the grade order keeps each class's students best-first, with ties in table
            // order. Students of class 0 are left out.
            for (size_t k = 0; k < n; ++k)
                if (const int m = klass[size_t(byTotal.order[k])])
                    members[size_t(m)].push_back(byTotal.order[k]);
            for (int m = 1; m <= MaxClasses; ++m) {
                // Only classes seen in this run's 位置分2 get a table.
                if (!result.classPresent[size_t(m)])
                    continue;
                const QString table = classPositionTableName(m);
                db.exec(createSql(table, twoColumns, true));
                std::vector<double> totals;
                for (int r : members[size_t(m)])
                    totals.push_back(total[size_t(r)]);
                // The ranks here count only the students of this class.
                const std::vector<double> classRank = competitionRanks(totals);
                // The extra column ncol+1 holds the class rank, after the columns putStudent
                // writes.
                BulkInsert ins(db, table, ncol + 1, qint64(totals.size()));
                for (size_t k = 0; k < totals.size(); ++k) {
                    putStudent(ins, size_t(members[size_t(m)][k]));
                    ins.setDouble(ncol + 1, classRank[k]);
                    ins.endRow();
                }
                ins.finish();
                appendCountRows(db, table, courses, values, classCounts[size_t(m)]);
                // Classes are reported in number order, the same order their tables were made.
                result.classes << m;
            }
        }
        t.commit();
        result.ok = true;
        return result;
    } catch (const DbError &e) {
        return refuse(PositionProblem::Database,
                      QStringLiteral("生成统计没有完成，数据库中原有的位置分表都没有改动。\n") + e.description(),
                      {}, e.number());
    } catch (const std::bad_alloc &) {
        return refuse(PositionProblem::Database,
                      QStringLiteral("生成统计没有完成：内存不足。数据库中原有的位置分表都没有改动。"),
                      {}, dberr::OutOfMemory);
    }
}

}  // namespace qv
