// The score band settings frame of the analysis window (分数段分布设置):
// the bands of fsdinfo in a grid, and the commands that add, change, delete
// and restore them.
#include "analysis/frmcjfx.h"

#include "output/data_grid.h"
#include "output/export.h"
#include "output/grid_print.h"
#include "output/prompter.h"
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
const QString Unlock = QStringLiteral("当然，如果想要修改，就请把表下面的“锁定上表”的勾去掉，然后直接在表中修改。");

const QString BandWhere = QStringLiteral("%1=? and %2=?").arg(quoteName(QStringLiteral("区间")), quoteName(QStringLiteral("课程")));

// Text of a stored bound for the input boxes.
QString boundText(const QVariant &v)
{
    if (v.isNull())
        return {};
    return v.typeId() == QMetaType::Double ? numberText(v.toDouble()) : v.toString();
}
}  // namespace

void Frmcjfx::showBands(const QString &course)
{
    if (course.isEmpty() || course == QLatin1String("all"))
        TDBGrid2->setTable(tbl::fsdinfo, QStringLiteral("order by rowid"));
    else
        TDBGrid2->setTable(tbl::fsdinfo, QStringLiteral("where %1=? order by rowid").arg(quoteName(QStringLiteral("课程"))), {course});
    TDBGrid2->refresh();
}

void Frmcjfx::openBandFrame()
{
    // The frame takes the place of the statistics grid while it is open.
    Framefsdfb->show();
    TDBGrid3->hide();
    emphasiseBandLinks(true, true);
    bool exists = false;
    try {
        exists = db_ && db_->tableExists(tbl::fsdinfo);
    } catch (const DbError &) {
    }
    if (!exists) {
        prompter().warn(QStringLiteral("操作提示"),
                        QStringLiteral("您的数据库中并不存在“分数段分布设置表”。你可以通过“复位自动设置”功能帮你完成。"));
        try {
            if (db_)
                db_->exec(fsdinfoCreateSql());
        } catch (const DbError &) {
        }
    }
    showBands();
}

void Frmcjfx::closeBandFrame()
{
    Framefsdfb->hide();
    TDBGrid3->setVisible(!Check2bhy->isChecked());
    emphasiseBandLinks(false, false);
}

void Frmcjfx::bandCourseChosen()
{
    BandGridClicked = false;
    showBands(Combo3->currentText().trimmed());
}

void Frmcjfx::bandRowChanged(int row)
{
    if (!BandGridClicked || row < 0)
        return;
    SqlTableModel *m = TDBGrid2->model();
    Textqj->setText(m->rawValue(row, QStringLiteral("区间")).toString());
    Combo3->setEditText(m->rawValue(row, QStringLiteral("课程")).toString());
    Textmin->setText(boundText(m->rawValue(row, QStringLiteral("最小 >="))));
    Textmax->setText(boundText(m->rawValue(row, QStringLiteral("最大 <"))));
}

bool Frmcjfx::readBounds(const QString &verb, double &lo, double &hi)
{
    const QString loText = Textmin->text().trimmed();
    const QString hiText = Textmax->text().trimmed();
    // Both bounds must be numbers: a blank or wordy bound cannot be counted.
    const struct {
        const QString &text;
        QString name, side;
    } bounds[] = {{loText, QStringLiteral("最小值"), QStringLiteral("左边")},
                  {hiText, QStringLiteral("最大值"), QStringLiteral("右边")}};
    for (const auto &b : bounds) {
        if (isNumeric(b.text))
            continue;
        const QString what = b.text.isEmpty() ? QStringLiteral("分数段的%1还没有填写").arg(b.name)
                                              : QStringLiteral("分数段的%1“%2”不是一个数").arg(b.name, b.text);
        prompter().warn(Warning, what + QStringLiteral("，如何%1！？请在“分 =< 设定分数 <”%2的框中填入一个数。").arg(verb, b.side));
        return false;
    }
    lo = storeSingle(float(val(loText)));
    hi = storeSingle(float(val(hiText)));
    if (lo > hi) {
        prompter().warn(Warning, QStringLiteral("分数段的最小值（%1）大于最大值（%2），如何%3！？请重新填写。"
                                                "最小值等于最大值时，统计的是正好等于这个分数的人数。")
                                     .arg(numberText(lo), numberText(hi), verb));
        return false;
    }
    return true;
}

