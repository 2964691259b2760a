// qorvane-cli: batch work on a grade database (demo data, analysis, export),
// through the same engine functions as the windows.
#include "cli/cli_common.h"

#include "analysis/analysis_engine.h"
#include "analysis/demo_data.h"
#include "output/excel_workbook.h"
#include "state/database.h"
#include "state/isolated_read.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

using namespace qv;
using namespace qv::cli;

// commandHelp splits this text on blank lines and finds a command's paragraphs by their opening "
// qorvane-cli <command> ", and fullHelp inserts the progress and borderline texts before the "
// qorvane-cli --help" paragraph. Edits must therefore keep one blank line between paragraphs and
// keep that opening on every command paragraph. The exit code paragraph must also keep starting
// with "退出码：".
const char *const helpText = R"(qorvane-cli —— 成绩数据库的批处理工具

用法：
  qorvane-cli demo 文件 --students 人数 --classes 班数 --courses 课程数 [--seed 种子]
      新建一个演示用的成绩数据库：随机的学生姓名、班级 1～班数、常用课程及满分
      （语文、数学、英语 120 分，其余 100 分）、有并列和少量空白的成绩、默认分数段。
      文件已经存在时不会覆盖它。

  qorvane-cli analyze 文件 [--password 密码] [--effective N] [--rows 列表 | --all-rows] [--no-bands]
      先做“成绩分析”的准备（空白成绩记为 0、重算总分、找出有学生的班级），
      再“生成统计表”：级名次、各班成绩分析表、各科单科成绩排名，附统计行和分数段人数行。
      --password 密码  数据库的密码（没有密码时不用给）
      --effective N    取单科成绩的第 N 名为“有效分”（默认 60）
      --rows 列表      要生成的统计行，用逗号分隔，可选：
                       科满分,科人平分,难度值,科最高分,科最低分,科及格人数,科及格率,
                       科优生人数,科优生率,科低分人数,科低分率,吻合率
                       （默认与“学生成绩分析”窗口相同：科人平分,科最高分,科及格率,科优生率）
      --all-rows       生成全部统计行
      --no-bands       不统计分数段分布

  qorvane-cli export 文件 输出.xls|输出.xlsx 表名 [表名 ...] [--password 密码]
      把数据库中的表导出到一个新的 Excel 工作簿，每个表一个工作表，工作表以表名命名。
      扩展名 .xlsx 写成 Excel 2007 工作簿，其余写成 Excel 97-2003 工作簿（.xls）。
      输出文件已经存在时不会覆盖它（退出码 5），请换一个文件名或先删除原有文件。

  qorvane-cli import 源文件 新文件.mdb [--sheet 工作表 | --table 表名] [--source-password 密码] [--full-marks N]
      从 Excel 工作表（.xls、.xlsx、.ods，或 UTF-8/GB18030 编码的 .csv）、本程序的另一个成绩数据库
      或旧的 Access 数据库（.mdb、.accdb）的一个表，新建一个完整的成绩数据库：
      学号、姓名、班级、总分、考号以外的栏目都设为课程（满分 N，默认 100；及格分、优秀分、极低分
      按“课程信息设置”窗口的办法取满分的 0.6、0.8、0.3），每一行成为一名学生。没有标题的栏目
      不设为课程。高于满分的成绩照样导入，并逐门课程提示有几个这样的成绩。
      --sheet 工作表         要导入的工作表（不分大小写；默认第一个工作表）
      --table 表名           要导入的表（默认成绩数据库的 xscj，或者唯一的一个表）
      --source-password 密码 源成绩数据库的密码（新的成绩数据库没有密码）
      新文件已经存在时不会覆盖它（退出码 5）；导入失败时不留下新文件。

  qorvane-cli positions 文件 [--password 密码] [--counts 值,值,值] [--compare [--teachers]]
      按位置分设置表 wzfinfo 的规则“生成换算表”（位置分、位置分2），再“生成统计”：
      位置分总分、年级位置分名次（位置分3）和各班位置分表（如 3班位置分），与“位置分分析”
      窗口的默认选项相同。需要先“生成统计表”（qorvane-cli analyze），缺少时说明并退出（退出码 5）。
      --counts 值,...  统计位置分(或等次)等于这些值的人数（最多 3 个，如 10,9 或 A,B）
      --compare        再“生成对比统计”（位置分对比）
      --teachers       对比表中加上各班任课教师（表 teacher）

  qorvane-cli password 文件 [--old 原密码] [--new 新密码]
      给成绩数据库加密码、改密码或删除密码，与“密码设置与更改”窗口相同：
      只给 --new 时给没有密码的文件加上密码；同时给 --old 和 --new 时更改密码；
      只给 --old 时删除密码，文件恢复为没有密码的普通文件。密码前后的空格会去掉。
      原密码不对时文件不会有任何改变（退出码 3）。

  qorvane-cli print 文件 文档 输出.pdf --class 班级 [--content real|position|both] [--no-ranks]
                    [--note 附言] [--comment 教师评语] [--title 标题] [--date 年-月-日] [--password 密码]
      把一个班的成绩通知单保存为 PDF 文件，版面与“打印学生成绩通知单”窗口打印的相同。文档：
        notices-concise   简洁式成绩单（一张 A4 纸上打印多个学生，剪开后分发）
        notices-detailed  详细型成绩单（每个学生一页，有教师评语、附言和家长意见反馈）
      --content        real 只用实际成绩（默认）；position 只用位置分；both 实际成绩加位置分
      --no-ranks       不打印“班级名次”和“年级名次”
      --note 附言       默认与窗口中的附言相同
      --comment 评语    详细型的教师评语，默认与窗口中的相同
      --title 标题      简洁式默认没有标题；详细型默认是 学校+年级+班级（如“某某学校初三3班”），
                       后面接上学生的姓名和“ 的成绩通知单”
      --date 年-月-日   打印时间（默认今天）
      需要先“生成统计表”（qorvane-cli analyze），用位置分时还要先生成位置分（qorvane-cli positions），
      缺少时说明并退出（退出码 5）；课程在 10 门以上时打印不下，也退出（退出码 5）。
      输出文件已经存在时不会覆盖它（退出码 5）。

  qorvane-cli print 文件 mark-sheets|seat-cards|room-list|door-signs 输出.pdf [--class 班级|全部] [--course 课程]
                    [--title 标题] [--date 年-月-日] [--password 密码]
      把“准备下一次考试”窗口打印的考试用表保存为 PDF 文件，版面与窗口打印的相同。文档：
        mark-sheets   各科登分册（每门课程一份，每页 44 人，页号各从 1 开始）；--course 课程 只打印这一门
        seat-cards    考号单（贴在考场座位上，每页 14 张）；--title 标题 印在第一页上方（默认没有标题）
        room-list     考场信息（每页 40 人）；--class 班级 只打印这个班（默认 全部，即全年级；也可写 all）
        door-signs    考场号（贴在考场门上，每个考场一页，印有这个考场的考号范围和人数）
      需要先生成考场考号和登分册（qorvane-cli exam），缺少时说明并退出（退出码 5）。
      输出文件已经存在时不会覆盖它（退出码 5）。

  qorvane-cli print 文件 student-reports 输出.pdf --class 班级 [--earlier 以前的文件 ...] [--date 年-月-日] [--password 密码]
      把一个班的个人成绩报告保存为 PDF 文件，与“打印学生成绩通知单”窗口的“打印个人成绩报告”相同：
      每个学生一页，有标题（学校、年级、班级、姓名、成绩报告）、各科的成绩、班名次、级名次、班平均、
      级平均和总分，以及本人与班、年级平均得分率的柱形图；给出以前的考试（最多五次，同“学生成绩发展走势”）
      时再加上级名次的走势图。需要先“生成统计表”（qorvane-cli analyze），缺少时退出（退出码 5）。

  qorvane-cli trend 文件 --student 学号 [以前的文件 ...] [--password 密码] [--earlier-password 序号=密码 ...]
      与“学生成绩发展走势”窗口相同，列出一个学生的成绩走势表（以制表符分隔）：以前最多五次考试
      （本程序的成绩数据库，有没有密码都可以，或旧版程序的 Access 成绩库 .mdb）依次为“第1次”……，
      最后是本次（“本次”），每次一行，各栏与本次的“级名次”表相同，以前没有的课程空着。
      学号按数值来认（00123 就是 123）。某次考试的文件不是成绩数据库、没有“级名次”表或找不到这个学生时，
      说明一次并略过这次考试。各个文件都只读取，不会改动。
      --student 学号                 被研究学生的学号
      --password 密码                本次成绩数据库的密码（没有密码时不用给）
      --earlier-password 序号=密码   以前第几个文件的密码，每个有密码的文件给一次，如 --earlier-password 2=abc
      需要先“生成统计表”（qorvane-cli analyze）；本次成绩中没有“级名次”表或没有这个学生时退出（退出码 5）。

  qorvane-cli assign 文件 --courses 课程,课程 [--password 密码]
      等级赋分：按等级赋分设置（表 fzinfo，没有时用默认的 A 15% 100～86、B 35% 85～71、C 35% 70～56、
      D 13% 55～41、E 2% 40～30）把所选课程的原始成绩换算成赋分，生成表“赋分”（学号、姓名、班级，
      每门课程的原始成绩、等级和赋分，赋分总分、赋分级名次），并列出每门课程各等级的人数。
      空白的成绩不参加赋分，仍然空着。课程不存在或设置有误时退出（退出码 5），数据库不变。

  qorvane-cli exam 文件 --order random|total|number --room-size 人数 [--prefix 前缀] [--seed 种子] [--password 密码]
      与“准备下一次考试”窗口的“生成考场考号、登分册”相同：按 xscj 的学生编排考场和考号，
      生成“登分册”（每个学生一行，考号、学号、姓名、班级，各科和总分空着）和“考场考号信息”。
      原有的这两个表被替换；生成不成功时原有的表保持不变。
      --order          total 按成绩（总分高的在前，总分相同的按原来的次序）；number 按学号
                       （学号按文字比较，10 排在 2 的前面）；random 随机
      --room-size 人数  每考场的人数，一个大于 0 的整数（如 30）；最后一个考场的人数可能不足
      --prefix 前缀     给考号加前缀：1 至 5 位数字，不能以 0 开头（0123 不行）；如前缀 2019，
                       第 1 名学生的考号是 20190001。加前缀时学生不能超过 9999 人
      --seed 种子       随机编排用的种子（不小于 0 的整数）；同一个种子得到同样的编排，
                       不给时取当前时间，并在完成时显示所用的种子
      选项有误时不改动数据库（退出码 1）；生成失败时退出码 5。

  qorvane-cli next 文件 新文件.mdb [--password 密码]
      与“新建下次的数据库”相同：新建下次考试用的成绩数据库（没有密码），带上 kcinfo、fsdinfo、teacher、
      wzfinfo、xxnjinfo（有哪些带哪些），并把“登分册”作为它的成绩表 xscj（考号在前，成绩空着）。
      现在的数据库只读取。没有“登分册”、登分册的课程与 kcinfo 不一致或复制失败时退出（退出码 5），
      不留下新文件；新文件已经存在时不会覆盖它（退出码 5）。

  qorvane-cli compare 文件 [--teachers] [--password 密码]
      与“各班各科成绩对比表”窗口的“生成各班对比表”相同：生成“各班情况对比”（按班级：全年级的统计行、
      分数段设置说明，再逐班列出各班的统计行）和“各班情况对比2”（按项目：同一项目的全年级和各班放在一起）。
      --teachers       在各班后加上任课教师姓名（表 teacher）
      需要先“生成统计表”（qorvane-cli analyze），缺少时说明并退出（退出码 5），原有的对比表保持不变。

  qorvane-cli chart 文件 输出.png --item 项目 [--course 课程] [--size 宽x高] [--password 密码]
      把“各班成绩分析对比图”保存为 PNG 图片：一个项目（如 科人平分、及格率 %、分数段1）
      在一门课程（默认 总分）上全年级和各班的柱形图，与窗口中画的相同。
      --size 宽x高     图片的大小（像素，默认 1000x640）
      需要先生成各班对比表（qorvane-cli compare）；没有这个项目或课程时说明并退出（退出码 5）。
      输出文件已经存在时不会覆盖它（退出码 5）。

  qorvane-cli segments 文件 [--segment 起-止 ...] [--bottom N|起-止] [--top N] [--password 密码]
      与“各班名次段分布对比”窗口的“选定”相同：重新生成 tempmcddb，逐个名次段统计各班（按“级名次”表中
      学生的班级）有多少学生的总分年级名次、各科单科名次落在段内，并以制表符分隔列出这个表：
      每段每班一行，然后是全年级的“实际统计”行和“****”分隔行。名次并列的学生都算在内。
      只统计给出的名次段，至少要给一个：
      --segment 起-止  年级第起至止名，如 --segment 51-100，最多 4 个
      --bottom N       年级倒数第1至N名（也可写 起-止，如 --bottom 1-100）；倒数名次 = 1 + 名次
                       在他（和与他并列的学生）之后的学生数，最后一名（并列时每一个）总是倒数第1名
      --top N          年级前N名（窗口中默认勾选的前100名在这里要写 --top 100）
      --bottom 和 --top 各只能给一次；起大于止的名次段不统计，说明并退出（退出码 1）。
      名次段超出学生总数时提示一次，照样统计。需要先“生成统计表”（qorvane-cli analyze），
      缺少“级名次”表或某科的单科成绩排名表时说明并退出（退出码 5），原有的 tempmcddb 保持不变。

  qorvane-cli --help
      显示本说明。qorvane-cli 命令 --help（如 qorvane-cli import --help）只显示这个命令的说明。

