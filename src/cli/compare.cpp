// qorvane-cli compare and chart: the class comparison tables 各班情况对比 and
// 各班情况对比2, and the class comparison chart of one item saved as a PNG
// file, drawn by the same chart panel as the chart window.
#include "cli/cli_common.h"

#include "comparison/class_compare.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/schema.h"
#include "ui/chart_panel.h"

#include <QFileInfo>
#include <QStringList>

namespace {

using namespace qv;
using namespace qv::cli;

// The school and grade names as the school record keeps them.
std::pair<QString, QString> schoolAndGrade(Database &db)
{
    // A missing school record or any DbError while reading it gives an empty pair, so the chart
    // title is built from empty names instead of the chart failing.
    try {
        if (const auto r = readSchoolRecord(db))
            return {r->school, r->grade};
    } catch (const DbError &) {
    }
    return {};
}

}  // namespace

// qorvane-cli compare FILE [--teachers] [--password P]
int runCompare(const QStringList &args)
{
    QString problem;
    // --teachers is a flag and takes no value; --password is the only option that does.
    const auto a = parse(args, {"--password"}, {"--teachers"}, &problem);
    if (!a)
        return usage(problem);
    if (a->positional.size() != 1)
        return usage(QStringLiteral("compare 需要一个成绩数据库文件名。"));
    int code = Ok;
    auto db = openGradeDb(a->positional[0], a->values.value("--password"), &code);
    if (!db)
        return code;
    compare::BuildOptions options;
    options.teacherRows = a->flags.contains("--teachers");
    compare::BuildResult r;
    try {
        r = compare::buildClassComparison(*db, options);
    } catch (const DbError &e) {
        err(QStringLiteral("各班对比表没有生成：") + e.text());
        return exitCodeOf(e.number());
    }
    // The engine's message loses its line breaks so it prints as a single line, followed by the
    // hint to run analyze; the exit is Failed (5).
    if (r.noGradeTable) {
        err(compare::noGradeTableText().replace(QLatin1Char('\n'), QString()) +
            QStringLiteral("请先“生成统计表”（qorvane-cli analyze）。"));
        return Failed;
    }
    // Missing teacher information is only a warning: the comparison tables were still built and
    // the command still exits Ok.
    if (r.noTeacherTable)
        err(QStringLiteral("没有任课教师情况表（teacher），对比表中没有加上任课教师姓名。"));
    for (int c : r.withoutTeacher)
        err(compare::noTeacherRowText(c));
    QStringList classes;
    for (int c : r.classes)
        classes << QString::number(c);
    out(QStringLiteral("已生成 各班情况对比（%1 行）和 各班情况对比2（%2 行）；班级：%3。")
            .arg(r.byClassRows)
            .arg(r.byItemRows)
            .arg(classes.isEmpty() ? QStringLiteral("无") : classes.join(QStringLiteral("、"))));
    return Ok;
}

// qorvane-cli chart FILE OUT.png --item NAME [--course NAME] [--password P]
int runChart(const QStringList &args)
{
    QString problem;
    const auto a = parse(args, {"--password", "--item", "--course", "--size"}, {}, &problem);
    if (!a)
        return usage(problem);
    if (a->positional.size() != 2)
        return usage(QStringLiteral("chart 需要成绩数据库文件名和输出的 PNG 文件名。"));
    if (!a->values.contains("--item") || a->values.value("--item").trimmed().isEmpty())
        return usage(QStringLiteral("请用 --item 指定要画的项目（如 科人平分）。"));
    const QString item = a->values.value("--item").trimmed();
    // Without --course the chart is drawn for 总分; the value is trimmed, so " 数学 " is taken as 数学.
    const QString course = a->values.value("--course", QStringLiteral("总分")).trimmed();
    QSize size = ChartPanel::defaultImageSize();
    if (a->values.contains("--size")) {
        const QStringList wh = a->values.value("--size").split(QLatin1Char('x'));
        bool okW = false, okH = false;
        // "1000x640" splits into two numbers. "1000" alone has one part, so okH stays false and it
        // is refused, and only a lowercase x separates them, so "1000X640" fails too. Both sides
        // must lie within 200x150 to 4000x4000.
        const int w = wh.value(0).toInt(&okW), h = wh.size() == 2 ? wh[1].toInt(&okH) : 0;
        if (!okW || !okH || w < 200 || h < 150 || w > 4000 || h > 4000)
            return usage(QStringLiteral("--size 应当是“宽x高”（像素，200x150 至 4000x4000），而不是“%1”。")
                             .arg(a->values.value("--size")));
        size = QSize(w, h);
    }
    const QString target = a->positional[1];
    // The extension is lowercased before the comparison, so OUT.PNG is accepted.
    if (QFileInfo(target).suffix().toLower() != QLatin1String("png"))
        return usage(QStringLiteral("输出文件的扩展名应当是 .png：%1").arg(target));
    // Checked before the database is opened, so nothing is read when the target is taken; a
    // dangling symbolic link counts as taken even though exists() reports it missing.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        err(QStringLiteral("输出文件“%1”已经存在，什么也没有画，原有的文件保持不变。请换一个文件名或先删除原有文件。").arg(target));
        return Failed;
    }

    int code = Ok;
    auto db = openGradeDb(a->positional[0], a->values.value("--password"), &code);
    if (!db)
        return code;
    ChartData data;
    try {
        // The table's presence is checked first so that the message can point to the compare
        // command instead of failing inside chartItems.
        if (!db->tableExists(compare::ByClass)) {
            err(QStringLiteral("各班情况对比一览表不存在，请先生成各班对比表（qorvane-cli compare）。"));
            return Failed;
        }
        const QStringList items = compare::chartItems(*db);
        // The valid items, and below the valid courses, are read from the table itself, so the
        // refusal lists exactly what can be drawn.
        if (!items.contains(item)) {
            err(QStringLiteral("各班情况对比表中没有项目“%1”。可以画的项目有：%2。")
                    .arg(item, items.isEmpty() ? QStringLiteral("无") : items.join(QStringLiteral("、"))));
            return Failed;
        }
        const QStringList courses = compare::chartCourses(*db);
        if (!courses.contains(course)) {
            err(QStringLiteral("各班情况对比表中没有课程“%1”。可以选的有：%2。").arg(course, courses.join(QStringLiteral("、"))));
            return Failed;
        }
        const auto [school, grade] = schoolAndGrade(*db);
        data = compare::classChart(*db, item, course, compare::chartTitle(school, grade, course, item));
    } catch (const DbError &e) {
        err(QStringLiteral("没有能读出各班情况对比表：") + e.text());
        return exitCodeOf(e.number());
    }
    // The database is closed before drawing, so it is not held open while the PNG is painted and
    // written.
    db.reset();
    ChartPanel panel;
    panel.setData(data);
    // Existence is checked again just before saving, because a file may have appeared since the
    // first check; a failed savePng gives the same message and Failed (5).
    if (QFileInfo::exists(target) || !panel.savePng(target, size)) {
        err(QStringLiteral("无法写出 PNG 文件“%1”：请确认文件夹存在并且可以写入，且没有同名的文件。").arg(target));
        return Failed;
    }
    // The number of bars reported is the number of rows in the chart data.
    out(QStringLiteral("已保存“%1 %2”的对比图（%3 根柱）：%4").arg(course, item, QString::number(data.rowCount()), target));
    return Ok;
}
