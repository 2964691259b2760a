// The score band settings frame of the analysis window (分数段分布设置):
// the bands of fsdinfo in a grid, and the commands that add, change, delete
// and restore them.
#include "analysis/frmcjfx.h"

#include "analysis/band_settings.h"
#include "ui/data_grid.h"
#include "ui/export.h"
#include "ui/grid_print.h"
#include "ui/prompter.h"
#include "state/database.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace qv {

namespace {
const QString Warning = QStringLiteral("警告");
const QString Hint = QStringLiteral("提示");
const QString Ask = QStringLiteral("操作询问");
// Appended to the blank-band and blank-course warnings for every verb; adding also gets the extra
// hint about picking an unused band number.
const QString Unlock = QStringLiteral("当然，如果想要修改，就请把表下面的“锁定上表”的勾去掉，然后直接在表中修改。");

// Text of a stored bound for the input boxes.
QString boundText(const QVariant &v)
{
    // A null bound gives an empty box. A double goes through numberText, so a stored bound appears
    // the way the program formats numbers elsewhere. Any other type shows as its plain string.
    if (v.isNull())
        return {};
    return v.typeId() == QMetaType::Double ? numberText(v.toDouble()) : v.toString();
}
}  // namespace

void Frmcjfx::showBands(const QString &course)
{
    // showBands() with no argument passes an empty course to bandsQuery. Delete, clear-all and
    // reset call it that way, so they reload the grid rather than just refreshing its current
    // query.
    TDBGrid2->setTable(bandsQuery(course));
    TDBGrid2->refresh();
}

void Frmcjfx::openBandFrame()
{
    // The frame takes the place of the statistics grid while it is open (the
    // grid goes first, so that the window never holds both and grows).
    TDBGrid3->hide();
    Framefsdfb->show();
    emphasiseBandLinks(true, true);
    // ensureBandTable reports whether the table was already there. If there is no database, or a
    // DbError is thrown, this stays false, so the user is pointed to 复位自动设置. The grid is loaded
    // either way.
    bool existed = false;
    try {
        existed = db_ && ensureBandTable(*db_);
    } catch (const DbError &) {
    }
    if (!existed)
        prompter().warn(QStringLiteral("操作提示"),
                        QStringLiteral("您的数据库中并不存在“分数段分布设置表”。你可以通过“复位自动设置”功能帮你完成。"));
    showBands();
}

void Frmcjfx::closeBandFrame()
{
    Framefsdfb->hide();
    // The statistics grid comes back only when 两表合一 is unticked, because the combined view keeps
    // it hidden.
    TDBGrid3->setVisible(!Check2bhy->isChecked());
    emphasiseBandLinks(false, false);
}

void Frmcjfx::bandCourseChosen()
{
    // Cleared before reloading, so any row change while the grid loads is ignored by
    // bandRowChanged. The course just chosen in Combo3 is then not overwritten by a row's values.
    BandGridClicked = false;
    showBands(Combo3->currentText().trimmed());
}

void Frmcjfx::bandRowChanged(int row)
{
    // Rows are copied into the inputs only after the user has clicked the band grid. Every band
    // command clears the flag again, so each copy needs a fresh click. A negative row means there
    // is no current row.
    if (!BandGridClicked || row < 0)
        return;
    SqlTableModel *m = TDBGrid2->model();
    Textqj->setText(m->rawValue(row, QStringLiteral("区间")).toString());
    Combo3->setEditText(m->rawValue(row, QStringLiteral("课程")).toString());
    Textmin->setText(boundText(m->rawValue(row, QStringLiteral("最小 >="))));
    Textmax->setText(boundText(m->rawValue(row, QStringLiteral("最大 <"))));
}

bool Frmcjfx::bandIsSound(const CheckedBand &band, const QString &verb)
{
    const QString how = QStringLiteral("或为它编个没有重复的区间号，再行添加。");
    const bool adding = verb == QStringLiteral("添加");
    // A bound that is blank or not a number: which one, and where to type it.
    auto bound = [&](bool low, bool missing) {
        const QString name = low ? QStringLiteral("最小值") : QStringLiteral("最大值");
        const QString text = (low ? Textmin : Textmax)->text().trimmed();
        const QString what = missing ? QStringLiteral("分数段的%1还没有填写").arg(name)
                                     : QStringLiteral("分数段的%1“%2”不是一个数").arg(name, text);
        return what + QStringLiteral("，如何%1！？请在“分 =< 设定分数 <”%2的框中填入一个数。")
                          .arg(verb, low ? QStringLiteral("左边") : QStringLiteral("右边"));
    };
    QString text;
    // Each failing check builds one warning and returns false. The callers then clear
    // BandGridClicked and stop before asking for confirmation or touching the database.
    switch (band.check) {
    case BandCheck::Ok:
        return true;
    case BandCheck::NoBand:
        text = QStringLiteral("区间号为空，如何%1！？").arg(verb) + Unlock + (adding ? how : QString());
        break;
    case BandCheck::NoCourse:
        text = QStringLiteral("课程选择错误，如何%1！？").arg(verb) + Unlock + (adding ? how : QString());
        break;
    case BandCheck::BadBandNumber:
        text = QStringLiteral("分数段区间“%1”不对，如何添加！？区间号只能是0到30之间的整数。").arg(band.band);
        break;
    case BandCheck::LowMissing:
    case BandCheck::LowNotNumber:
        text = bound(true, band.check == BandCheck::LowMissing);
        break;
    case BandCheck::HighMissing:
    case BandCheck::HighNotNumber:
        text = bound(false, band.check == BandCheck::HighMissing);
        break;
    case BandCheck::LowAboveHigh:
        text = QStringLiteral("分数段的最小值（%1）大于最大值（%2），如何%3！？请重新填写。"
                              "最小值等于最大值时，统计的是正好等于这个分数的人数。")
                   .arg(numberText(band.low), numberText(band.high), verb);
        break;
    }
    prompter().warn(Warning, text);
    return false;
}