退出码：
  0  成功
  1  命令行有误
  2  文件不存在
  3  密码不对（或者这不是成绩数据库文件）
  4  不是成绩数据库（例如 Access、Excel、压缩文件、文本文件或空文件）
  5  处理失败（包括输出文件已经存在、数据库文件损坏或只读）
  6  成绩数据库文件正被其他程序使用
)";

// The part of the manual about one command: the paragraphs that begin with
// "qorvane-cli <command> " (print has two), then the exit codes. Empty for a
// command the manual does not name.
QString commandHelp(const QString &command)
{
    // Splitting on blank lines yields one string per paragraph; the first paragraph begins with
    // the "用法：" heading, which is removed below before matching.
    const QStringList paragraphs = QString::fromUtf8(helpText).split(QStringLiteral("\n\n"));
    // The trailing space keeps one command from matching another that merely starts the same way,
    // so "exam" does not match a paragraph for "examX".
    const QString start = QStringLiteral("  qorvane-cli ") + command + QLatin1Char(' ');
    QStringList parts;
    QString codes;
    const QString usageLine = QStringLiteral("用法：\n");
    // Each paragraph is copied by value so the heading can be removed from the copy without
    // touching the list.
    for (QString p : paragraphs) {
        if (p.startsWith(usageLine))
            p.remove(0, usageLine.size());
        // Every matching paragraph is kept in manual order; print matches three of them (notices,
        // exam sheets and student reports).
        if (p.startsWith(start))
            parts << p;
        else if (p.startsWith(QStringLiteral("退出码：")))
            codes = p;
    }
    // An unknown command gives empty text, and main then prints the whole manual instead.
    if (parts.isEmpty())
        return {};
    // The result is rebuilt as heading, the command's paragraphs and the exit codes. For analyze,
    // that is "用法：", the analyze paragraph and the 退出码 paragraph, separated by blank lines.
    return QStringLiteral("用法：\n") + parts.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n") + codes;
}

