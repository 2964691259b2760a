/*
 * Builds and drives the grade notice window: the first group box picks the content of the notices
 * (real scores, positions, or both), and the second picks the style (concise strips for a class,
 * or one page per student). Every print goes through loadClass, which reads the class through
 * loadNotices and refuses with a prompt when a table is missing. The window owns one connection in
 * db_, which is opened in load and let go on close or handed over when going back to the analysis
 * window. Two values carry over between clicks: single_, set by chooseStudent and cleared after a
 * detailed print is not simply closed, and position_, the next student of the student-by-student
 * walk. position_ goes back to 0 whenever the content or the class changes. Before each print,
 * keepTexts saves the notes and the comment, and askTitle offers the title typed last time.
 */
#include "notices/frmcjd.h"

#include "analysis/grades_changed.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "state/database.h"
#include "state/global_state.h"
#include "ui/prompter.h"
#include "ui/student_lookup.h"
#include "ui/widgets.h"
#include "ui/window_behaviours.h"
#include "ui/window_flow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qv {

using namespace notices;

namespace {

const QString Tip = QStringLiteral("操作提示");
// Shown in place of the standard missing-table text whenever the class table is read only to show
// or choose a student (see readClassTable).
const QString NoClassTable =
    QStringLiteral("我需要的表不存在，请先在“成绩分析”页面点击“生成统计表”，便可自动生成我要的表格！");
const QString NoSuchStudent = QStringLiteral("没有你要的人，请确认班级选择是否正确！");
const QString PreviewCaption = QStringLiteral("打印学生成绩通知单");
const QString TitleQuestion = QStringLiteral("打印询问");
const QString TitleInput = QStringLiteral("打印学生成绩表的标题");
const QString TitlePrompt = QStringLiteral("请输入你需要打印的标题：");

// Radio buttons made under the same group box are auto-exclusive in Qt, so the three content
// options form one choice and the two style options form another.
QRadioButton *option(QWidget *parent, const char *name, const QString &text)
{
    return named(new QRadioButton(text, parent), QLatin1String(name));
}


// Used for the boxes the teacher types notes and comments into (Text1, Text2, Text5).
QFont songti() { return QFont(QStringLiteral("宋体"), 12); }

}  // namespace

