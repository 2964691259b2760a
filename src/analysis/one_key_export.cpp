#include "analysis/one_key_export.h"

#include "analysis/analysis_engine.h"
#include "state/global_state.h"
#include "output/excel_workbook.h"
#include "output/export.h"
#include "output/prompter.h"
#include "output/window_behaviours.h"
#include "state/database.h"


namespace qv {

namespace {
const QString NeverAnalysed = QStringLiteral("你是不是从没在“成绩分析”页面进行过有效的分析呀？！");
const QString NeverCompared = QStringLiteral("你是不是从没在“各班情况对比分析”页面进行过有效的分析呀？！");
}  // namespace

QList<OneKeySheet> analysisSheets(const std::array<bool, MaxClasses + 1> &classPresent)
{
    QList<OneKeySheet> out;
    out.append({analysis::GradeRankTable, QStringLiteral("全年级"), QStringLiteral("数据库中没有“全年级的成绩分析表”，"),
                NeverAnalysed});
    for (int n = 1; n <= MaxClasses; ++n) {
        if (!classPresent[n])
            continue;
        const QString num = QString::number(n);
        out.append({classTableName(n), num + QStringLiteral("班"),
                    QStringLiteral("数据库中没有“") + num + QStringLiteral("班的成绩分析表”，"), NeverAnalysed});
    }
    return out;
}

QList<OneKeySheet> comparisonSheets()
{
    return {
        {QStringLiteral("各班情况对比"), QStringLiteral("各班情况对比"), QStringLiteral("数据库中没有“各班情况对比分析表”，"),
         NeverCompared},
        {QStringLiteral("各班情况对比2"), QStringLiteral("各班情况对比2"),
         QStringLiteral("数据库中没有“各班情况对比分析表2”，"), NeverCompared},
        {QStringLiteral("tempmcddb"), QStringLiteral("名次段分布对比"),
         QStringLiteral("数据库中没有“各班名次段分布对比分析表”，"),
         QStringLiteral("你是不是从没在“名次段分布对比”页面进行过有效的分析呀？！")},
    };
}

QString stopQuestionTitle() { return QStringLiteral("操作提示:导出一个表失败"); }

QString stopQuestionText(const OneKeySheet &sheet)
{
    return sheet.missingLine1 + QLatin1Char('\n') + sheet.missingLine2 + QLatin1Char('\n') +
           QStringLiteral("强烈建议你停止批量导出！按“是”去停止，按“否”将继续导下一张表。");
}

OneKeyOutcome exportSheets(Database &db, const QString &path, const QList<OneKeySheet> &sheets,
                           const MissingTableQuestion &onMissing, BusyBanner *banner)
{
    OneKeyOutcome out;
    // The questions come first, so that the long work runs in one go.
    QList<OneKeySheet> chosen;
    for (const OneKeySheet &s : sheets) {
        if (onMissing) {
            bool exists = false;
            try {
                exists = db.tableExists(s.table);
            } catch (const DbError &) {
            }
            if (!exists) {
                if (onMissing(s)) {
                    out.stopped = true;
                    break;
                }
                continue;
            }
        }
        chosen << s;
    }
    if (chosen.isEmpty())
        return out;
    BusyScope busy(banner);
    Workbook book;
    for (const OneKeySheet &s : chosen) {
        try {
            Sheet read = readSheet(&db, ExportSource::table(s.table), s.sheet);
            book.addSheet(read.name, read.columns).rows = std::move(read.rows);
        } catch (const DbError &e) {
            out.errorNumber = e.number();
            out.errorText = e.description();
        }
    }
    if (book.sheetCount() == 0)
        return out;
    try {
        book.save(path);
        out.count = book.sheetCount();
        for (const Sheet &sheet : book.sheets())
            out.sheetsWritten << sheet.name;
    } catch (const ExcelError &e) {
        out.errorNumber = 0;
        out.errorText = e.text();
    }
    return out;
}

QString OneKeyOutcome::errorMessage() const
{
    if (errorNumber == 0)
        return errorText;
    return QString::number(errorNumber) + QLatin1Char(':') + errorText;
}

// ------------------------------------------------------------------ commands

namespace {
const QString Tip = QStringLiteral("操作提示");

bool askStop(const OneKeySheet &sheet) { return prompter().ask(stopQuestionTitle(), stopQuestionText(sheet)); }

// The end of the menu commands: the failure, or how many tables went out.
void tellCount(const OneKeyOutcome &out, const QString &what, const QString &path)
{
    if (out.stopped)
        return;
    if (out.failed()) {
        prompter().warn(Tip, out.errorMessage());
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
    const OneKeyOutcome out = exportSheets(db, *path, analysisSheets(gs().ClassPresent), {}, banner);
    // The success text only when every table went into the file.
    if (!out.failed()) {
        prompter().notice(QStringLiteral("导出成功"),
                          QStringLiteral("全年级和各班成绩分析表，已经全部成功导出为一个EXCEL文件！它的路径是：") + *path);
        return;
    }
    prompter().warn(Tip, out.errorMessage());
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
    QList<OneKeySheet> sheets = analysisSheets({});  // 全年级 alone
    bool gradeTable = false;
    try {
        gradeTable = db.tableExists(analysis::GradeRankTable);
    } catch (const DbError &) {
    }
    if (!gradeTable) {
        if (askStop(sheets.first()))
            return;
        sheets.clear();
    }
    // Every class of xscj joins the flags already set; none is cleared.
    try {
        const auto present = classesPresent(db);
        for (int n = 1; n <= MaxClasses; ++n)
            if (present[n])
                g.ClassPresent[n] = true;
    } catch (const DbError &) {
    }
    sheets += analysisSheets(g.ClassPresent).mid(1);
    const OneKeyOutcome out = exportSheets(db, *path, sheets, askStop, banner);
    tellCount(out, QStringLiteral("全年级和各班成绩分析表"), *path);
}

void oneKeyExportAllComparison(Database &db, BusyBanner *banner)
{
    const std::optional<QString> path = askExportPath();
    if (!path)
        return;
    const OneKeyOutcome out = exportSheets(db, *path, comparisonSheets(), askStop, banner);
    tellCount(out, QStringLiteral("各班成绩分析对比和名次段分布对比表"), *path);
}

}  // namespace qv