// A whole number option; nullopt (with a message) when it is not one.
std::optional<int> wholeNumber(const Args &a, const QString &name, int fallback, int low, int high)
{
    // An absent option returns the fallback without a range check, so the default values are
    // trusted as they stand.
    if (!a.values.contains(name))
        return fallback;
    const QString text = a.values.value(name).trimmed();
    bool ok = false;
    // toInt refuses "10.0" and "1e3", so only plain whole numbers within low to high pass.
    const int v = text.toInt(&ok);
    // The message is printed here, which is why callers return Usage without printing another one.
    if (!ok || v < low || v > high) {
        err(QStringLiteral("选项 %1 应当是 %2 到 %3 之间的整数，而不是“%4”。")
                .arg(name, QString::number(low), QString::number(high), text));
        return std::nullopt;
    }
    return v;
}

// ------------------------------------------------------------------ demo

int demo(const QStringList &args)
{
    QString problem;
    const auto a = parse(args, {"--students", "--classes", "--courses", "--seed"}, {}, &problem);
    if (!a)
        return usage(problem);
    if (a->positional.size() != 1)
        return usage(QStringLiteral("demo 需要一个文件名。"));
    DemoOptions o;
    // A demo may have 0 students, but it needs at least one class and one course, up to MaxClasses
    // and MaxCourses.
    const auto students = wholeNumber(*a, "--students", o.students, 0, 1000000);
    const auto classes = wholeNumber(*a, "--classes", o.classes, 1, MaxClasses);
    const auto courses = wholeNumber(*a, "--courses", o.courses, 1, MaxCourses);
    // wholeNumber returns an int, so the seed is limited to the largest int and then widened to
    // quint32; the default seed goes through int the same way.
    const auto seed = wholeNumber(*a, "--seed", int(o.seed), 0, 2147483647);
    // All four are read before this check, so every bad option prints its own message before the
    // single exit with Usage.
    if (!students || !classes || !courses || !seed)
        return Usage;
    o.students = *students;
    o.classes = *classes;
    o.courses = *courses;
    o.seed = quint32(*seed);
    const QString path = a->positional.first();
    QElapsedTimer timer;
    timer.start();
    // makeDemoDatabase reports failure as non-empty text, which is printed as it is.
    const QString why = makeDemoDatabase(path, o);
    if (!why.isEmpty()) {
        err(why);
        return Failed;
    }
    out(QStringLiteral("已建成演示成绩数据库“%1”：%2 名学生，%3 个班，%4 门课程（%5），用时 %6。")
            .arg(path, QString::number(o.students), QString::number(o.classes), QString::number(o.courses),
                 demoCourseNames(o.courses).join(QStringLiteral("、")), seconds(timer.elapsed())));
    return Ok;
}

