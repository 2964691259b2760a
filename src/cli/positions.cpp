// qorvane-cli positions: 生成换算表 and 生成统计 of the position-score window,
// with its defaults (totals, grade ranks, per-class tables), on a grade
// database that 生成统计表 has analysed.
#include "positions/positions.h"
#include "state/database.h"
#include "state/schema.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

using namespace qv;

enum Exit { Ok = 0, Usage = 1, NoFile = 2, BadPassword = 3, NotGradeDb = 4, Failed = 5, InUse = 6 };

void out(const QString &text) { std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout); }
void err(const QString &text) { std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stderr); }

int usage(const QString &why)
{
    err(why);
    err(QStringLiteral("用 qorvane-cli --help 查看用法。"));
    return Usage;
}

int exitCodeOf(int errorNumber)
{
    switch (errorNumber) {
    case dberr::FileNotFound:
        return NoFile;
    case dberr::WrongPassword:
        return BadPassword;
    case dberr::NotGradeDatabase:
        return NotGradeDb;
    case dberr::FileInUse:
        return InUse;
    default:
        return Failed;
    }
}

// What to do when something is missing, for a user of the command line.
QString remedy(const PositionResult &r, const QString &path)
{
    switch (r.problem) {
    case PositionProblem::Analysis:
        return QStringLiteral("请先运行 qorvane-cli analyze \"%1\"（即“生成统计表”），再生成位置分。").arg(path);
    case PositionProblem::Rules:
        return QStringLiteral("请先在程序的“位置分设置”中录入位置分的换算规则（表 wzfinfo）。");
    default:
        return {};
    }
}

QString seconds(qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 3) + QStringLiteral(" 秒"); }

}  // namespace

// qorvane-cli positions FILE [--password P] [--counts V,V,V] [--compare] [--teachers]
int runPositions(const QStringList &args)
{
    QStringList positional;
    QString password, counts;
    bool compare = false, teachers = false, haveCounts = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &s = args[i];
        if (s == QLatin1String("--password") || s == QLatin1String("--counts")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("选项 %1 后面缺少它的值。").arg(s));
            (s == QLatin1String("--password") ? password : counts) = args[++i];
            haveCounts = haveCounts || s == QLatin1String("--counts");
        } else if (s == QLatin1String("--compare")) {
            compare = true;
        } else if (s == QLatin1String("--teachers")) {
            teachers = true;
        } else if (s.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("不认识的选项：%1").arg(s));
        } else {
            positional << s;
        }
    }
    if (positional.size() != 1)
        return usage(QStringLiteral("positions 需要一个成绩数据库文件名。"));
    if (teachers && !compare)
        return usage(QStringLiteral("--teachers 只能和 --compare 一起用。"));
    PositionStatOptions options;
    if (haveCounts) {
        options.counts = counts.split(QLatin1Char(','));
        if (options.counts.size() > 3)
            return usage(QStringLiteral("--counts 最多统计 3 个位置分或等次。"));
    }

    const QString path = positional.first();
    if (!QFileInfo(path).isFile()) {
        err(QStringLiteral("找不到文件“%1”。").arg(path));
        return NoFile;
    }
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Database> db;
    try {
        db = Database::open(path, password);
        if (!db->tableExists(tbl::kcinfo) || !db->tableExists(tbl::xscj)) {
            err(QStringLiteral("“%1”不是成绩数据库：里面没有课程设置表 kcinfo 和学生成绩表 xscj。").arg(path));
            return NotGradeDb;
        }
    } catch (const DbError &e) {
        if (e.number() == dberr::WrongPassword)
            err(QStringLiteral("打不开“%1”：密码不对，或者这不是成绩数据库文件。如果它有密码，请用 --password 给出。").arg(path));
        else
            err(QStringLiteral("打不开“%1”：%2").arg(path, e.description()));
        return exitCodeOf(e.number());
    }

    const ConversionResult c = convertPositions(*db);
    if (!c.ok) {
        err(c.error);
        if (const QString r = remedy(c, path); !r.isEmpty())
            err(r);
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
    db.reset();

    out(QStringLiteral("生成换算表：%1，%2 门课程（%3），%4 名学生，共给出 %5 个位置分。")
            .arg(c.percentage ? QStringLiteral("按成绩分布百分比换算（定比）") : QStringLiteral("按指定分数换算（定分）"),
                 QString::number(c.courses.size()), c.courses.join(QStringLiteral("、")), QString::number(c.students),
                 QString::number(c.valuesGiven)));
    QStringList classes;
    for (int n : s.classes)
        classes << classPositionTableName(n);
    out(QStringLiteral("生成统计：位置分总分、年级位置分名次（位置分3），分班表 %1 张：%2")
            .arg(QString::number(classes.size()),
                 classes.isEmpty() ? QStringLiteral("无") : classes.join(QStringLiteral("、"))));
    if (!options.counts.isEmpty())
        out(QStringLiteral("  统计人数：%1").arg(options.counts.join(QStringLiteral("、"))));
    if (compare)
        out(QStringLiteral("生成对比统计：位置分对比 %1 行。").arg(cmp.rows));
    for (const QString &m : cmp.messages)
        out(QStringLiteral("提示：") + m);
    out(QStringLiteral("总用时 %1。").arg(seconds(timer.elapsed())));
    return Ok;
}
