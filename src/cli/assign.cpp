// qorvane-cli assign: 等级赋分 of chosen courses by the levels of fzinfo (the
// default levels when it has none), written to table 赋分, as the 等级赋分
// window does it; each course's level counts are printed.
#include "cli/cli_common.h"

#include "analysis/level_scores.h"
#include "state/database.h"

#include <QRegularExpression>
#include <QStringList>

using namespace qv;
using namespace qv::cli;

// qorvane-cli assign FILE --courses 化学,生物 [--password P]
int runAssign(const QStringList &args)
{
    QString problem;
    const auto a = parse(args, {"--password", "--courses"}, {}, &problem);
    if (!a)
        return usage(problem);
    if (a->positional.size() != 1)
        return usage(QStringLiteral("assign 需要一个成绩数据库文件名。"));
    if (!a->values.contains("--courses") || a->values.value("--courses").trimmed().isEmpty())
        return usage(QStringLiteral("请用 --courses 指定要赋分的课程，用逗号分隔（如 --courses 化学,生物）。"));
    static const QRegularExpression separators(QStringLiteral("[,，、]"));
    const QStringList courses = a->values.value("--courses").split(separators, Qt::SkipEmptyParts);

    int code = Ok;
    auto db = openGradeDb(a->positional.first(), a->values.value("--password"), &code);
    if (!db)
        return code;
    levels::AssignResult r;
    try {
        r = levels::assignLevelScores(*db, courses);
    } catch (const DbError &e) {
        err(QStringLiteral("等级赋分没有完成：") + e.text());
        return exitCodeOf(e.number());
    }
    db.reset();
    if (!r.ok()) {
        err(r.error);
        return Failed;
    }
    out(QStringLiteral("等级赋分：%1 名学生，%2 门课程，已写入表“%3”。")
            .arg(QString::number(r.students), QString::number(r.courses.size()), tbl::levelScores));
    for (const levels::CourseSummary &c : r.courses)
        out(levels::summaryText(r, c));
    return Ok;
}
