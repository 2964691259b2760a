#include "output/excel_workbook.h"
#include "settings/frmcjkc.h"
#include "start/frmks.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/schema.h"
#include "ui/prompter.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace {

struct CourseSettingsRecorder {
    int shown = 0;
    CourseSettingsRecorder()
    {
        resetWindowFlow();
        registerWindow(Win::CourseSettings, [this] {
            ++shown;
            return new QWidget;
        });
    }
    ~CourseSettingsRecorder() { resetWindowFlow(); }
};

const QString SheetFilter = QStringLiteral(
    "可导入的文件(*.xls;*.xlsx;*.ods;*.csv)|*.xls;*.xlsx;*.ods;*.csv|所有文件(all files)|*.*|EXCEL文件(*.xls)|*.xls|"
    "EXCEL文件(*.xlsx)|*.xlsx|ODS文件(*.ods)|*.ods|CSV文件(*.csv)|*.csv");
const QString SheetHalfDone =
    QStringLiteral("EXCEL数据已经成功导入到新建的数据库中，但必须要完成后续的课程设定，才能正确的转换这些数据。");

QString roster(const test::Fixture &fx)
{
    Workbook book;
    book.addSheet(QStringLiteral("Sheet1"), {"学号", "姓名", "班级", "语文", "数学"}).rows = {
        {2024001.0, "张三", 3.0, 88.0, 90.5}, {2024002.0, "李四", 1.0, QVariant(), 70.0}};
    const QString path = fx.file(QStringLiteral("名单.xlsx"));
    book.save(path);
    return path;
}

QStringList entries()
{
    QStringList out;
    for (int k = 1; k <= MaxImportColumns; ++k)
        if (!gs().ImportColumns[size_t(k)].isEmpty())
            out << QStringLiteral("%1=%2").arg(k).arg(gs().ImportColumns[size_t(k)]);
    return out;
}

}  // namespace

// 新建：从EXCEL文件导入: the dialogs in order (the sheet picked from the
// workbook's own sheets), the half-done notice, and the hand-over to the
// course settings with the import recorded.
TEST(ImportWindow, SheetImportHandsOverToCourseSettings)
{
    CourseSettingsRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    const QString source = roster(fx);
    const QString target = fx.file(QStringLiteral("新成绩.mdb"));
    gs().reset();
    gs().ImportColumns[7] = QStringLiteral("旧的");  // from an earlier import in this run
    Frmks w;
    ASSERT_TRUE(w.Commanddr->isEnabled());
    p.text(source).text(QStringLiteral("Sheet1")).text(target);
    QTest::mouseClick(w.Commanddr, Qt::LeftButton);
    EXPECT_EQ(p.kinds(), (QStringList{"open", "choose", "save", "info"}));
    EXPECT_EQ(p.lastItems, QStringList{"Sheet1"});
    EXPECT_EQ(p.boxes[0].title, "请选择一个含“成绩单或学生名单”的EXCEL文件,我好导入它。");
    EXPECT_EQ(p.boxes[0].text, SheetFilter);
    EXPECT_EQ(p.boxes[1].title, "指定工作表");
    EXPECT_EQ(p.boxes[1].text, "请指定所打开的Excel文件中的一个工作表(就是用EXCEL程序打开后位于界面左下角与数据相对应的"
                               "标签名称，一般默认的是“sheet1”)：");
    EXPECT_EQ(p.boxes[2].title,
              "新建一个适合本软件的数据库文件(ACCESS文件),用于接收来自EXCEL的数据，请为它选个路径、命个名吧。");
    EXPECT_EQ(p.boxes[2].text, "所有文件(all files)|*.*|ACCESS文件(*.mdb)|*.mdb");
    EXPECT_EQ(p.lastIndex, 2);
    EXPECT_EQ(p.lastExt, ".mdb");
    EXPECT_EQ(p.boxes[3].title, "导入成功了一半");
    EXPECT_EQ(p.boxes[3].text, SheetHalfDone);
    EXPECT_EQ(flow.shown, 1);
    EXPECT_EQ(gs().DatabasePath, target);
    EXPECT_EQ(gs().OpenMode, openmode::New);
    EXPECT_TRUE(gs().ImportPending);
    EXPECT_EQ(entries(), (QStringList{"4=语文", "5=数学"}));
    auto db = Database::open(target);
    EXPECT_EQ(db->tables(), QStringList{tbl::TestTable});
    EXPECT_EQ(db->rowCount(tbl::TestTable), 2);
}