// connectCommands must run before load: the setChecked calls in load emit toggled, and only
// through those connections do styleChosen and contentChosen set the buttons and reset position_.
Frmcjd::Frmcjd(QWidget *parent, const QDate &today) : QWidget(parent), today_(today)
{
    setObjectName(QStringLiteral("Frmcjd"));
    setWindowTitle(QStringLiteral("打印学生成绩通知单"));
    buildUi();
    connectCommands();
    load();
    // The window asks for its layout's size hint, but at least 940 by 640; fitToScreen gets that
    // size before the window is centred.
    fitToScreen(this, sizeHint().expandedTo(QSize(940, 640)));
    // Opened in the middle of the screen.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

Frmcjd::~Frmcjd() = default;

// Creates every widget with this window or a group box as its Qt parent, so none is deleted by
// hand; the object names given through named and makeButton match the member names.
void Frmcjd::buildUi()
{
    // 成绩单的成绩内容(第1步)
    Frame1 = named(new QGroupBox(QStringLiteral("成绩单的成绩内容(第1步)"), this), QStringLiteral("Frame1"));
    Frame1->setToolTip(QStringLiteral("第1步：先在这里选择你需要的成绩单的成绩内容。"));
    Optionsj = option(Frame1, "Optionsj", QStringLiteral("只用实际成绩，有年级名次和班级名次。"));
    Optionsjwzf = option(Frame1, "Optionsjwzf", QStringLiteral("用实际成绩，并在下面换算出位置分或等次。"));
    Optionwzf = option(Frame1, "Optionwzf", QStringLiteral("只用换算成位置分或等次的成绩单"));
    Checkmc = named(new QCheckBox(QStringLiteral("在成绩单后加上“名次”项。"), Frame1), QStringLiteral("Checkmc"));
    Checkmc->setToolTip(QStringLiteral("在每个学生的成绩后加上他的“年级名次”和“班级名次”。如果有“位置分”项，"
                                       "所有名次将是位置分对应的名次。"));
    Commandhelp = makeButton(Frame1, QStringLiteral("Commandhelp"), QStringLiteral("帮助"));
    {
        auto *g = new QGridLayout(Frame1);
        g->addWidget(Optionsj, 0, 0);
        g->addWidget(Optionsjwzf, 1, 0);
        g->addWidget(Optionwzf, 2, 0);
        g->addWidget(Checkmc, 3, 0);
        g->addWidget(Commandhelp, 3, 1, Qt::AlignRight);
        g->setColumnStretch(0, 1);
    }

    // 选择成绩单的样式(第2步)
    Frame2 = named(new QGroupBox(QStringLiteral("选择成绩单的样式(第2步)"), this), QStringLiteral("Frame2"));
    Frame2->setToolTip(
        QStringLiteral("第2步：选择成绩单的样式，请根据你的需要选择简单式的成绩条或反馈式的成绩单。"));
    Option1 = option(Frame2, "Option1",
                     QStringLiteral("简洁式成绩单（很多成绩打印在一张A4纸上，可带简短附言，剪开后给学生。）"));
    Label1 = makeLabel(Frame2, QStringLiteral("Label1"),
                   QStringLiteral("请在下面填写简短附言：（如：2005年9月1日上午9时报名开学。祝同学们假期愉快！  "
                                  "可以不限字数，但字数过多可能会影响美观。）"),
                   true);
    Text1 = named(new QLineEdit(Frame2), QStringLiteral("Text1"));
    Text1->setFont(songti());
    Label7[0] = makeLabel(Frame2, QStringLiteral("Label7(0)"), QStringLiteral("班级"));
    Combo1 = named(new QComboBox(Frame2), QStringLiteral("Combo1"));
    Command2 = makeButton(Frame2, QStringLiteral("Command2"), QStringLiteral("打印简洁式成绩单"),
                          QStringLiteral("按我之前确认打印机开着，并且有足够的A4纸，你不用进行页面设置，默认的是A4的纸张，"
                                         "小四号字打印，你只要按我就行了。"));
    Option2 = option(Frame2, "Option2",
                     QStringLiteral("详细型成绩单（一个学生成绩占用一张纸，用于教师评语，附言或家长反馈意见等。）"));
    Label6 = makeLabel(Frame2, QStringLiteral("Label6"), QStringLiteral("现在要打印的成绩单是："));
    Label7[1] = makeLabel(Frame2, QStringLiteral("Label7(1)"), QStringLiteral("班级"));
    Combo2 = named(new QComboBox(Frame2), QStringLiteral("Combo2"));
    Label3 = makeLabel(Frame2, QStringLiteral("Label3"), QStringLiteral("学号"));
    Text3 = named(new QLineEdit(Frame2), QStringLiteral("Text3"));
    Label4 = makeLabel(Frame2, QStringLiteral("Label4"), QStringLiteral("姓名"));
    Text4 = named(new QLineEdit(Frame2), QStringLiteral("Text4"));
    // The name is never typed: it is filled only from the class table by showFirstStudent,
    // chooseStudent or the student-by-student walk.
    Text4->setEnabled(false);
    Commandsx = makeButton(Frame2, QStringLiteral("Commandsx"), QStringLiteral("学号查询"));
    Command6 = makeButton(Frame2, QStringLiteral("Command6"), QStringLiteral("学号选定"),
                          QStringLiteral("你选完班级后，可在上面填入你要的学生的学号，这样可以实现单个学生的成绩打印。"));
    Label2 = makeLabel(Frame2, QStringLiteral("Label2"),
                   QStringLiteral("请在下面填写教师评语：（如果为空，计算机将会留出空，等打印完后再由老师手工填写。）"), true);
    Text2 = named(new QPlainTextEdit(Frame2), QStringLiteral("Text2"));
    Label5 = makeLabel(Frame2, QStringLiteral("Label5"),
                   QStringLiteral("请在下面填写附言：（如果为空，计算机将会留出空，等打印完后再由老师手工填写。）"), true);
    Text5 = named(new QPlainTextEdit(Frame2), QStringLiteral("Text5"));
    for (QPlainTextEdit *t : {Text2, Text5}) {
        t->setFont(songti());
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        t->setMinimumHeight(72);
    }
    Command1 = makeButton(Frame2, QStringLiteral("Command1"), QStringLiteral("打印详细型成绩单"),
                          QStringLiteral("按下我将会自动逐个打印你选定班级的所有学生的成绩单，如果你按过“学号查询”，"
                                         "我将只打印你需要的这一个学生的成绩单。不过你要确定打印机中有足够的A4纸。"));
    Command4 = makeButton(Frame2, QStringLiteral("Command4"), QStringLiteral("一键打印"),
                          QStringLiteral("如果你准备手工填写“教师评语”(评语项最好为空，不然所有学生都一样的评语啦)，"
                                         "而“附言”又都一样的情况下，你可以按我，将一次性给你打完所有学生的成绩单。"));
    Commandbg = makeButton(Frame2, QStringLiteral("Commandbg"), QStringLiteral("打印个人成绩报告"),
                           QStringLiteral("每个学生一页：各科成绩、班名次、级名次、班平均、级平均和得分率图。"
                                          "按过“学号选定”时只打印这一个学生，否则打印选定班级的所有学生。"));
    {
        // Rows 0–3 hold the concise print and rows 4–9 the detailed ones; the comment and the note
        // sit side by side in row 8.
        auto *g = new QGridLayout(Frame2);
        g->addWidget(Option1, 0, 0, 1, 2);
        g->addWidget(Label1, 1, 0, 1, 2);
        g->addWidget(Text1, 2, 0, 1, 2);
        auto *concise = new QHBoxLayout;
        concise->addWidget(Label7[0]);
        concise->addWidget(Combo1);
        concise->addStretch(1);
        concise->addWidget(Command2);
        g->addLayout(concise, 3, 0, 1, 2);
        g->addWidget(Option2, 4, 0, 1, 2);
        g->addWidget(Label6, 5, 0, 1, 2);
        auto *student = new QHBoxLayout;
        student->addWidget(Label7[1]);
        student->addWidget(Combo2);
        student->addSpacing(12);
        student->addWidget(Label3);
        student->addWidget(Text3, 1);
        student->addWidget(Label4);
        student->addWidget(Text4, 1);
        student->addWidget(Commandsx);
        student->addWidget(Command6);
        g->addLayout(student, 6, 0, 1, 2);
        g->addWidget(Label2, 7, 0);
        g->addWidget(Label5, 7, 1);
        g->addWidget(Text2, 8, 0);
        g->addWidget(Text5, 8, 1);
        auto *detailed = new QHBoxLayout;
        detailed->addStretch(1);
        detailed->addWidget(Command1);
        detailed->addWidget(Command4);
        detailed->addWidget(Commandbg);
        g->addLayout(detailed, 9, 0, 1, 2);
        // Row 8 takes the spare height, so the two text boxes grow with the window, and the two
        // columns share the width equally.
        g->setRowStretch(8, 1);
        g->setColumnStretch(0, 1);
        g->setColumnStretch(1, 1);
    }

    // The lookup panel opens beside the first step; its place is kept while hidden.
    Framesx = new StudentLookup([this] { return database(); }, this);
    // Without retaining its size, opening or hiding the lookup panel would make Frame1 change
    // width and the layout jump.
    QSizePolicy keep = Framesx->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Framesx->setSizePolicy(keep);

    Command7 = makeButton(this, QStringLiteral("Command7"), QStringLiteral("回到“成绩分析”页"));
    Command3 = makeButton(this, QStringLiteral("Command3"), QStringLiteral("退  出"));
    // Hidden in load; BusyScope shows it only while a class or reports are being read.
    Framezt = new BusyBanner(this);

    auto *top = new QHBoxLayout;
    top->addWidget(Frame1, 1);
    top->addWidget(Framesx);
    auto *commands = new QHBoxLayout;
    commands->addStretch(1);
    commands->addWidget(Command7);
    commands->addWidget(Command3);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(Frame2, 1);
    all->addLayout(commands);
}

void Frmcjd::connectCommands()
{
    connect(Commandhelp, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("cjd.htm")); });
    // toggled fires for the button turned off as well as the one turned on; reacting only to on
    // runs each handler once per change.
    for (QRadioButton *o : {Option1, Option2})
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                styleChosen();
        });
    for (QRadioButton *o : {Optionsj, Optionsjwzf, Optionwzf})
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                contentChosen();
        });
    // activated comes only from the user, not from setCurrentIndex, so load and lookupChosen
    // changing Combo2 do not reach classChosen; lookupChosen calls it itself.
    connect(Combo2, &QComboBox::activated, this, [this] { classChosen(); });
    connect(Commandsx, &QPushButton::clicked, this, &Frmcjd::lookup);
    connect(Command6, &QPushButton::clicked, this, &Frmcjd::chooseStudent);
    connect(Framesx, &StudentLookup::chosen, this, &Frmcjd::lookupChosen);
    connect(Command2, &QPushButton::clicked, this, &Frmcjd::printConcise);
    connect(Command4, &QPushButton::clicked, this, &Frmcjd::printClassDetailed);
    connect(Command1, &QPushButton::clicked, this, &Frmcjd::printStudentDetailed);
    connect(Commandbg, &QPushButton::clicked, this, &Frmcjd::printStudentReports);
    connect(Command7, &QPushButton::clicked, this, &Frmcjd::backToAnalysis);
    // Sets the confirm-exit flag again before closing, so closeEvent asks whether to leave the
    // program.
    connect(Command3, &QPushButton::clicked, this, [this] {
        setConfirmExit(this, true);
        close();
    });
}

