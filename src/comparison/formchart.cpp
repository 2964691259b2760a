/*
 * Shows one statistic for one course as a bar chart over the grade and each class, read from the
 * by-class comparison table. The constructor lays out the item and course combo boxes, the chart
 * frame and the buttons, then calls load. load opens the current database once into db_ and fills
 * both combos. draw takes both combo texts and the global school and grade names, asks classChart
 * for the bars and hands them to the chart panel. copy and print act on whatever the panel holds,
 * and closing the window releases the connection.
 */
#include "comparison/formchart.h"

#include "comparison/class_compare.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "state/database.h"
#include "state/global_state.h"
#include "ui/chart_panel.h"
#include "ui/prompter.h"
#include "ui/widgets.h"
#include "ui/window_behaviours.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

namespace {
// Title of every warning this window shows.
const QString Tip = QStringLiteral("操作提示");
}

Formchart::Formchart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formchart"));
    setWindowTitle(QStringLiteral("各班成绩分析对比图"));
    Comboxm = named(new QComboBox(this), QStringLiteral("Comboxm"));
    Combokc = named(new QComboBox(this), QStringLiteral("Combokc"));
    for (QComboBox *c : {Comboxm, Combokc})
        c->setMinimumContentsLength(8);
    Command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("查看对比图"));
    Picture1 = named(new QFrame(this), QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::StyledPanel);
    MSChart1 = named(new ChartPanel(Picture1), QStringLiteral("MSChart1"));
    // The panel's value text carries this prefix. Through the connection below it is shown in
    // Labelz.
    MSChart1->setValuePrefix(QStringLiteral("数值："));
    (new QVBoxLayout(Picture1))->addWidget(MSChart1);
    Labelz = named(new QLabel(QStringLiteral("分值："), this), QStringLiteral("Labelz"));
    Cmdcopy = makeButton(this, QStringLiteral("Cmdcopy"), QStringLiteral("复  制"),
                         QStringLiteral("复制上面的图表到剪贴板，然后可粘贴于WORD、PHOTOSHOP等软件中，再行处理。"));
    Commandprint = makeButton(this, QStringLiteral("Commandprint"), QStringLiteral("打  印"),
                              QStringLiteral("直接打印上面的图表。"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("项目"), this));
    top->addWidget(Comboxm);
    top->addWidget(new QLabel(QStringLiteral("课程"), this));
    top->addWidget(Combokc);
    top->addWidget(Command1);
    top->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Labelz, 1);
    bottom->addWidget(Cmdcopy);
    bottom->addWidget(Commandprint);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(Picture1, 1);
    all->addLayout(bottom);

    connect(Command1, &QPushButton::clicked, this, &Formchart::draw);
    connect(Cmdcopy, &QPushButton::clicked, this, &Formchart::copy);
    connect(Commandprint, &QPushButton::clicked, this, &Formchart::print);
    connect(MSChart1, &ChartPanel::valueTextChanged, Labelz, &QLabel::setText);

    // The combos are filled before sizing, so sizeHint already accounts for their contents.
    load();
    // Wide enough for a label under every bar (全年级 and each class take
    // about 36 pixels), within the screen.
    const int classes = int(std::count(gs().ClassPresent.begin(), gs().ClassPresent.end(), true));
    // The width is 160 plus 36 per bar, one bar for the grade and one per class, but never less
    // than 820. For example, 12 classes give 628, so 820 is used, while 25 classes give 1096.
    fitToScreen(this, QSize(std::max(820, 160 + 36 * (classes + 1)), 560));
    // Centred on the screen.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

Formchart::~Formchart() = default;

void Formchart::load()
{
    try {
        // If opening throws, db_ stays null and draw later shows only the title.
        db_ = openCurrent();
        Comboxm->addItems(compare::chartItems(*db_));
        Combokc->addItems(compare::chartCourses(*db_));
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
    }
    // An empty combo gets index -1, so currentText is empty and classChart finds no rows.
    Comboxm->setCurrentIndex(Comboxm->count() > 0 ? 0 : -1);
    Combokc->setCurrentIndex(Combokc->count() > 0 ? 0 : -1);
}

void Formchart::draw()
{
    const QString title =
        compare::chartTitle(gs().SchoolName, gs().GradeName, Combokc->currentText(), Comboxm->currentText());
    ChartData data;
    data.title = title;
    // Without a connection the chart is set to empty data that carries only the title.
    if (db_) {
        try {
            data = compare::classChart(*db_, Comboxm->currentText(), Combokc->currentText(), title);
        } catch (const DbError &e) {
            prompter().warn(Tip, e.text());
        }
    }
    MSChart1->setData(data);
    // The value text of the previous chart no longer applies, so it is reset.
    Labelz->setText(QStringLiteral("分值："));
}

void Formchart::copy()
{
    copyChartToClipboard(MSChart1, QStringLiteral("上面还没有对比图，请先点击“查看对比图”，再“复制”！"));
}

void Formchart::print()
{
    QtPageWriter doc(windowTitle());
    doc.setY(10);
    MSChart1->printTo(doc);
    doc.endDoc();
}

void Formchart::closeEvent(QCloseEvent *event)
{
    // The connection opened by load is held until the window closes.
    db_.reset();
    QWidget::closeEvent(event);
}

}  // namespace qv