// The sheet dialogs: a cancelled box ends quietly; a workbook whose sheets
// cannot be listed asks for the name in the input box, where an empty name is
// refused; an existing new file is refused; nothing is made.
TEST(ImportWindow, SheetImportStopsBeforeMakingAnything)
{
    CourseSettingsRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    const QString source = roster(fx);
    const QString taken = fx.file(QStringLiteral("taken.mdb"));
    ASSERT_TRUE(QFile(taken).open(QIODevice::WriteOnly));
    const QString damaged = QStringLiteral(QV_OUTPUT_TEST_DIR "/damaged/flip-03.xlsx");
    gs().reset();
    Frmks w;
    struct Case {
        QList<std::optional<QString>> answers;
        QStringList kinds;
        QString last;
    };
    const QList<Case> cases = {
        {{std::nullopt}, {"open"}, {}},
        {{source, std::nullopt}, {"open", "choose"}, {}},
        {{damaged, std::nullopt}, {"open", "input"}, {}},
        {{damaged, QStringLiteral("  ")}, {"open", "input", "warn"}, "你必须指定一个工作表！"},
        {{source, QStringLiteral("Sheet1"), std::nullopt}, {"open", "choose", "save"}, {}},
        {{source, QStringLiteral("Sheet1"), taken}, {"open", "choose", "save", "warn"}, "你新建的文件已经存在，请更换一个新的！"},
    };
    for (const Case &c : cases) {
        p.clear();
        for (const auto &a : c.answers)
            p.answers.push_back(a);
        w.Commanddr->click();
        EXPECT_EQ(p.kinds(), c.kinds);
        EXPECT_EQ(c.last.isEmpty() ? QString() : p.last().text, c.last);
    }
    EXPECT_EQ(flow.shown, 0);
    EXPECT_EQ(QDir(fx.dir()).entryList(QDir::Files).size(), 2);  // the roster and the taken name
}

// A sheet that is not there, or a file that cannot be read: the user is told,
// no new file is left, and the start window stays.
TEST(ImportWindow, SheetImportFailuresLeaveNoFile)
{
    CourseSettingsRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    const QString source = roster(fx);
    const QString damaged = QStringLiteral(QV_OUTPUT_TEST_DIR "/damaged/flip-03.xlsx");
    ASSERT_TRUE(QFileInfo::exists(damaged));
    const QString target = fx.file(QStringLiteral("new.mdb"));
    gs().reset();
    Frmks w;

    p.text(source).text(QStringLiteral("Sheet1$")).text(target);
    w.Commanddr->click();
    EXPECT_EQ(p.kinds(), (QStringList{"open", "choose", "save", "notice"}));
    EXPECT_EQ(p.last().title, "导入失败");
    EXPECT_EQ(p.last().text, "所选EXCEL文件中没有表 “Sheet1$”，请用EXCEL打开刚才的EXCEL文件，确定这表名(如：sheet1)"
                             "是不是填错了？然后重新导入！");
    EXPECT_FALSE(QFileInfo::exists(target));

    p.clear();
    p.text(damaged).text(QStringLiteral("sheet1")).text(target);
    w.Commanddr->click();
    EXPECT_EQ(p.kinds(), (QStringList{"open", "input", "save", "warn"}));
    EXPECT_EQ(p.last().title, "导入失败");
    EXPECT_TRUE(p.last().text.contains(QStringLiteral("无法读取"))) << p.last().text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(flow.shown, 0);
    EXPECT_TRUE(gs().DatabasePath.isEmpty());
    EXPECT_FALSE(gs().ImportPending);
}