void Frmcjd::load()
{
    // Each combo lists 1 to MaxClasses with the first entry chosen, so a class is always selected.
    for (QComboBox *c : {Combo1, Combo2}) {
        for (int i = 1; i <= MaxClasses; ++i)
            c->addItem(QString::number(i));
        c->setCurrentIndex(0);
    }
    // On failure the teacher is warned once and db_ stays empty; every later user of database() or
    // db_ checks for that.
    try {
        db_ = openCurrent();
        loadCourses(*db_);
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
    }
    // Notices from tables built before the students changed would tell the old grades.
    if (db_ && gradesChangedSinceAnalysis(*db_))
        prompter().warn(Tip, gradesChangedText());
    // Enabled again only by styleChosen when the detailed style is chosen.
    Command1->setEnabled(false);
    Command4->setEnabled(false);
    single_ = false;
    Checkmc->setChecked(true);
    Framesx->hide();
    Framezt->hide();
    setConfirmExit(this, true);
    // The teacher's own texts of last time, else the defaults of this term.
    const NoticeTexts texts = db_ ? noticeTexts(*db_, today_)
                                  : NoticeTexts{defaultConciseNote(today_), defaultComment(), defaultDetailedNote(today_)};
    Text2->setPlainText(texts.comment);
    Text5->setPlainText(texts.detailedNote);

    // The rest of the window as it opens.
    Optionsj->setChecked(true);
    Option1->setChecked(true);
    Command2->setEnabled(true);
    Text1->setText(texts.conciseNote);
    position_ = 0;
}

