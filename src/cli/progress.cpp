// qorvane-cli progress: the table 进退步 of the 进退步 window: each student's
// grade rank now against an earlier exam, and the summary of each class and
// of the grade, written into the grade database and printed tab-separated.
// The earlier file is only read.
#include "cli/cli_common.h"

#include "comparison/progress.h"
#include "state/database.h"

#include <QStringList>

#include <cstdio>

namespace {

using namespace qv;
using namespace qv::cli;

// Help text for the progress command. It is printed for --help and returned by progressHelpText().
const char *const progressHelp = R"(  qorvane-cli progress 文件 以前的文件 [--password 密码] [--earlier-password 密码]
      与“进退步”窗口的“生成进退步表”相同：比较本次和以前一次考试的年级名次（两个文件都要先“生成统计表”），
      在本次的成绩数据库中生成“进退步”表并以制表符分隔列出：每个学生一行（学号、姓名、班级、上次级名次、
      本次级名次、进退 = 上次 − 本次，正数是进步），按本次级名次的顺序；然后是各班和全年级的统计行
      （学号为 ******，姓名为 进步人数、退步人数、持平人数、平均进退，班级为班号或“全年级”，数值在“进退”一栏）。
      学生先按学号和姓名对应，再按只有一个学生用的学号对应，再按学号的数值（0123 就是 123）对应；
      以前找不到的学生上次级名次和进退空着，不计入统计。以前的文件可以是本程序的成绩数据库
      （有没有密码都可以）或旧版程序的 Access 成绩库，只读取，不会改动。
      --password 密码          本次成绩数据库的密码（没有密码时不用给）
      --earlier-password 密码  以前的文件的密码
      以前的文件有密码而没有给出或密码不对时退出（退出码 3）；任一文件没有“级名次”表、
      以前的文件不是成绩数据库时退出（退出码 5），原有的“进退步”表保持不变。
)";

}  // namespace

QString progressHelpText() { return QString::fromUtf8(progressHelp); }

int runProgress(const QStringList &args)
{
    // --help or -h anywhere among the arguments prints the help and returns before any parsing or
    // file access. It therefore works even when the other arguments would be rejected.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(progressHelp, stdout);
        return Ok;
    }
    QString problem;
    // Both options take a value. On a parse failure, problem holds the message that usage()
    // prints.
    const auto a = parse(args, {"--password", "--earlier-password"}, {}, &problem);
    if (!a)
        return usage(problem);
    if (a->positional.size() != 2)
        return usage(QStringLiteral("progress 需要本次和以前一次考试的两个成绩数据库文件名。"));
    const QString earlier = a->positional[1];
    int code = Ok;
    // The current database is opened before the earlier file is even checked. A missing current
    // file or a wrong --password therefore reports openGradeDb's exit code first.
    auto db = openGradeDb(a->positional[0], a->values.value("--password"), &code);
    if (!db)
        return code;
    if (!fileThere(earlier))
        return NoFile;

    // The value is trimmed, so a password of only spaces counts as not given.
    const QString earlierPassword = a->values.value("--earlier-password").trimmed();
    // Set whenever the password callback declines. This chooses between BadPassword and Failed
    // when buildProgress reports Problem::Earlier.
    bool passwordRefused = false;
    trend::LinkCallbacks callbacks;
    callbacks.tell = [](const QString &, const QString &text) { err(text); };
    // An empty return declines. Without --earlier-password, the first call declines with a hint.
    // With one, the first call returns it, and a second call with again true means it was wrong.
    callbacks.password = [&](const QString &path, bool again) -> QString {
        if (again || earlierPassword.isEmpty()) {
            passwordRefused = true;
            err(again ? QStringLiteral("以前的文件“%1”：密码错误！").arg(path)
                      : QStringLiteral("以前的文件“%1”有密码（或者不是成绩数据库），请用 --earlier-password 给出密码。")
                            .arg(path));
            return {};
        }
        return earlierPassword;
    };

    // The earlier file is opened inside buildProgress, only through the callbacks above.
    const progress::Result r = progress::buildProgress(*db, earlier, callbacks);
    switch (r.problem) {
    case progress::Problem::None:
        break;
    case progress::Problem::NoRankTable:
        err(progress::noRankTableText());
        return Failed;
    case progress::Problem::Earlier:
        err(QStringLiteral("没有生成“进退步”表。"));
        return passwordRefused ? BadPassword : Failed;
    case progress::Problem::Database:
        err(QStringLiteral("没有生成“进退步”表：") + r.error);
        // exitCodeOf() maps the database error number to the process exit code.
        return exitCodeOf(r.errorNumber);
    }

    try {
        // The table just written is read back through the view query for 0 with Order::Rank. The
        // printout therefore follows that query's order: a header line of column names, then one
        // tab-joined line per row.
        const TableQuery view = progress::viewQuery(0, progress::Order::Rank);
        const QueryResult q = db->query(view.selectSql(), view.params());
        out(q.columns.join(QLatin1Char('\t')));
        for (const QVector<QVariant> &row : q.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << tsvCell(v);
            out(cells.join(QLatin1Char('\t')));
        }
    } catch (const DbError &e) {
        err(QStringLiteral("“进退步”表读不出来：") + e.description());
        return exitCodeOf(e.number());
    }
    return Ok;
}
