// qorvane-cli borderline: the table 临界生 of the 临界生 window: the students
// whose grade rank lies within some places of a cut line, with their distance
// to the line and their weakest courses, and each class's count above and
// below the line; written into the grade database and printed tab-separated.
#include "cli/cli_common.h"

#include "comparison/borderline.h"
#include "state/database.h"
#include "state/numbers.h"

#include <QStringList>

#include <cstdio>

namespace {

using namespace qv;
using namespace qv::cli;

// The command's own manual text; runBorderline prints it for --help, and borderlineHelpText hands
// it to main, which splices it into the whole manual.
const char *const borderlineHelp = R"(  qorvane-cli borderline 文件 (--score 分数 | --rank 名次) [--band 名次数] [--password 密码]
      与“临界生”窗口的“生成临界生表”相同：分数线是一个总分（--score），或全年级第 N 名学生的总分（--rank N，
      并列时取占第 N 个位置的学生）；线的名次是总分正好在线上的学生的名次（1 + 总分高于线的人数）。
      级名次在线的名次上下 K 名以内（默认 10）的学生是临界生。在成绩数据库中生成“临界生”表并以制表符
      分隔列出：学号、姓名、班级、总分、级名次、距线分（总分 − 分数线）、薄弱学科（得分率 = 成绩 ÷ 满分
      最低的两门课程，如“化学、物理”），按级名次的顺序；然后是各班和全年级的统计行（学号为 ******，
      姓名为 线上人数 或 线下人数，班级为班号或“全年级”，人数在“总分”一栏；总分不低于分数线的算线上）。
      --score 分数      分数线（可以有小数，如 452.5）
      --rank 名次       以全年级第几名的总分为分数线
      --band 名次数     上下各取多少名（不小于 0 的整数，默认 10）
      --password 密码   数据库的密码（没有密码时不用给）
      --score 和 --rank 必须给一个且只能给一个。需要先“生成统计表”（qorvane-cli analyze），缺少“级名次”表
      或名次超出学生人数时说明并退出（退出码 5），原有的“临界生”表保持不变。
)";

}  // namespace

// Decoded as UTF-8 so the Chinese text comes through intact when main builds the full manual from
// it.
QString borderlineHelpText() { return QString::fromUtf8(borderlineHelp); }

int runBorderline(const QStringList &args)
{
    // Checked before parse because parse refuses --help as an unknown option and would take -h as
    // a file name; main passes borderline its arguments before its own --help handling, so this is
    // the only place it is answered.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(borderlineHelp, stdout);
        return Ok;
    }
    QString problem;
    const auto a = parse(args, {"--password", "--score", "--rank", "--band"}, {}, &problem);
    if (!a)
        return usage(problem);
    if (a->positional.size() != 1)
        return usage(QStringLiteral("borderline 需要一个成绩数据库文件名。"));
    const bool score = a->values.contains("--score"), rank = a->values.contains("--rank");
    // Equal flags mean both or neither were given; either way it is refused, so exactly one of the
    // two sets the line.
    if (score == rank)
        return usage(QStringLiteral("请给出分数线：--score 分数 或 --rank 名次，两个只能选一个。"));

    borderline::Line line;
    if (score) {
        const QString t = a->values.value("--score").trimmed();
        // Text that is not a number, or that valOverflows reports, is refused before val converts
        // it.
        if (!isNumeric(t) || valOverflows(t))
            return usage(QStringLiteral("--score 后面应当是一个分数，而不是“%1”。").arg(t));
        line.score = val(t);
    } else {
        const QString t = a->values.value("--rank").trimmed();
        bool ok = false;
        // toInt fails on "452.5" or an empty value, so a rank is a whole number of 1 or more.
        line.rank = t.toInt(&ok);
        if (!ok || line.rank < 1)
            return usage(QStringLiteral("--rank 后面应当是一个不小于 1 的整数名次，而不是“%1”。").arg(t));
        line.byRank = true;
    }
    if (a->values.contains("--band")) {
        const QString t = a->values.value("--band").trimmed();
        bool ok = false;
        // A band of 0 is accepted; without --band, line.band keeps the value Line starts with.
        line.band = t.toInt(&ok);
        if (!ok || line.band < 0)
            return usage(QStringLiteral("--band 后面应当是一个不小于 0 的整数，而不是“%1”。").arg(t));
    }

    int code = Ok;
    auto db = openGradeDb(a->positional[0], a->values.value("--password"), &code);
    if (!db)
        return code;
    const borderline::Result r = borderline::buildBorderline(*db, line);
    // A database failure maps to an exit code by its number (a file in use gives InUse, 6); any
    // other refusal is explained through problemText and gives Failed (5).
    if (r.problem == borderline::Problem::Database) {
        err(QStringLiteral("没有生成“临界生”表：") + r.error);
        return exitCodeOf(r.errorNumber);
    }
    if (!r.ok()) {
        err(borderline::problemText(r, line));
        return Failed;
    }
    try {
        // The printed rows come from a query on the database through borderline::view(0), not from
        // r; the column names go first as the header line.
        const TableQuery view = borderline::view(0);
        const QueryResult q = db->query(view.selectSql(), view.params());
        out(q.columns.join(QLatin1Char('\t')));
        for (const QVector<QVariant> &row : q.rows) {
            QStringList cells;
            // tsvCell turns tabs and line breaks into blanks, so every record stays on one
            // tab-separated line.
            for (const QVariant &v : row)
                cells << tsvCell(v);
            out(cells.join(QLatin1Char('\t')));
        }
    } catch (const DbError &e) {
        err(QStringLiteral("“临界生”表读不出来：") + e.description());
        return exitCodeOf(e.number());
    }
    return Ok;
}