// ------------------------------------------------------------------ analyze

int analyze(const QStringList &args)
{
    QString problem;
    const auto a = parse(args, {"--password", "--effective", "--rows"}, {"--all-rows", "--no-bands"}, &problem);
    if (!a)
        return usage(problem);
    if (a->positional.size() != 1)
        return usage(QStringLiteral("analyze 需要一个成绩数据库文件名。"));
    if (a->values.contains("--rows") && a->flags.contains("--all-rows"))
        return usage(QStringLiteral("--rows 和 --all-rows 只能选一个。"));

    AnalysisOptions options;
    // --all-rows and --rows were made exclusive above, so options.rows is either all rows, the
    // parsed list or AnalysisOptions' default.
    if (a->flags.contains("--all-rows"))
        options.rows = StatOptions::all();
    if (a->values.contains("--rows")) {
        QString bad;
        // parseStatOptions fills options.rows and puts the entry it could not read into bad for
        // the message.
        if (!parseStatOptions(a->values.value("--rows"), options.rows, &bad))
            return usage(QStringLiteral("不认识的统计行“%1”。可选的有：%2").arg(bad, statOptionNames().join(QLatin1Char(','))));
    }
    if (a->values.contains("--effective")) {
        const QString n = a->values.value("--effective").trimmed();
        // The value is only checked for being numeric and is then handed on as text in
        // effectiveText.
        if (!isNumeric(n))
            return usage(QStringLiteral("--effective 后面应当是一个数字，而不是“%1”。").arg(n));
        options.effectiveText = n;
    }
    options.bands = !a->flags.contains("--no-bands");

    const QString path = a->positional.first();
    int code = Ok;
    QElapsedTimer all;
    all.start();
    auto db = openGradeDb(path, a->values.value("--password"), &code);
    if (!db)
        return code;

    QElapsedTimer step;
    step.start();
    // The preparation must run first: its classPresent tells generateStatistics which classes have
    // students, and a failure here stops before any statistics are written.
    const PrepareResult prepared = prepareAnalysis(*db);
    if (!prepared.ok) {
        err(prepared.error);
        return exitCodeOf(prepared.errorNumber);
    }
    // restart returns the preparation's time and starts counting again, so analyseMs covers only
    // generateStatistics.
    const qint64 prepareMs = step.restart();
    options.classPresent = prepared.classPresent;
    const AnalysisResult r = generateStatistics(*db, options);
    const qint64 analyseMs = step.elapsed();
    if (!r.ok) {
        err(r.error);
        return exitCodeOf(r.errorNumber);
    }
    // The database is closed before the summary is printed; only the results held in prepared and
    // r are used after this.
    db.reset();

    out(QStringLiteral("成绩分析准备：%1 名学生，%2 个空白成绩记为 0，重算了总分，用时 %3。")
            .arg(QString::number(prepared.students), QString::number(prepared.blanksFilled), seconds(prepareMs)));
    QStringList classes;
    for (int n : r.classes)
        classes << QString::number(n);
    QStringList subjects;
    for (const QString &c : r.courses)
        subjects << singleSubjectTableName(c);
    out(QStringLiteral("生成统计表：%1 张表，共写入 %2 行，用时 %3。")
            .arg(QString::number(r.tables.size()), QString::number(r.rowsWritten), seconds(analyseMs)));
    out(QStringLiteral("  级名次：%1 名学生，%2 个统计行，%3 个分数段人数行")
            .arg(QString::number(r.students), QString::number(r.statisticRows), QString::number(r.bandRows)));
    out(QStringLiteral("  各班成绩分析表（%1 张）：%2")
            .arg(QString::number(classes.size()),
                 classes.isEmpty() ? QStringLiteral("无") : classes.join(QStringLiteral("、"))));
    out(QStringLiteral("  单科成绩排名（%1 张）：%2")
            .arg(QString::number(subjects.size()), subjects.join(QStringLiteral("、"))));
    // The names listed are those of the rows that were asked for, whether by default, by --rows or
    // by --all-rows.
    const QStringList rows = options.rows.rowNames();
    out(QStringLiteral("  统计行：%1").arg(rows.isEmpty() ? QStringLiteral("无") : rows.join(QStringLiteral("、"))));
    out(QStringLiteral("  有效分取第 %1 名").arg(r.effectiveN));
    for (const QString &m : r.messages)
        out(QStringLiteral("提示：") + m);
    out(QStringLiteral("总用时 %1。").arg(seconds(all.elapsed())));
    return Ok;
}

