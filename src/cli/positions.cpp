// qorvane-cli positions: 生成换算表 and 生成统计 of the position-score window,
// with its defaults (totals, grade ranks, per-class tables), on a grade
// database that 生成统计表 has analysed.
#include "cli/cli_common.h"

#include "positions/positions.h"
#include "state/database.h"

#include <QElapsedTimer>
#include <QStringList>


namespace {

using namespace qv;
using namespace qv::cli;

// What to do when something is missing, for a user of the command line.
QString remedy(const PositionResult &r, const QString &path)
{
    // Only a missing analysis or missing conversion rules have a command-line remedy. Any other
    // problem returns an empty string, so the caller prints nothing extra.
    switch (r.problem) {
    case PositionProblem::Analysis:
        return QStringLiteral("请先运行 qorvane-cli analyze \"%1\"（即“生成统计表”），再生成位置分。").arg(path);
    case PositionProblem::Rules:
        return QStringLiteral("请先在程序的“位置分设置”中录入位置分的换算规则（表 wzfinfo）。");
    default:
        return {};
    }
}

}  // namespace

// qorvane-cli positions FILE [--password P] [--counts V,V,V] [--compare] [--teachers]
int runPositions(const QStringList &args)
{
    QString problem;
    // --password and --counts carry values, while --compare and --teachers are flags.
    const auto a = parse(args, {"--password", "--counts"}, {"--compare", "--teachers"}, &problem);
    if (!a)
        return usage(problem);
    const QStringList &positional = a->positional;
    const bool compare = a->flags.contains("--compare");
    const bool teachers = a->flags.contains("--teachers");
    if (positional.size() != 1)
        return usage(QStringLiteral("positions 需要一个成绩数据库文件名。"));
    // --teachers only changes what positionComparison does, so it is refused without --compare.
    if (teachers && !compare)
        return usage(QStringLiteral("--teachers 只能和 --compare 一起用。"));
    PositionStatOptions options;
    if (a->values.contains("--counts")) {
        // The split keeps empty pieces, so "a,,b" gives three entries. More than three are refused
        // before the database is opened.
        options.counts = a->values.value("--counts").split(QLatin1Char(','));
        if (options.counts.size() > 3)
            return usage(QStringLiteral("--counts 最多统计 3 个位置分或等次。"));
    }

    const QString path = positional.first();
    // The timer covers opening the database and every step, up to the total printed at the end.
    QElapsedTimer timer;
    timer.start();
    int code = Ok;
    // openGradeDb reports its own failure and puts the exit code in code.
    auto db = openGradeDb(path, a->values.value("--password"), &code);
    if (!db)
        return code;

    // The steps run in a fixed order: conversion, then statistics, then the optional comparison.
    // The first step that fails stops the command, and nothing is printed for the steps that
    // succeeded.
    const ConversionResult c = convertPositions(*db);
    if (!c.ok) {
        err(c.error);
        if (const QString r = remedy(c, path); !r.isEmpty())
            err(r);
        // A database error keeps its own exit code through exitCodeOf. Missing analysis, missing
        // rules and other problems all give Failed.
        return c.problem == PositionProblem::Database ? exitCodeOf(c.errorNumber) : Failed;
    }
    const PositionStatsResult s = positionStatistics(*db, options);
    if (!s.ok) {
        err(s.error);
        return s.problem == PositionProblem::Database ? exitCodeOf(s.errorNumber) : Failed;
    }
    PositionCompareResult cmp;
    if (compare) {
        cmp = positionComparison(*db, teachers);
        if (!cmp.ok) {
            err(cmp.error);
            return cmp.problem == PositionProblem::Database ? exitCodeOf(cmp.errorNumber) : Failed;
        }
    }
    // The database is closed before the summary is printed. Everything the summary needs is
    // already held in c, s and cmp.
    db.reset();

    // c.percentage chooses which of the two conversion methods the summary names.
    out(QStringLiteral("生成换算表：%1，%2 门课程（%3），%4 名学生，共给出 %5 个位置分。")
            .arg(c.percentage ? QStringLiteral("按成绩分布百分比换算（定比）") : QStringLiteral("按指定分数换算（定分）"),
                 QString::number(c.courses.size()), c.courses.join(QStringLiteral("、")), QString::number(c.students),
                 QString::number(c.valuesGiven)));
    QStringList classes;
    // The statistics return class numbers, which are turned into the names of the per-class
    // tables.
    for (int n : s.classes)
        classes << classPositionTableName(n);
    out(QStringLiteral("生成统计：位置分总分、年级位置分名次（位置分3），分班表 %1 张：%2")
            .arg(QString::number(classes.size()),
                 classes.isEmpty() ? QStringLiteral("无") : classes.join(QStringLiteral("、"))));
    if (!options.counts.isEmpty())
        out(QStringLiteral("  统计人数：%1").arg(options.counts.join(QStringLiteral("、"))));
    if (compare)
        out(QStringLiteral("生成对比统计：位置分对比 %1 行。").arg(cmp.rows));
    // Any messages the comparison returned are printed after the summary lines.
    for (const QString &m : cmp.messages)
        out(QStringLiteral("提示：") + m);
    out(QStringLiteral("总用时 %1。").arg(seconds(timer.elapsed())));
    return Ok;
}