// 新建：从ACCESS文件导入 from another grade database with a password: it is
// asked for until right; the source's password never becomes the current
// database's, and the new grade database has none. 考号 is a candidate here.
TEST(ImportWindow, DatabaseImportAsksTheSourcePassword)
{
    CourseSettingsRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    const QString source = fx.file(QStringLiteral("上次.mdb"));
    {
        auto db = Database::create(source, QStringLiteral("pw1"));
        db->exec(QStringLiteral("create table 成绩(考号 text(10), 学号 text(20), 姓名 text(10), 班级 text(12), 语文 single)"));
        db->exec(QStringLiteral("insert into 成绩 values('0101','2024001','张三','3',88)"));
    }
    const QString target = fx.file(QStringLiteral("new.mdb"));
    const QString asked = QStringLiteral("由于被导入的数据库存在密码，请输入源数据库(") + QDir::toNativeSeparators(source) +
                          QStringLiteral(")的密码!");
    gs().reset();
    Frmks w;
    ASSERT_TRUE(w.Commandcscdr->isEnabled());

    // The password is asked right after the file is chosen; cancelling it
    // ends the command; nothing is made.
    p.text(source).cancel();
    w.Commandcscdr->click();
    EXPECT_EQ(p.kinds(), (QStringList{"open", "warn", "password"}));
    EXPECT_EQ(p.boxes[1].text, asked);
    EXPECT_FALSE(QFileInfo::exists(target));

    p.clear();
    p.text(source).text(QStringLiteral("nope")).text(QStringLiteral("pw1")).text(QStringLiteral("成绩")).text(target);
    QTest::mouseClick(w.Commandcscdr, Qt::LeftButton);
    EXPECT_EQ(p.kinds(), (QStringList{"open", "warn", "password", "warn", "warn", "password", "choose", "save", "warn"}));
    EXPECT_EQ(p.boxes[0].title, "打开一个含有成绩信息的Access数据库。");
    EXPECT_EQ(p.boxes[3].text, "密码错误！");
    EXPECT_EQ(p.boxes[4].text, asked);
    EXPECT_EQ(p.boxes[6].title, "指定表名");
    EXPECT_EQ(p.boxes[6].text, "请指定所打开的Access文件中的一个包含学生成绩信息的表：");
    EXPECT_EQ(p.lastItems, QStringList{"成绩"});
    EXPECT_EQ(p.boxes[7].title, "新建这次的成绩单数据库，请为它命个名吧。");
    EXPECT_EQ(p.last().text, QStringLiteral("新建的数据文件已经完成,但你还必须完成后续的设置！刚新建的文件在： ") +
                                 QDir::toNativeSeparators(target));
    EXPECT_EQ(flow.shown, 1);
    EXPECT_TRUE(gs().DatabasePassword.isEmpty());
    EXPECT_EQ(gs().DatabasePath, target);
    EXPECT_TRUE(gs().ImportPending);
    EXPECT_EQ(entries(), (QStringList{"1=考号", "5=语文"}));
    EXPECT_EQ(fileKind(target), FileKind::Plain);
    auto made = Database::open(target);
    EXPECT_EQ(made->scalar(QStringLiteral("select 姓名 from TestTable"))->toString(), "张三");
}

// A table that is not there (a name the list did not offer): told in the
// command's words, no file left.
TEST(ImportWindow, DatabaseImportOfAMissingTable)
{
    CourseSettingsRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    auto src = fx.gradeDb(QStringLiteral("src.mdb"), {{QStringLiteral("语文")}});
    src.reset();
    const QString target = fx.file(QStringLiteral("new.mdb"));
    gs().reset();
    Frmks w;
    p.text(fx.file(QStringLiteral("src.mdb"))).text(QStringLiteral("成绩表")).text(target);
    w.Commandcscdr->click();
    EXPECT_EQ(p.kinds(), (QStringList{"open", "choose", "save", "notice"}));
    EXPECT_TRUE(p.lastItems.contains(QStringLiteral("xscj"))) << p.lastItems.join(',').toStdString();
    EXPECT_EQ(p.last().title, "导入失败");
    EXPECT_EQ(p.last().text, "所选Access文件中没有表 “成绩表”，请用Access打开刚才的Access文件，确定这表名是不是填错了？"
                             "然后重新导入！");
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(flow.shown, 0);

    // A file that is no database at all is told right after it is chosen,
    // without a password prompt.
    p.clear();
    p.text(roster(fx));
    w.Commandcscdr->click();
    EXPECT_EQ(p.kinds(), (QStringList{"open", "warn"}));
    EXPECT_EQ(p.last().title, "导入失败");
    EXPECT_FALSE(QFileInfo::exists(target));
}