// ------------------------------------------------------------------ export

int exportTables(const QStringList &args)
{
    QString problem;
    const auto a = parse(args, {"--password"}, {}, &problem);
    if (!a)
        return usage(problem);
    // At least three positional arguments are needed: the database, the workbook and one table or
    // more.
    if (a->positional.size() < 3)
        return usage(QStringLiteral("export 需要成绩数据库文件名、输出的 Excel 文件名和至少一个表名。"));
    const QString path = a->positional[0];
    const QString target = a->positional[1];
    const QStringList tables = a->positional.mid(2);
    // Never overwrite anything, least of all the grade database itself.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        err(QStringLiteral("输出文件“%1”已经存在，没有导出任何表，原有的文件保持不变。请换一个文件名或先删除原有文件。")
                .arg(target));
        return Failed;
    }
    // The extension is lowercased, so OUT.XLSX is accepted; the existence check comes first, so an
    // existing file with a wrong extension is reported as existing, with Failed (5).
    const QString suffix = QFileInfo(target).suffix().toLower();
    if (suffix != QLatin1String("xls") && suffix != QLatin1String("xlsx"))
        return usage(QStringLiteral("输出文件的扩展名应当是 .xls 或 .xlsx：%1").arg(target));

    int code = Ok;
    auto db = openGradeDb(path, a->values.value("--password"), &code);
    if (!db)
        return code;
    try {
        // Every table is checked before any is read, so a wrong name at the end of the list means
        // nothing is exported.
        for (const QString &t : tables)
            if (!db->tableExists(t)) {
                err(QStringLiteral("数据库中没有表“%1”，什么也没有导出。").arg(t));
                return Failed;
            }
        Workbook book;
        qint64 rowCount = 0;
        for (const QString &t : tables) {
            // Ordering by rowid keeps the rows in the order the table stores them, and quoteName
            // lets a table name contain any character.
            const QueryResult q = db->query(QStringLiteral("select * from %1 order by rowid").arg(quoteName(t)));
            Sheet &sheet = book.addSheet(t, q.columns);
            sheet.rows = q.rows;
            rowCount += q.rows.size();
        }
        // The size limits of the format chosen by the extension are checked before anything is
        // written, so an oversized workbook leaves no file behind.
        const QString tooBig = book.tooBigFor(Workbook::formatOf(target));
        if (!tooBig.isEmpty()) {
            err(tooBig);
            return Failed;
        }
        book.save(target);
        out(QStringLiteral("已导出 %1 个表（共 %2 行）到“%3”：%4")
                .arg(QString::number(tables.size()), QString::number(rowCount), target,
                     tables.join(QStringLiteral("、"))));
    } catch (const DbError &e) {
        err(QStringLiteral("导出没有完成：") + e.description());
        return exitCodeOf(e.number());
    } catch (const ExcelError &e) {
        err(QStringLiteral("导出没有完成：") + e.text());
        return Failed;
    }
    return Ok;
}

}  // namespace

