// 生成统计表 remembers the grades it used; the windows that read the analysis
// tables tell when the students changed afterwards.
#include "analysis/grades_changed.h"
#include "state/saved_settings.h"
#include "window_fixture.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace qv;
using namespace qv::test;

TEST(GradesChanged, EveryKindOfChangeAfterGenerateIsSeenAndGenerateClearsIt)
{
    GradedYear y;
    EXPECT_FALSE(gradesChangedSinceAnalysis(*y.db));  // never analysed: nothing to compare
    y.analyse();
    EXPECT_FALSE(gradesChangedSinceAnalysis(*y.db));
    // A file of an earlier version keeps its tables and has no record.
    const struct {
        const char *what;
        std::function<void(Database &)> change;
    } cases[] = {
        {"added", [](Database &db) { Fixture::addStudent(db, "103", "庚", "1", {50, 50}); }},
        {"score", [](Database &db) { db.exec("update xscj set 语文=95.5 where 学号='101'"); }},
        {"name", [](Database &db) { db.exec("update xscj set 姓名='甲甲' where 学号='101'"); }},
        {"class", [](Database &db) { db.exec("update xscj set 班级='2' where 学号='101'"); }},
        {"deleted", [](Database &db) { db.exec("delete from xscj where 学号='301'"); }},
        {"blank", [](Database &db) { db.exec("update xscj set 数学=null where 学号='102'"); }},
    };
    for (const auto &c : cases) {
        c.change(*y.db);
        EXPECT_TRUE(gradesChangedSinceAnalysis(*y.db)) << c.what;
        y.analyse();
        EXPECT_FALSE(gradesChangedSinceAnalysis(*y.db)) << c.what;
    }
    // The same values written again are no change.
    y.db->exec("update xscj set 语文=语文");
    EXPECT_FALSE(gradesChangedSinceAnalysis(*y.db));
    // Without the record (a file analysed by an earlier version) nothing is said.
    y.db->exec("delete from szinfo");
    Fixture::addStudent(*y.db, "104", "辛", "1", {1, 1});
    EXPECT_FALSE(gradesChangedSinceAnalysis(*y.db));
}

TEST(GradesChanged, TheAnalysisWindowSaysSoUntilGenerate)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    {
        Frmcjfx w;
        w.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    }
    Fixture::addStudent(*y.db, "103", "庚", "1", {50, 50});
    {
        Frmcjfx w;
        w.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p.boxes.isEmpty(); }));
        EXPECT_EQ(p.texts(), QStringList{gradesChangedTextHere()});
        EXPECT_EQ(p.last().kind, "warn");
        p.clear();
        w.Command1->click();
        EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    }
    Frmcjfx again;
    again.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
}