// Every command goes through here and stops when it returns nullptr.
Database *Frmcjd::database() { return windowConnection(db_); }

// Falls back to Content::Real when neither of the other two options is checked.
Content Frmcjd::content() const
{
    if (Optionsjwzf->isChecked())
        return Content::RealAndPosition;
    if (Optionwzf->isChecked())
        return Content::Position;
    return Content::Real;
}

// Choosing Option2 enables 打印详细型成绩单 and 一键打印, disables 打印简洁式成绩单, and fills Text3/Text4 with the
// first student of Combo2's class; choosing Option1 does the reverse and leaves the boxes alone.
void Frmcjd::styleChosen()
{
    const bool detailed = Option2->isChecked();
    Command1->setEnabled(detailed);
    Command4->setEnabled(detailed);
    Command2->setEnabled(!detailed);
    if (detailed)
        showFirstStudent();
}

void Frmcjd::contentChosen()
{
    // Other content is another table: the student-by-student print starts again.
    position_ = 0;
}

// Called from Combo2's activated signal and from lookupChosen when the lookup names another class.
void Frmcjd::classChosen()
{
    // Another class: the student-by-student print starts at its first student.
    position_ = 0;
    showFirstStudent();
}

// Always reads Content::Real: the students shown and chosen come from the class analysis table,
// even when the notices print positions.
bool Frmcjd::readClassTable(NoticeClass &out)
{
    return loadClass(noticeClass(Combo2->currentText()), Content::Real, out, NoClassTable);
}

