// Small helpers for the analysis engine tests.
#pragma once

#include "analysis/analysis_engine.h"
#include "state/database.h"
#include "state/schema.h"
#include "support/fixtures.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

namespace qv::test {

// Options for a run on this database: classes as 成绩分析 would flag them.
inline AnalysisOptions optionsFor(Database &db, const StatOptions &rows = {}, bool bands = true,
                                  const QString &n = QStringLiteral("60"))
{
    AnalysisOptions o;
    o.rows = rows;
    o.bands = bands;
    o.effectiveText = n;
    o.classPresent = classesPresent(db);
    return o;
}

inline AnalysisResult analyse(Database &db, const AnalysisOptions &o)
{
    AnalysisResult r = generateStatistics(db, o);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return r;
}

// One column of a table in table order, as numbers (blank: NaN) or texts.
inline QVector<double> numbers(Database &db, const QString &table, const QString &column, const QString &where = {})
{
    QVector<double> out;
    const QueryResult r = db.query(QStringLiteral("select %1 from %2 %3 order by rowid")
                                       .arg(quoteName(column), quoteName(table), where));
    for (const auto &row : r.rows)
        out << (row[0].isNull() ? std::nan("") : row[0].toDouble());
    return out;
}

inline QStringList texts(Database &db, const QString &table, const QString &column, const QString &where = {})
{
    QStringList out;
    const QueryResult r = db.query(QStringLiteral("select %1 from %2 %3 order by rowid")
                                       .arg(quoteName(column), quoteName(table), where));
    for (const auto &row : r.rows)
        out << row[0].toString();
    return out;
}

// The value of a statistic row (by 姓名) in a column; NaN when blank.
inline double stat(Database &db, const QString &table, const QString &rowName, const QString &column)
{
    const auto v = db.scalar(QStringLiteral("select %1 from %2 where \"学号\"='******' and \"姓名\"=?")
                                 .arg(quoteName(column), quoteName(table)),
                             {rowName});
    if (!v)
        ADD_FAILURE() << "no statistic row " << rowName.toStdString() << " in " << table.toStdString();
    return (!v || v->isNull()) ? std::nan("") : v->toDouble();
}

inline const QString Students = QStringLiteral("where \"学号\"<>'******'");
inline const QString Statistics = QStringLiteral("where \"学号\"='******'");

}  // namespace qv::test
