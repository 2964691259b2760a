// 生成对比统计: the count rows of the grade and of every class side by side
// in 位置分对比, with the teachers of each class when asked for.
#include "positions/positions.h"

#include "settings/teachers.h"
#include "state/database.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QHash>

#include <new>

namespace qv {

using namespace positions;

namespace {

// Every failure of this command goes through here, carrying the kind of problem, the message, the
// table concerned and any database error number.
PositionCompareResult refuse(PositionProblem problem, const QString &text, const QString &table = {},
                             int errorNumber = 0)
{
    return refusal<PositionCompareResult>(problem, text, table, errorNumber);
}

// The count rows of a position table: 姓名 and one value per course (Null
// where the table has no such course).
QVector<QVariantList> countRows(Database &db, const QString &table, const QStringList &courses)
{
    // A course the table lacks is selected as null. This way every row has the same width: 姓名
    // followed by one value per course, in course order.
    const QStringList have = db.columnNames(table);
    QStringList cols = {quoteName(QStringLiteral("姓名"))};
    for (const QString &c : courses)
        cols << (have.contains(c) ? quoteName(c) : QStringLiteral("null"));
    // Only the count rows, whose 学号 is StatMark, are read. The rowid order returns them in the
    // order they were written.
    const QueryResult q = db.query(QStringLiteral("select %1 from %2 where `学号`=? order by rowid")
                                       .arg(cols.join(QLatin1Char(',')), quoteName(table)),
                                   {StatMark});
    QVector<QVariantList> out;
    for (const auto &row : q.rows)
        out.push_back(QVariantList(row.begin(), row.end()));
    return out;
}

}  // namespace

PositionCompareResult positionComparison(Database &db, bool teachers)
{
    try {
        // Both checks run before anything is written. This command needs 位置分2, which 生成统计 rewrites
        // together with its count rows.
        const QStringList courses = readCourseNames(db);
        if (const QString p = positionCourseProblem(courses); !p.isEmpty())
            return refuse(PositionProblem::Courses, p);
        if (!db.tableExists(PositionTable))
            return refuse(PositionProblem::Conversion,
                          QStringLiteral("位置分2的成绩表不存在，请先点击左边的“生成”！注意生成的次序是：先“生成换算表”，"
                                         "后“生成统计”，最后才“生成对比统计”。"),
                          PositionTable);
        PositionCompareResult result;
        QVector<QVariantList> rows;
        // Each stored row starts with a class label, then the item, then the course values. Short
        // rows are padded with nulls up to courses.size()+2 columns to match the table created
        // below. With 3 courses, a separator row "***" becomes "***" followed by 4 nulls.
        auto add = [&](const QString &klass, const QVariantList &itemAndValues) {
            QVariantList row = {klass};
            row << itemAndValues;
            while (row.size() < courses.size() + 2)
                row << QVariant();
            rows.push_back(row);
        };
        // The whole grade's count rows come first, labelled 全年级.
        for (const QVariantList &r : countRows(db, PositionTable, courses))
            add(QStringLiteral("全年级"), r);

        // The teachers of each class: the first row of the class (by the one class rule).
        QHash<int, QVariantList> teacherOf;
        bool haveTeachers = false;
        if (teachers) {
            if (db.tableExists(tbl::teacher)) {
                const QStringList have = db.columnNames(tbl::teacher);
                QStringList cols = {quoteName(QStringLiteral("班级"))};
                for (const QString &c : courses)
                    cols << (have.contains(c) ? quoteName(c) : QStringLiteral("null"));
                const QueryResult q = db.query(QStringLiteral("select %1 from %2 order by rowid")
                                                   .arg(cols.join(QLatin1Char(',')), quoteName(tbl::teacher)));
                // For each class only the first row is kept, and rows whose class falls outside 1
                // to MaxClasses are skipped. The values after 班级 become that class's teachers, in
                // course order.
                for (const auto &row : q.rows) {
                    const int m = classOf(row[0]);
                    if (m >= 1 && m <= MaxClasses && !teacherOf.contains(m))
                        teacherOf.insert(m, QVariantList(row.begin() + 1, row.end()));
                }
                // haveTeachers depends only on whether the table has rows, even if none of them
                // matches a class that has a position table.
                haveTeachers = !q.rows.empty();
            }
            // A teacher table without rows says no more than a missing one:
            // one message, not one per class.
            if (!haveTeachers) {
                result.teacherTableMissing = true;
                result.messages << QStringLiteral(
                    "各班任课教师情况表不存在，请先点击左边的“任课教师设置”查看后，再录入正确的任课教师信息！");
            }
        }
        // Classes are taken in number order, and a class without a position table adds nothing,
        // not even a separator. A class that has one adds a "***" row, its count rows, and then a
        // 任课教师 row when teachers are known.
        for (int n = 1; n <= MaxClasses; ++n) {
            const QString table = classPositionTableName(n);
            if (!db.tableExists(table))
                continue;
            const QString klass = QString::number(n);
            add(QStringLiteral("***"), {});
            for (const QVariantList &r : countRows(db, table, courses))
                add(klass, r);
            result.classes << n;
            if (!haveTeachers)
                continue;
            const auto at = teacherOf.constFind(n);
            // This per-class message is given only when the teacher table has rows. Otherwise the
            // single message above already covers every class.
            if (at == teacherOf.constEnd()) {
                result.classesWithoutTeachers << n;
                result.messages << klass + QStringLiteral(
                                               "班任课教师情况表不存在，请先点击左边的“任课教师设置”查看后，再录入正确的任课教师信息！");
                continue;
            }
            QVariantList r = {QStringLiteral("任课教师")};
            r << *at;
            add(klass, r);
        }

        // Drop and create the table and write its rows, in one unit.
        QString create = QStringLiteral("create table %1(`班级` text(12),%2 text(8)").arg(quoteName(ComparisonTable), quoteName(ItemColumn));
        QStringList marks = {QStringLiteral("?"), QStringLiteral("?")};
        for (const QString &c : courses) {
            create += QStringLiteral(",%1 text(8)").arg(quoteName(c));
            marks << QStringLiteral("?");
        }
        create += QStringLiteral(" ) ");
        // The drop, the create and all the inserts happen inside one transaction that is committed
        // only after the last row. A DbError thrown before the commit is reported by the handler
        // below.
        Database::Transaction t(db);
        db.dropTableIfExists(ComparisonTable);
        db.exec(create);
        Statement ins = db.prepare(
            QStringLiteral("insert into %1 values(%2)").arg(quoteName(ComparisonTable), marks.join(QLatin1Char(','))));
        for (const QVariantList &r : rows)
            ins.run(r);
        t.commit();
        // The count includes the separator rows and the teacher rows.
        result.rows = int(rows.size());
        result.ok = true;
        return result;
    } catch (const DbError &e) {
        return refuse(PositionProblem::Database,
                      QStringLiteral("生成对比统计没有完成，数据库中原有的对比表没有改动。\n") + e.description(),
                      {}, e.number());
    } catch (const std::bad_alloc &) {
        return refuse(PositionProblem::Database,
                      QStringLiteral("生成对比统计没有完成：内存不足。"),
                      {}, dberr::OutOfMemory);
    }
}

}  // namespace qv