// When the table cannot be read, Text3 and Text4 keep what they showed; an empty class clears
// both.
void Frmcjd::showFirstStudent()
{
    NoticeClass data;
    if (!readClassTable(data))
        return;
    if (data.students.isEmpty()) {
        Text3->clear();
        Text4->clear();
    } else {
        Text3->setText(data.students.first().number);
        Text4->setText(data.students.first().name);
    }
}

// Opens the lookup panel on Combo2's class; the panel's chosen signal comes back to lookupChosen.
void Frmcjd::lookup() { Framesx->open(Combo2->currentText()); }

void Frmcjd::lookupChosen(const QString &klass, const QString &number)
{
    // The class of the lookup is chosen in Combo2 as if picked there; the
    // same class keeps its student-by-student walk, so that printing the
    // one student looked up does not send the walk back to the start.
    const int at = Combo2->findText(klass);
    // at is negative when the lookup's class is not in Combo2; Combo2 then keeps its class and the
    // number is looked up there. Example: Combo2 on 3 and a lookup in 5 takes the classChosen
    // path, so position_ becomes 0.
    const bool sameClass = at < 0 || at == Combo2->currentIndex();
    if (at >= 0)
        Combo2->setCurrentIndex(at);
    if (sameClass)
        showFirstStudent();
    else
        classChosen();
    // Text4 is cleared so that, if chooseStudent fails, no name of another student stays beside
    // the new number.
    Text3->setText(number);
    Text4->clear();
    chooseStudent();
}

// The table is read before the number is checked, so a missing table is reported even when Text3
// is empty; an empty number then does nothing.
void Frmcjd::chooseStudent()
{
    NoticeClass data;
    if (!readClassTable(data) || Text3->text().trimmed().isEmpty())
        return;
    const int found = findStudent(data, Text3->text());
    if (found < 0) {
        prompter().notice(Tip, NoSuchStudent);
        return;
    }
    Text4->setText(data.students[found].name);
    // Stays set until a detailed print is not simply closed, and 打印个人成绩报告 also uses it; the next
    // 打印详细型成绩单 prints this student alone.
    single_ = true;
}

// Reads the course list afresh before every print, so courses changed since the window opened are
// counted; more than MaxCourses refuses the print.
bool Frmcjd::coursesFit()
{
    Database *db = database();
    if (!db)
        return false;
    int count = 0;
    try {
        count = int(loadCourses(*db).size());
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
        return false;
    }
    if (count > notices::MaxCourses) {
        prompter().notice(tooManyCoursesTitle(), tooManyCoursesText());
        return false;
    }
    return true;
}

// classNumber 0 is what noticeClass returns for an empty or out-of-range choice, so it is refused
// before the database is touched.
bool Frmcjd::loadClass(int classNumber, Content content, NoticeClass &out, const QString &missingText)
{
    if (classNumber == 0) {
        prompter().notice(problemTitle(Problem::NoClass), problemText(Problem::NoClass));
        return false;
    }
    Database *db = database();
    if (!db)
        return false;
    LoadResult r;
    {
        // The banner is shown only while loadNotices runs; the scope ends before any prompt
        // appears.
        BusyScope busy(Framezt);
        r = loadNotices(*db, classNumber, content);
    }
    // A read error is a warning, with the error text when there is one, else the standard Database
    // text.
    if (r.problem == Problem::Database) {
        prompter().warn(Tip, r.error.isEmpty() ? problemText(r.problem) : r.error);
        return false;
    }
    // A missing table or a wrong class is a notice; missingText, when given, replaces the standard
    // text for that problem.
    if (!r.ok()) {
        prompter().notice(problemTitle(r.problem), missingText.isEmpty() ? problemText(r.problem) : missingText);
        return false;
    }
    // The position table may name more courses than a line holds (the
    // course list itself is checked before each print).
    if (content == Content::Position && r.data.courses.size() > notices::MaxCourses) {
        prompter().notice(tooManyCoursesTitle(), tooManyCoursesText());
        return false;
    }
    out = std::move(r.data);
    return true;
}