void Frmcjfx::bandAdd()
{
    const QString b = Textqj->text().trimmed();
    const QString c = Combo3->currentText().trimmed();
    const QString how = QStringLiteral("或为它编个没有重复的区间号，再行添加。");
    if (b.isEmpty()) {
        prompter().warn(Warning, QStringLiteral("区间号为空，如何添加！？") + Unlock + how);
        BandGridClicked = false;
        return;
    }
    if (c == QLatin1String("all") || c.isEmpty()) {
        prompter().warn(Warning, QStringLiteral("课程选择错误，如何添加！？") + Unlock + how);
        BandGridClicked = false;
        return;
    }
    // A band number outside 0..30 or not a whole number cannot be counted.
    const double n = val(b);
    if (!isNumeric(b) || n != double(qint64(n)) || n < 0 || n > 30) {
        prompter().warn(Warning, QStringLiteral("分数段区间“%1”不对，如何添加！？区间号只能是0到30之间的整数。").arg(b));
        BandGridClicked = false;
        return;
    }
    double lo = 0, hi = 0;
    if (!readBounds(QStringLiteral("添加"), lo, hi)) {
        BandGridClicked = false;
        return;
    }
    if (!prompter().ask(Ask, QStringLiteral("您即将要添加的是：分数段设置表中，区间为") + b + c + QStringLiteral("的数据记录！"))) {
        BandGridClicked = false;
        return;
    }
    try {
        if (!db_->tableExists(tbl::fsdinfo))
            db_->exec(fsdinfoCreateSql());
        if (db_->scalar(QStringLiteral("select 1 from fsdinfo where ") + BandWhere, {b, c}).has_value()) {
            prompter().warn(Warning, QStringLiteral("这个数据设置已经存在，如何添加！？当然，如果是要修改这个，就请你按“修改”键吧。 \n"
                                                    "或者把表下面的“锁定上表”的勾去掉，然后直接在表中改。"));
            TDBGrid2->refresh();
            BandGridClicked = false;
            return;
        }
        db_->exec(QStringLiteral("insert into fsdinfo values(?,?,?,?)"), {b, c, lo, hi});
        prompter().warn(Hint, QStringLiteral("区间为") + b + c + QStringLiteral("的数据成功添加！"));
    } catch (const DbError &e) {
        prompter().warn(QStringLiteral("操作提示"), e.text());
    }
    TDBGrid2->refresh();
    BandGridClicked = false;
}

void Frmcjfx::bandModify()
{
    const QString b = Textqj->text().trimmed();
    const QString c = Combo3->currentText().trimmed();
    if (b.isEmpty()) {
        prompter().warn(Warning, QStringLiteral("区间号为空，如何修改！？") + Unlock);
        BandGridClicked = false;
        return;
    }
    if (c == QLatin1String("all") || c.isEmpty()) {
        prompter().warn(Warning, QStringLiteral("课程选择错误，如何修改！？") + Unlock);
        BandGridClicked = false;
        return;
    }
    double lo = 0, hi = 0;
    if (!readBounds(QStringLiteral("修改"), lo, hi)) {
        BandGridClicked = false;
        return;
    }
    if (!prompter().ask(Ask, QStringLiteral("您即将要修改的是：分数段设置表中，区间为") + b + c + QStringLiteral("的数据记录！"))) {
        BandGridClicked = false;
        return;
    }
    try {
        const std::optional<QVariant> row =
            db_->scalar(QStringLiteral("select rowid from fsdinfo where ") + BandWhere + QStringLiteral(" order by rowid"), {b, c});
        if (!row) {
            prompter().notice(Hint, QStringLiteral("这个数据不存在，如何修改！？ \n也可把表下面的“锁定上表”的勾去掉，然后直接在表中改。"));
        } else {
            db_->exec(QStringLiteral("update fsdinfo set %1=?, %2=?, %3=?, %4=? where rowid=?")
                          .arg(quoteName(QStringLiteral("区间")), quoteName(QStringLiteral("课程")),
                               quoteName(QStringLiteral("最小 >=")), quoteName(QStringLiteral("最大 <"))),
                      {b, c, lo, hi, *row});
            prompter().notice(Hint, QStringLiteral("区间为") + b + c + QStringLiteral("的数据成功修改！"));
        }
    } catch (const DbError &e) {
        prompter().warn(QStringLiteral("操作提示"), e.text());
    }
    TDBGrid2->refresh();
    BandGridClicked = false;
}

void Frmcjfx::bandDelete()
{
    const QString b = Textqj->text().trimmed();
    const QString c = Combo3->currentText().trimmed();
    if (b.isEmpty()) {
        prompter().warn(Warning, QStringLiteral("区间号为空，如何删除！？") + Unlock);
        BandGridClicked = false;
        return;
    }
    if (c == QLatin1String("all") || c.isEmpty()) {
        prompter().warn(Warning, QStringLiteral("课程选择错误，如何删除！？") + Unlock);
        BandGridClicked = false;
        return;
    }
    if (!prompter().ask(Ask, QStringLiteral("您即将要删除的是：分数段设置表中，区间为") + b + c + QStringLiteral("的数据记录！"))) {
        BandGridClicked = false;
        return;
    }
    try {
        db_->exec(QStringLiteral("delete from fsdinfo where ") + BandWhere, {b, c});
    } catch (const DbError &) {
    }
    prompter().notice(Hint, QStringLiteral("区间为") + b + c + QStringLiteral("的数据成功删除！"));
    showBands();
    BandGridClicked = false;
}

void Frmcjfx::bandClearAll()
{
    try {
        if (db_)
            db_->exec(QStringLiteral("delete from fsdinfo"));
    } catch (const DbError &) {
    }
    showBands();
    BandGridClicked = false;
}

void Frmcjfx::bandReset()
{
    TDBGrid2->release();
    try {
        if (db_)
            resetBands(*db_);
    } catch (const DbError &e) {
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
    printGrid(TDBGrid2, gridprint::bandSettings());
    BandGridClicked = false;
}

}  // namespace qv
