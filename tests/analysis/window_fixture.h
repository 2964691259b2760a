// A small graded year for the analysis window tests: two courses, three
// classes, prepared as 成绩分析 leaves it (totals computed, classes flagged).
#pragma once

#include "analysis/analysis_engine.h"
#include "analysis/frmcjfx.h"
#include "ui/data_grid.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/schema.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QStringList>
#include <gtest/gtest.h>

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }

namespace qv::test {

inline const QString NoTablesText =
    QStringLiteral("分析表不存在，你可能还未进行过分析。请先点击界面左边的“生成统计表”！");
inline const QString NoClassTableText = QStringLiteral(
    "分析表不存在或所选班级不存在。请确定：1、已经先点击过左边的“生成统计表”；2、是否录入错误，如果是，可使用主界面中的“刷新班级”功能自动纠正！");

// 语文: full 120, pass 72, excellent 96, very low 24; 数学: 100/60/80/30.
// Totals: 302 220, 101 176, 201 171, 102 155, 202 54, 301 52.
struct GradedYear {
    Fixture fx;
    std::unique_ptr<Database> db;

    GradedYear()
    {
        db = fx.gradeDb("year.mdb", {{"语文", 120, 72, 96, 24}, {"数学", 100, 60, 80, 30}});
        Fixture::addStudent(*db, "101", "甲", "1", {96, 80});
        Fixture::addStudent(*db, "102", "乙", "1", {95, 60});
        Fixture::addStudent(*db, "201", "丙", "2", {71, 100});
        Fixture::addStudent(*db, "202", "丁", "2", {24, 30});
        Fixture::addStudent(*db, "301", "戊", "3", {23, 29});
        Fixture::addStudent(*db, "302", "己", "3", {120, 100});
    }

    // What 成绩分析 does before it opens the analysis window.
    void prepare()
    {
        const PrepareResult p = prepareAnalysis(*db);
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        gs().ClassPresent = p.classPresent;
    }

    // 生成统计表 with the window's default options, without the window.
    void analyse()
    {
        prepare();
        AnalysisOptions o;
        o.classPresent = gs().ClassPresent;
        const AnalysisResult r = generateStatistics(*db, o);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }
};

// One column of what a grid shows, as texts.
inline QStringList column(DataGrid *grid, const QString &name)
{
    SqlTableModel *m = grid->model();
    m->ensureFetched(m->totalRows());
    QStringList out;
    const int c = m->columnIndex(name);
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, c)).toString();
    return out;
}

}  // namespace qv::test

