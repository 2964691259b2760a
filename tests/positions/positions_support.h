// Small grade databases for the position-score tests: students with scores,
// analysed by 生成统计表, and position rules written straight into wzfinfo.
#pragma once

#include "analysis/analysis_engine.h"
#include "positions/positions.h"
#include "state/database.h"
#include "state/schema.h"
#include "support/fixtures.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

#include <cmath>

namespace qv::test {

// 生成统计表 as the analysis window runs it (blank scores stay blank: the
// preparation of 成绩分析 is left out on purpose where a test needs them).
inline void analyseGrade(Database &db)
{
    AnalysisOptions o;
    o.classPresent = classesPresent(db);
    const AnalysisResult r = generateStatistics(db, o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
}

// wzfinfo as the settings window makes it, with these rows
// (方式, 课程, 范围1, 范围2, 位置分) in table order.
inline void writeRules(Database &db, const QList<QStringList> &rows)
{
    db.exec(QStringLiteral("create table if not exists wzfinfo(`方式` text(8),`课程` text(12),`范围1` text(8),"
                           "`范围2` text(8),`位置分` text(8))"));
    for (const QStringList &r : rows)
        db.exec(QStringLiteral("insert into wzfinfo values(?,?,?,?,?)"), {r[0], r[1], r[2], r[3], r[4]});
}

// Percentage rules for one course: value and share pairs, highest value first.
inline QList<QStringList> shares(const QString &course, const QList<QPair<QString, QString>> &levels)
{
    QList<QStringList> out;
    for (const auto &[value, share] : levels)
        out << QStringList{QStringLiteral("定比"), course, QString(), share, value};
    return out;
}

// A grade of `n` students with one course 语文 whose scores are 1 .. n
// (all different), in classes 1 .. `classes`.
inline std::unique_ptr<Database> gradeOf(Fixture &fx, int n, int classes = 3, const QString &name = QStringLiteral("g.mdb"))
{
    auto db = fx.gradeDb(name, {{QStringLiteral("语文")}});
    Database::Transaction t(*db);
    for (int i = 1; i <= n; ++i)
        Fixture::addStudent(*db, QString::number(1000 + i), QStringLiteral("学生%1").arg(i),
                            QString::number(1 + i % classes), {double(i)}, double(i));
    t.commit();
    return db;
}

// How many students of 位置分2 hold each value of a course.
inline QMap<QString, int> valueCounts(Database &db, const QString &course)
{
    QMap<QString, int> out;
    const QueryResult r = db.query(QStringLiteral("select %1 from `位置分2` where `学号` is not '******'").arg(quoteName(course)));
    for (const auto &row : r.rows)
        ++out[row[0].isNull() ? QStringLiteral("<blank>") : row[0].toString()];
    return out;
}

inline QStringList column(Database &db, const QString &table, const QString &col, const QString &where = {})
{
    QStringList out;
    const QueryResult r =
        db.query(QStringLiteral("select %1 from %2 %3 order by rowid").arg(quoteName(col), quoteName(table), where));
    for (const auto &row : r.rows)
        out << (row[0].isNull() ? QStringLiteral("<blank>") : row[0].toString());
    return out;
}

}  // namespace qv::test