// qorvane-cli positions (cli/positions.cpp).
int runPositions(const QStringList &args);

// qorvane-cli import (cli/import.cpp).
int runImport(const QStringList &args);

// qorvane-cli password (cli/password.cpp).
int runPassword(const QStringList &args);

// qorvane-cli print (cli/print.cpp).
int runPrint(const QStringList &args);

// qorvane-cli compare and chart (cli/compare.cpp).
int runCompare(const QStringList &args);
int runChart(const QStringList &args);

// qorvane-cli segments (cli/segments.cpp).
int runSegments(const QStringList &args);

// qorvane-cli trend (cli/trend.cpp).
int runTrend(const QStringList &args);

// qorvane-cli assign (cli/assign.cpp).
int runAssign(const QStringList &args);

// qorvane-cli exam and next (cli/exam.cpp).
int runExam(const QStringList &args);
int runNext(const QStringList &args);

// qorvane-cli progress and borderline (cli/progress.cpp, cli/borderline.cpp):
// each reads its own --help.
int runProgress(const QStringList &args);
int runBorderline(const QStringList &args);
QString progressHelpText();
QString borderlineHelpText();

namespace {
// The whole usage: the commands with files of their own go before --help.
QByteArray fullHelp()
{
    // The two texts from their own files are inserted just before the "  qorvane-cli --help"
    // paragraph; each already ends with a line break, and the added one makes a blank line so
    // commandHelp still sees separate paragraphs.
    QString t = QString::fromUtf8(helpText);
    t.insert(t.indexOf(QStringLiteral("  qorvane-cli --help")),
             progressHelpText() + QLatin1Char('\n') + borderlineHelpText() + QLatin1Char('\n'));
    return t.toUtf8();
}
}  // namespace

