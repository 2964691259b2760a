// qorvane-cli exam and next: exam rooms, exam numbers and the mark sheet, and
// the grade database of the next examination, through the same engine as the
// exam preparation window.
#include "cli/cli_common.h"

#include "exam/exam.h"
#include "state/database.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

using namespace qv;
using namespace qv::cli;

namespace {

// A message box text on the terminal, line by line.
void tell(const QString &text, bool error)
{
    // Each line of a possibly multi-line message becomes its own terminal line, sent to standard
    // error for failures and to standard output otherwise.
    for (const QString &line : text.split(u'\n'))
        error ? err(line) : out(line);
}

}  // namespace

// qorvane-cli exam FILE --order random|total|number --room-size N [--prefix P] [--seed S] [--password PW]
int runExam(const QStringList &args)
{
    QString problem;
    const auto a = parse(args, {"--order", "--room-size", "--prefix", "--seed", "--password"}, {}, &problem);
    if (!a)
        return usage(problem);
    if (a->positional.size() != 1)
        return usage(QStringLiteral("exam 需要一个成绩数据库文件名。"));

    exam::Options o;
    // Trimmed and lowercased, so " Total " selects Order::Total. A missing --order becomes None
    // and is refused below through the engine's own message, while an unknown word is refused
    // here.
    const QString order = a->values.value("--order").trimmed().toLower();
    if (order == QLatin1String("random"))
        o.order = exam::Order::Random;
    else if (order == QLatin1String("total"))
        o.order = exam::Order::Total;
    else if (order == QLatin1String("number"))
        o.order = exam::Order::Number;
    else if (!a->values.contains("--order"))
        o.order = exam::Order::None;
    else
        return usage(QStringLiteral("--order 只能是 random（随机）、total（按成绩）或 number（按学号），而不是“%1”。")
                         .arg(a->values.value("--order")));
    if (!a->values.contains("--room-size"))
        return usage(QStringLiteral("请用 --room-size 给出每考场的人数（如 30）。"));
    // The room size stays text; parseRoomSize checks it below, and a negative result means it was
    // refused.
    o.roomSize = a->values.value("--room-size");
    // usePrefix depends only on whether the option is present, so "--prefix ''" still asks for a
    // prefix and is checked by parsePrefix.
    o.usePrefix = a->values.contains("--prefix");
    o.prefix = a->values.value("--prefix");
    if (a->values.contains("--seed")) {
        bool ok = false;
        // toULongLong refuses "-1" and any non-digit text, so a seed is a whole number of 0 or
        // more.
        o.seed = a->values.value("--seed").trimmed().toULongLong(&ok);
        if (!ok)
            return usage(QStringLiteral("--seed 应当是一个不小于 0 的整数，而不是“%1”。").arg(a->values.value("--seed")));
    } else {
        // Without a seed the current time in milliseconds is used; it is printed at the end for a
        // random order so the same layout can be made again.
        o.seed = quint64(QDateTime::currentMSecsSinceEpoch());
    }
    // The refusals that need no database come first, as in the window.
    exam::GenerateResult early;
    // Checked in this order, and only the first problem is reported: no order, then a bad prefix,
    // then a bad room size. All of them exit with Usage (1) before the database is opened.
    if (o.order == exam::Order::None)
        early.problem = exam::Problem::NoOrder;
    else if (o.usePrefix && exam::parsePrefix(o.prefix) < 0)
        early.problem = exam::Problem::BadPrefix;
    else if (exam::parseRoomSize(o.roomSize) < 0)
        early.problem = exam::Problem::BadRoomSize;
    if (!early.ok()) {
        tell(early.message(o.order), true);
        return Usage;
    }

    const QString path = a->positional.first();
    if (!fileThere(path))
        return NoFile;
    int code = Ok;
    auto db = openGradeDb(path, a->values.value("--password"), &code);
    if (!db)
        return code;
    // A refusal from generate is shown through the same message text as the window's and exits
    // Failed (5).
    const exam::GenerateResult r = exam::generate(*db, o);
    if (!r.ok()) {
        tell(r.message(o.order), true);
        return Failed;
    }
    out(QStringLiteral("已生成“登分册”和“考场考号信息”：%1 名学生，%2 个考场。").arg(r.students).arg(r.rooms));
    if (o.order == exam::Order::Random)
        out(QStringLiteral("随机编排的种子是 %1，用同一个种子可以再得到同样的编排。").arg(o.seed));
    return Ok;
}

// qorvane-cli next FILE NEW.mdb [--password PW]
int runNext(const QStringList &args)
{
    QString problem;
    const auto a = parse(args, {"--password"}, {}, &problem);
    if (!a)
        return usage(problem);
    if (a->positional.size() != 2)
        return usage(QStringLiteral("next 需要两个文件名：现在的成绩数据库和要新建的下次考试的数据库。"));
    const QString path = a->positional.at(0);
    const QString target = a->positional.at(1);
    if (!fileThere(path))
        return NoFile;
    // The target is checked before the current database is opened, and a dangling symbolic link
    // counts as taken; the message is built through NextResult so its wording matches the
    // engine's.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        exam::NextResult exists;
        exists.problem = exam::NextProblem::TargetExists;
        tell(exists.message(target), true);
        return Failed;
    }
    int code = Ok;
    auto db = openGradeDb(path, a->values.value("--password"), &code);
    if (!db)
        return code;
    const exam::NextResult r = exam::createNextDatabase(*db, target);
    if (!r.ok()) {
        tell(r.message(target), true);
        return Failed;
    }
    // The success message names the absolute path, so "next.mdb" given as a bare name is shown
    // with the full folder it was created in.
    tell(r.message(QFileInfo(target).absoluteFilePath()), false);
    return Ok;
}