// The whole way a teacher goes: a sheet with numbers for 学号 and 班级 is
// imported, the course settings window names the courses found, and 完 成
// carries the students into xscj with 学号 2024001 and 班级 3 as written.
TEST(ImportWindow, SheetImportThenCourseSettingsFillsTheGradeTable)
{
    resetWindowFlow();
    int mainShown = 0;
    Frmcjkc *settings = nullptr;
    registerWindow(Win::CourseSettings, [&settings] {
        settings = new Frmcjkc;
        return settings;
    });
    registerWindow(Win::Main, [&mainShown] {
        ++mainShown;
        return new QWidget;
    });
    test::ScriptedPrompter p;
    test::Fixture fx;
    const QString target = fx.file(QStringLiteral("新成绩.mdb"));
    gs().reset();
    auto *start = new Frmks;
    p.text(roster(fx)).text(QStringLiteral("sheet1")).text(target);
    start->Commanddr->click();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Labeldr->text(), "刚才导入的数据中可能包含课程名称有: 语文/数学/ ，请对照着在下面重新设定它们，"
                                         "否则不能成功与本软件接轨。");
    for (const QString &course : {QStringLiteral("语文"), QStringLiteral("数学")}) {
        settings->Combo1->setEditText(course);
        settings->Text1[0]->setText(QStringLiteral("100"));
        settings->recomputeMarks();
        settings->addCourse();
    }
    p.yes();
    settings->finish();
    EXPECT_EQ(mainShown, 1);
    EXPECT_FALSE(gs().ImportPending);
    auto db = Database::open(target);
    const QueryResult x = db->query(QStringLiteral("select 学号, 姓名, 班级, 语文, 数学 from xscj order by rowid"));
    ASSERT_EQ(x.size(), 2);
    EXPECT_EQ(x.rows[0][0], QVariant(QStringLiteral("2024001")));
    EXPECT_EQ(x.rows[0][2], QVariant(QStringLiteral("3")));
    EXPECT_EQ(x.rows[1][2], QVariant(QStringLiteral("1")));
    EXPECT_EQ(x.rows[0][4].toDouble(), 90.5);
    EXPECT_TRUE(x.rows[1][3].isNull());
    resetWindowFlow();
}

// A .csv (UTF-8 with its mark, as Excel's "CSV UTF-8" writes it; made here)
// asks for no sheet. The open dialog starts on every readable kind of file.
TEST(ImportWindow, CsvImportAsksForNoSheet)
{
    CourseSettingsRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    const QString source = fx.file(QStringLiteral("名单.csv"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF学号,姓名,班级,语文\r\n2024001,张三,3,88\r\n");
    }
    const QString target = fx.file(QStringLiteral("new.mdb"));
    gs().reset();
    Frmks w;
    p.cancel();
    w.Commanddr->click();
    EXPECT_EQ(p.kinds(), QStringList{"open"});
    EXPECT_EQ(p.lastIndex, 1);
    EXPECT_EQ(qtFilters(p.lastFilter).value(0), "可导入的文件(*.xls;*.xlsx;*.ods;*.csv) (*.xls *.xlsx *.ods *.csv)");

    p.clear();
    p.text(source).text(target);
    w.Commanddr->click();
    EXPECT_EQ(p.kinds(), (QStringList{"open", "save", "info"}));
    EXPECT_EQ(p.last().text, SheetHalfDone);
    EXPECT_EQ(flow.shown, 1);
    EXPECT_EQ(entries(), QStringList{"4=语文"});
    EXPECT_EQ(Database::open(target)->rowCount(tbl::TestTable), 1);
}