// Prints the concise strips of Combo1's class, which is independent of the class in Combo2.
void Frmcjd::printConcise()
{
    if (!coursesFit())
        return;
    const auto &g = gs();
    // The example title names some school when none is set; the placeholder
    // stays in this title and never becomes the school other prints use.
    const QString school = g.SchoolName.isEmpty() ? QStringLiteral("某某学校") : g.SchoolName;
    const QString c = Combo1->currentText().trimmed();
    NoticeClass data;
    if (!loadClass(noticeClass(c), content(), data))
        return;
    ConciseOptions o;
    o.ranks = Checkmc->isChecked();
    o.note = Text1->text();
    // With no school set, for example, the example reads 某某学校 + grade name + "3" + " 班成绩通知单" for
    // class 3.
    const QString example = school + g.GradeName + c + QStringLiteral(" 班成绩通知单");
    // Saved before the questions, so the texts are kept even when the teacher cancels the title.
    keepTexts();
    // Answering no prints without a title (o.title stays empty); answering yes and then cancelling
    // the input stops the print.
    if (prompter().ask(TitleQuestion, QStringLiteral("您即将打印的是一个经过处理的") + g.GradeName + c +
                                          QStringLiteral(" 班学生成绩通知单。  \n想要给打印的成绩通知单添上一个标题吗？\n如：") +
                                          example)) {
        const std::optional<QString> title = askTitle(TitleKind::Concise, TitleInput, TitlePrompt, c, {}, example);
        if (!title)
            return;
        o.title = *title;
    }
    // The writer shows a preview with this caption, from which the teacher prints.
    QtPageWriter w(PreviewCaption);
    notices::printConcise(w, data, o);
}

// Prints every student of Combo2's class in one run, with the same comment and note on each page;
// unlike the other prints, it asks for the title without a yes/no question first.
void Frmcjd::printClassDetailed()
{
    if (!coursesFit())
        return;
    const QString c = Combo2->currentText().trimmed();
    NoticeClass data;
    if (!loadClass(noticeClass(c), content(), data))
        return;
    const auto &g = gs();
    keepTexts();
    const std::optional<QString> title =
        askTitle(TitleKind::ClassDetailed, QStringLiteral("打印学生成绩通知单的标题"),
                 QStringLiteral("请输入你需要打印的学校、年级名称（班级和学生的基本信息，将由我自动为你添加）："), c, {},
                 g.SchoolName + g.GradeName + c + QStringLiteral("班"));
    if (!title)
        return;
    DetailedOptions o;
    o.ranks = Checkmc->isChecked();
    o.comment = Text2->toPlainText();
    o.note = Text5->toPlainText();
    QtPageWriter w(PreviewCaption);
    printDetailedClass(w, data, *title, o);
}

