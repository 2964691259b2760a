/*
 * Runs the one-key Excel export commands. Each command asks for a path, passes a list of sheets to
 * exportSheets and reports the outcome through the prompter. The busy banner is created only when
 * exportSheets calls the supplied callback, and stays until the command returns. The
 * analysis-window command passes no stop question and adds a hint when a table is missing. The two
 * menu commands pass askStop and report through tellCount.
 */
#include "ui/one_key_commands.h"

#include "analysis/analysis_engine.h"
#include "analysis/one_key_export.h"
#include "state/database.h"
#include "state/global_state.h"
#include "ui/export.h"
#include "ui/prompter.h"
#include "ui/window_behaviours.h"

#include <optional>

namespace qv {


namespace {
const QString Tip = QStringLiteral("操作提示");

// Returns true when the user chooses to stop at this sheet.
bool askStop(const OneKeySheet &sheet) { return prompter().ask(stopQuestionTitle(), stopQuestionText(sheet)); }

// The end of the menu commands: the failure, or how many tables went out.
void tellCount(const OneKeyOutcome &out, const QString &what, const QString &path)
{
    // A run the user stopped ends without any message.
    if (out.stopped)
        return;
    if (out.failed()) {
        prompter().warn(Tip, out.errorMessage());
        return;
    }
    // Every table missing and passed over: no file was written, so no path to show.
    if (out.count == 0) {
        prompter().info(Tip, what + QStringLiteral("中，没有导出任何表，没有生成EXCEL文件。"));
        return;
    }
    prompter().notice(QStringLiteral("导出成功"), what + QStringLiteral("中，共有") + QString::number(out.count) +
                                                     QStringLiteral("个表已经成功导出为一个EXCEL文件！它的路径是：") + path);
}
}  // namespace

void oneKeyExportAnalysis(Database &db, BusyBanner *banner)
{
    const std::optional<QString> path = askExportPath();
    if (!path)
        return;
    std::optional<BusyScope> busy;
    // The empty `{}` in place of a stop question means no question is asked about a missing sheet
    // here.
    const OneKeyOutcome out = exportSheets(db, *path, analysisSheets(gs().ClassPresent), {}, [&] { busy.emplace(banner); });
    // The success text only when every table went into the file.
    if (!out.failed()) {
        prompter().notice(QStringLiteral("导出成功"),
                          QStringLiteral("全年级和各班成绩分析表，已经全部成功导出为一个EXCEL文件！它的路径是：") + *path);
        return;
    }
    prompter().warn(Tip, out.errorMessage());
    // A missing table also gets a hint about generating the tables and refreshing the classes.
    if (out.errorNumber == dberr::TableMissing)
        prompter().notice(Tip, QStringLiteral("分析表不存在或所选班级不存在。请确定：1、已经先点击过左边的“生成统计表”；\n"
                                              "2、是否班级录入错误，如果是，可使用主界面中的“刷新班级”功能自动纠正！"));
}

void oneKeyExportAllAnalysis(Database &db, BusyBanner *banner)
{
    const std::optional<QString> path = askExportPath();
    if (!path)
        return;
    auto &g = gs();
    // The first sheet of this list is the whole-grade sheet; the class sheets are added below.
    QList<OneKeySheet> sheets = analysisSheets({});  // 全年级 alone
    bool gradeTable = false;
    try {
        // A failed lookup counts as a missing table.
        gradeTable = db.tableExists(analysis::GradeRankTable);
    } catch (const DbError &) {
    }
    if (!gradeTable) {
        // If the whole-grade table is missing, the user is asked: stopping ends the command, and
        // continuing drops the whole-grade sheet.
        if (askStop(sheets.first()))
            return;
        sheets.clear();
    }
    // Every class of xscj joins the flags already set; none is cleared.
    try {
        const auto present = classesPresent(db);
        // present is indexed by class number, from 1 to MaxClasses.
        for (int n = 1; n <= MaxClasses; ++n)
            if (present[n])
                g.ClassPresent[n] = true;
    } catch (const DbError &) {
    }
    // mid(1) skips the whole-grade sheet of the full list, which is already in `sheets` or was
    // dropped above.
    sheets += analysisSheets(g.ClassPresent).mid(1);
    std::optional<BusyScope> busy;
    const OneKeyOutcome out = exportSheets(db, *path, sheets, askStop, [&] { busy.emplace(banner); });
    tellCount(out, QStringLiteral("全年级和各班成绩分析表"), *path);
}

void oneKeyExportAllComparison(Database &db, BusyBanner *banner)
{
    const std::optional<QString> path = askExportPath();
    if (!path)
        return;
    std::optional<BusyScope> busy;
    const OneKeyOutcome out = exportSheets(db, *path, comparisonSheets(), askStop, [&] { busy.emplace(banner); });
    tellCount(out, QStringLiteral("各班成绩分析对比和名次段分布对比表"), *path);
}

}  // namespace qv
