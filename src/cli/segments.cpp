// qorvane-cli segments: 选定 of the rank-segment window (各班名次段分布对比)
// on a grade database that 生成统计表 has analysed; prints tempmcddb.
#include "cli/cli_common.h"

#include "comparison/rank_segments.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"

#include <QStringList>

namespace {

using namespace qv;
using namespace qv::cli;

// "51-100" -> 51 and 100 as typed; false when it is not two whole numbers
// greater than 0 with the first not after the second.
bool readRange(const QString &text, QString *from, QString *to)
{
    const int dash = text.indexOf(QLatin1Char('-'), 1);
    if (dash < 0)
        return false;
    *from = text.left(dash).trimmed();
    *to = text.mid(dash + 1).trimmed();
    for (const QString *t : {from, to}) {
        bool ok = false;
        const int n = t->toInt(&ok);
        if (!ok || n <= 0)
            return false;
    }
    return from->toInt() <= to->toInt();
}

bool wholeNumber(const QString &text)
{
    bool ok = false;
    return text.trimmed().toInt(&ok) > 0 && ok;
}

}  // namespace

// qorvane-cli segments FILE [--segment FROM-TO ...] [--bottom N|T-U] [--top N] [--password P]
// Counts only the ranges asked for (the top N only with --top).
int runSegments(const QStringList &args)
{
    // --segment may be given up to four times; the other options once (the
    // window has one box for the top N and one for the bottom range, and a
    // second one must not silently replace the first).
    QStringList rest;
    QStringList ranges;
    int tops = 0, bottoms = 0;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--segment")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("--segment 后面要写名次段，如 --segment 51-100。"));
            ranges << args[++i];
            continue;
        }
        if (args[i] == QLatin1String("--top"))
            ++tops;
        else if (args[i] == QLatin1String("--bottom"))
            ++bottoms;
        rest << args[i];
        // An option's value is passed on as it is, even one that looks like an option.
        if ((args[i] == QLatin1String("--top") || args[i] == QLatin1String("--bottom")
             || args[i] == QLatin1String("--password")) && i + 1 < args.size())
            rest << args[++i];
    }
    if (tops > 1)
        return usage(QStringLiteral("--top 只能给一次：只统计一个“前N名”。"));
    if (bottoms > 1)
        return usage(QStringLiteral("--bottom 只能给一次：只有一个倒数名次段，如 --bottom 1-100。"));
    QString problem;
    const auto a = parse(rest, {"--password", "--top", "--bottom"}, {}, &problem);
    if (!a)
        return usage(problem);
    if (a->positional.size() != 1)
        return usage(QStringLiteral("segments 需要一个成绩数据库文件名。"));
    if (ranges.size() > 4)
        return usage(QStringLiteral("--segment 最多给 4 个名次段。"));

    SegmentChoice choice;
    choice.top = a->values.contains("--top");
    if (choice.top) {
        choice.topText = a->values.value("--top").trimmed();
        if (!wholeNumber(choice.topText))
            return usage(QStringLiteral("--top 后面要写一个大于 0 的整数，如 --top 100。"));
    }
    for (int k = 0; k < ranges.size(); ++k) {
        if (!readRange(ranges[k], &choice.from[size_t(k)], &choice.to[size_t(k)]))
            return usage(QStringLiteral("名次段“%1”不对：要写成 起-止，两个都是大于 0 的整数，起不大于止，如 51-100。").arg(ranges[k]));
        choice.segment[size_t(k)] = true;
    }
    if (a->values.contains("--bottom")) {
        const QString b = a->values.value("--bottom").trimmed();
        const size_t k = segments::BottomBox;
        if (wholeNumber(b)) {
            choice.from[k] = QStringLiteral("1");
            choice.to[k] = b;
        } else if (!readRange(b, &choice.from[k], &choice.to[k])) {
            return usage(QStringLiteral("--bottom 后面要写一个大于 0 的整数（倒数第1至N名）或 起-止（起不大于止），如 --bottom 100。"));
        }
        choice.segment[k] = true;
    }
    if (!choice.top && ranges.isEmpty() && !a->values.contains("--bottom"))
        return usage(QStringLiteral("没有要统计的名次段：请给 --top、--segment 或 --bottom。"));

    const QString path = a->positional.first();
    int code = Ok;
    auto db = openGradeDb(path, a->values.value("--password"), &code);
    if (!db)
        return code;
    QStringList courses;
    try {
        courses = readCourseNames(*db);
    } catch (const DbError &e) {
        err(e.text());
        return exitCodeOf(e.number());
    }
    const SegmentResult r = buildSegments(*db, courses, choice);
    switch (r.problem) {
    case SegmentProblem::NoRankTable:
        err(noRankTableText());
        err(QStringLiteral("请先运行 qorvane-cli analyze \"%1\"（即“生成统计表”）。").arg(path));
        return Failed;
    case SegmentProblem::NoCourseTable:
        err(noCourseTableText(r.course));
        err(QStringLiteral("请先运行 qorvane-cli analyze \"%1\"（即“生成统计表”）。").arg(path));
        return Failed;
    case SegmentProblem::NoRange:
        err(noRangeText());
        return Failed;
    case SegmentProblem::Database:
        err(r.error);
        return exitCodeOf(r.errorNumber);
    case SegmentProblem::None:
        break;
    }
    for (const SegmentBlock &b : r.blocks)
        if (b.overreach)
            err(QStringLiteral("提示：") + overreachText(b.overreachRank).replace(QLatin1Char('\n'), QString()));

    // The table as the window shows it, tab-separated.
    try {
        const QueryResult t = db->query(QStringLiteral("select * from %1 order by rowid").arg(quoteName(segments::Table)));
        out(t.columns.join(QLatin1Char('\t')));
        for (const auto &row : t.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << shownText(v);
            out(cells.join(QLatin1Char('\t')));
        }
    } catch (const DbError &e) {
        err(e.text());
        return exitCodeOf(e.number());
    }
    return Ok;
}