CheckedBand Frmcjfx::typedBand(BandUse use) const
{
    // The raw box texts go to checkBand untrimmed. It judges them for the given use, add, modify
    // or delete, and returns the parsed band along with the check result.
    return checkBand({Textqj->text(), Combo3->currentText(), Textmin->text(), Textmax->text()}, use);
}

void Frmcjfx::bandAdd()
{
    const CheckedBand band = typedBand(BandUse::Add);
    if (!bandIsSound(band, QStringLiteral("添加"))) {
        BandGridClicked = false;
        return;
    }
    // The band number and course are joined without a separator, so band "3" with course "语文"
    // reads "3语文" in the prompts.
    const QString which = band.band + band.course;
    if (!prompter().ask(Ask, QStringLiteral("您即将要添加的是：分数段设置表中，区间为") + which + QStringLiteral("的数据记录！"))) {
        BandGridClicked = false;
        return;
    }
    try {
        // If the row already exists, the grid is refreshed and the method returns before the
        // success message. Without a database nothing is written and no message appears, though
        // the grid still refreshes below.
        if (db_ && addBand(*db_, band) == BandWrite::AlreadyThere) {
            prompter().warn(Warning, QStringLiteral("这个数据设置已经存在，如何添加！？当然，如果是要修改这个，就请你按“修改”键吧。 \n"
                                                    "或者把表下面的“锁定上表”的勾去掉，然后直接在表中改。"));
            TDBGrid2->refresh();
            BandGridClicked = false;
            return;
        }
        if (db_)
            prompter().warn(Hint, QStringLiteral("区间为") + which + QStringLiteral("的数据成功添加！"));
    } catch (const DbError &e) {
        prompter().warn(QStringLiteral("操作提示"), e.text());
    }
    TDBGrid2->refresh();
    BandGridClicked = false;
}

void Frmcjfx::bandModify()
{
    const CheckedBand band = typedBand(BandUse::Modify);
    if (!bandIsSound(band, QStringLiteral("修改"))) {
        BandGridClicked = false;
        return;
    }
    const QString which = band.band + band.course;
    if (!prompter().ask(Ask, QStringLiteral("您即将要修改的是：分数段设置表中，区间为") + which + QStringLiteral("的数据记录！"))) {
        BandGridClicked = false;
        return;
    }
    try {
        if (db_) {
            // A missing row and a successful change both use notice rather than warn. Only a
            // database error raises a warning here.
            if (modifyBand(*db_, band) == BandWrite::NotThere)
                prompter().notice(Hint, QStringLiteral("这个数据不存在，如何修改！？ \n也可把表下面的“锁定上表”的勾去掉，然后直接在表中改。"));
            else
                prompter().notice(Hint, QStringLiteral("区间为") + which + QStringLiteral("的数据成功修改！"));
        }
    } catch (const DbError &e) {
        prompter().warn(QStringLiteral("操作提示"), e.text());
    }
    TDBGrid2->refresh();
    BandGridClicked = false;
}

void Frmcjfx::bandDelete()
{
    const CheckedBand band = typedBand(BandUse::Delete);
    if (!bandIsSound(band, QStringLiteral("删除"))) {
        BandGridClicked = false;
        return;
    }
    const QString which = band.band + band.course;
    if (!prompter().ask(Ask, QStringLiteral("您即将要删除的是：分数段设置表中，区间为") + which + QStringLiteral("的数据记录！"))) {
        BandGridClicked = false;
        return;
    }
    try {
        if (db_)
            deleteBand(*db_, band.band, band.course);
    } catch (const DbError &) {
    }
    // Shown after the delete attempt, since a DbError from deleteBand is caught and produces no
    // message of its own.
    prompter().notice(Hint, QStringLiteral("区间为") + which + QStringLiteral("的数据成功删除！"));
    showBands();
    BandGridClicked = false;
}

void Frmcjfx::bandClearAll()
{
    try {
        if (db_)
            clearBands(*db_);
    } catch (const DbError &) {
    }
    showBands();
    BandGridClicked = false;
}

void Frmcjfx::bandReset()
{
    // Per the header's note on releaseGrids, drops the band grid's hold on the database before
    // restoreDefaultBands rewrites the band table.
    TDBGrid2->release();
    try {
        if (db_)
            restoreDefaultBands(*db_);
    } catch (const DbError &e) {
        // On failure the grid is reloaded and the method returns early, so the reset-success
        // message is never shown.
        prompter().warn(QStringLiteral("操作提示"), e.text());
        showBands();
        BandGridClicked = false;
        return;
    }
    showBands();
    prompter().warn(Warning, QStringLiteral("复位成功，分数段统计区间的数据已回复到软件的默认设置！\n"
                                            "再要修改，也可把表下面的“锁定上表”的勾去掉，然后直接在表中修改。如果不知如何修改，那就别改了，枉费了我的一番苦心。 ^O^"));
    BandGridClicked = false;
}

void Frmcjfx::bandExport()
{
    // What the band grid shows, course filter included.
    exportToExcel(db_.get(), ExportSource::fromGrid(TDBGrid2), exporttexts::mainWindow(), QStringLiteral("sheet1"), Framezt);
    BandGridClicked = false;
}

void Frmcjfx::bandPrint()
{
    // Prints the grid with the band-settings print layout, then clears the flag like every other
    // band command, so the next row copy again needs a click.
    printGrid(TDBGrid2, gridprint::bandSettings());
    BandGridClicked = false;
}

}  // namespace qv