// Prints one detailed notice: the student chosen by 学号选定 when single_ is set, otherwise the
// student at position_ of the walk through Combo2's class.
void Frmcjd::printStudentDetailed()
{
    if (!coursesFit())
        return;
    const QString c = Combo2->currentText().trimmed();
    const Content kind = content();
    NoticeClass data;
    if (!loadClass(noticeClass(c), kind, data))
        return;
    int index = -1;
    // The number in Text3 is looked up again in the freshly read table, so a student removed since
    // 学号选定 is reported instead of printed.
    if (single_) {
        index = findStudent(data, Text3->text());
        if (index < 0) {
            prompter().notice(Tip, NoSuchStudent);
            return;
        }
        Text4->setText(data.students[index].name);
    } else {
        if (data.students.isEmpty()) {
            prompter().notice(Tip, NoSuchStudent);
            return;
        }
        // The class may have become shorter since the last print.
        if (position_ < 0 || position_ >= data.students.size())
            position_ = 0;
        // Text3/Text4 are set from the walk, so the title question names the student about to be
        // printed.
        index = position_;
        Text3->setText(data.students[index].number);
        Text4->setText(data.students[index].name);
    }

    const auto &g = gs();
    const QString name = Text4->text().trimmed();
    const bool both = kind == Content::RealAndPosition;
    // Stays empty when the teacher answers no, which prints without a title.
    QString title;
    keepTexts();
    if (prompter().ask(TitleQuestion, QStringLiteral("您即将打印的是一个经过处理的") + g.GradeName + c + QStringLiteral("班") +
                                          name + QStringLiteral(" 的成绩通知单。 \n想要给打印的成绩通知单添上一个标题吗？\n如：") +
                                          g.SchoolName + g.GradeName + c + QStringLiteral("班") + name +
                                          QStringLiteral(" 的成绩通知单"))) {
        const std::optional<QString> typed =
            askTitle(TitleKind::StudentDetailed, TitleInput, TitlePrompt, c, name,
                     g.SchoolName + g.GradeName + c + (both ? QStringLiteral("班") : QStringLiteral("班 ")) + name +
                         QStringLiteral(" 的成绩通知单"));
        if (!typed)
            return;
        title = *typed;
    }
    DetailedOptions o;
    o.ranks = Checkmc->isChecked();
    o.comment = Text2->toPlainText();
    o.note = Text5->toPlainText();
    QtPageWriter w(PreviewCaption);
    printDetailedStudent(w, data, index, title, o);
    // Closed without printing or saving: the same student is next again.
    if (w.outcome() == PreviewOutcome::Closed)
        return;

    // Example for a class of 3: position_ 2 prints the third student, becomes 3, the class is
    // reported done and position_ returns to 0; position_ 0 becomes 1, and the second student is
    // shown and announced.
    if (!single_) {
        ++position_;
        if (position_ >= data.students.size()) {
            prompter().ask(QStringLiteral("打印完成"), QStringLiteral("您要打印的") + g.GradeName + c +
                                                        QStringLiteral(" 班的成绩通知单已经完成。 "));
            // The class is done: the next print starts at its first student.
            position_ = 0;
        } else {
            const NoticeStudent &next = data.students[position_];
            Text3->setText(next.number);
            Text4->setText(next.name);
            prompter().ask(QStringLiteral("请准备下一个将打印的内容"),
                           QStringLiteral("您接下来要打印的是") + g.GradeName + c + QStringLiteral("班") + next.name +
                               QStringLiteral(" 的成绩通知单。 \n") +
                               (both ? QStringLiteral("请继续更改该学生的“教师评语”或“附言”，然后再按“打印”。")
                                     : QStringLiteral("请继续更改该学生的“教师评语”或“附言”，然后再按打印")));
        }
    }
    // Cleared so the next press walks the class again; the early returns above leave a chosen
    // student in place.
    single_ = false;
}

// Uses db_ directly rather than database(), so nothing is saved while no connection is open; the
// three texts go in the order load reads them (concise note, comment, detailed note).
void Frmcjd::keepTexts()
{
    if (!db_)
        return;
    try {
        saveNoticeTexts(*db_, {Text1->text(), Text2->toPlainText(), Text5->toPlainText()}, today_);
    } catch (const DbError &) {
        // Not kept (a read-only file, say): the print goes on all the same.
    }
}

std::optional<QString> Frmcjd::askTitle(TitleKind kind, const QString &boxTitle, const QString &prompt,
                                        const QString &klass, const QString &name, const QString &example)
{
    QString offered = example;
    // Without a connection, the example itself is offered.
    if (Database *db = database())
        offered = noticeTitle(*db, kind, klass, name, example);
    const std::optional<QString> typed = prompter().input(boxTitle, prompt, offered);
    // nullopt only for a cancelled input; an empty or all-blank entry trims to an empty title,
    // meaning no title.
    if (!typed)
        return std::nullopt;
    const QString title = typed->trimmed();
    // A failure to save the title is ignored; the typed title is still used for this print.
    try {
        if (db_)
            saveNoticeTitle(*db_, kind, title, klass, name, example);
    } catch (const DbError &) {
    }
    return title;
}

// Texts are saved first, because the connection in db_ is handed to the analysis window along with
// the switch.
void Frmcjd::backToAnalysis()
{
    keepTexts();
    handOverHoldingDatabase(this, Win::Analysis, db_, [] {});
}

void Frmcjd::closeEvent(QCloseEvent *event)
{
    // When leaving is refused, the window stays open with its connection and texts untouched.
    if (!closeAsksExit(this, event, ExitQuestion::Program))
        return;
    keepTexts();
    // Releasing the connection last lets keepTexts still write through it.
    db_.reset();
}

}  // namespace qv