int main(int argc, char **argv)
{
    // Started as the reading child of an Access import: serve it and end.
    qv::serveIsolatedChild(argc, argv);
    // Printing paints with fonts, which needs the GUI part of Qt (drawn
    // off screen); every other command does without it.
    // Charts are drawn by the chart panel, a widget (off screen too).
    const bool printing = argc > 1 && qstrcmp(argv[1], "print") == 0;
    // student-reports also counts as charting because those reports hold bar charts drawn by the
    // chart panel; argv[3] is the document argument in "print FILE DOC OUT".
    const bool charting = argc > 1 && (qstrcmp(argv[1], "chart") == 0 ||
                                       (printing && argc > 3 && qstrcmp(argv[3], "student-reports") == 0));
    // The offscreen platform is set only when the user has not chosen one, and it must be set
    // before the application object is created.
    if ((printing || charting) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session (a terminal on a server, cron), Qt notes in English
    // that it has no runtime folder and makes one of its own; that is no
    // news for the user, whose every message here is Chinese.
    static const QtMessageHandler qtDefault = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            // Fatal and critical messages always pass; only lesser messages beginning with
            // "QStandardPaths: " are dropped.
            if (type != QtFatalMsg && type != QtCriticalMsg && message.startsWith(QLatin1String("QStandardPaths: ")))
                return;
            // qtDefault is static so the lambda, which captures nothing, can reach the handler
            // that was installed before it.
            qtDefault(type, context, message);
        });
    // QApplication is needed for the chart panel widget, QGuiApplication for painting with fonts,
    // and the plain core application serves the other commands.
    std::unique_ptr<QCoreApplication> app = charting   ? std::make_unique<QApplication>(argc, argv)
                                            : printing ? std::make_unique<QGuiApplication>(argc, argv)
                                                       : std::make_unique<QCoreApplication>(argc, argv);
    // mid(1) drops the program name, leaving the command and its arguments.
    QStringList args = app->arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h") ||
        args.first() == QLatin1String("help")) {
        // With no arguments at all the manual goes to standard error with Usage (1); an explicit
        // help request goes to standard output with Ok.
        std::fputs(fullHelp().constData(), args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? Usage : Ok;
    }
    const QString command = args.takeFirst();
    // progress and borderline are dispatched before the general --help check because their texts
    // are not in helpText, so commandHelp would not find them.
    if (command == QLatin1String("progress"))
        return runProgress(args);
    if (command == QLatin1String("borderline"))
        return runBorderline(args);
    // --help or -h anywhere after the command counts, as in "import a.xls --help".
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        // Only this command's part of the manual; the whole of it for a
        // command it does not know.
        const QString part = commandHelp(command);
        // A command the manual does not name still gets the whole manual and exit Ok here, not the
        // unknown-command message.
        std::fputs(part.isEmpty() ? fullHelp().constData() : part.toUtf8().constData(), stdout);
        return Ok;
    }
    if (command == QLatin1String("demo"))
        return demo(args);
    if (command == QLatin1String("analyze"))
        return analyze(args);
    if (command == QLatin1String("export"))
        return exportTables(args);
    if (command == QLatin1String("password"))
        return runPassword(args);
    if (command == QLatin1String("import"))
        return runImport(args);
    if (command == QLatin1String("positions"))
        return runPositions(args);
    if (command == QLatin1String("print"))
        return runPrint(args);
    if (command == QLatin1String("compare"))
        return runCompare(args);
    if (command == QLatin1String("chart"))
        return runChart(args);
    if (command == QLatin1String("exam"))
        return runExam(args);
    if (command == QLatin1String("next"))
        return runNext(args);
    if (command == QLatin1String("trend"))
        return runTrend(args);
    if (command == QLatin1String("segments"))
        return runSegments(args);
    if (command == QLatin1String("assign"))
        return runAssign(args);
    // Any command not matched above ends here with Usage (1) and the list of known commands.
    return usage(QStringLiteral("不认识的命令“%1”，可用的命令有 demo、analyze、export、import、positions、password、print、compare、chart、segments、trend、progress、borderline、exam、next、assign。").arg(command));
}
