// The grade database of the next examination: a plain file with the settings
// tables and the mark sheet as xscj, and the refusals that leave no file.
#include "exam/exam.h"
#include "state/database.h"
#include "state/password.h"
#include "state/schema.h"
#include "support/fixtures.h"
#include "support/jet_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qv;
using namespace qv::test;

namespace {

// 61 students of three courses, a school record, a teacher table of mixed
// values and no wzfinfo; rooms generated in grade order.
std::unique_ptr<Database> current(Fixture &fx)
{
    auto db = fx.gradeDb("now.mdb", {{"语文", 120}, {"数学", 120}, {"英语"}});
    Database::Transaction t(*db);
    for (int i = 1; i <= 61; ++i)
        Fixture::addStudent(*db, QString::number(1000 + i), QStringLiteral("学生%1").arg(i), QString::number(1 + i % 3),
                            {80.0, 90.5, 70.0}, 240.5 - i);
    db->exec(xxnjinfoCreateSql());
    db->exec("insert into xxnjinfo values('某某学校','九年级')");
    db->exec("create table teacher(班级 text(12), 语文 text(10), 人数 long, 均分 double, 照片 longbinary)");
    db->exec("insert into teacher values(?,?,?,?,?)", {"1", "王老师", 45, 88.25, QByteArray("\x01\x02", 2)});
    db->exec("insert into teacher values(?,?,?,?,?)", {"2", QVariant(), 3, QVariant(), QVariant()});
    db->exec("insert into teacher values(?,?,?,?,?)", {"10", "李老师", QVariant(), 1.5, QVariant()});
    t.commit();
    exam::Options o;
    o.order = exam::Order::Total;
    EXPECT_TRUE(exam::generate(*db, o).ok());
    return db;
}

// Every row of a table in table order, each value with its storage class.
QVector<QStringList> content(Database &db, const QString &table)
{
    QVector<QStringList> out;
    const QStringList cols = db.columnNames(table);
    QStringList sel;
    for (const QString &c : cols)
        sel << QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(quoteName(c));
    for (const auto &row : db.query(QStringLiteral("select %1 from %2 order by rowid").arg(sel.join(','), quoteName(table))).rows) {
        QStringList r;
        for (const QVariant &v : row)
            r << v.toString();
        out << r;
    }
    return out;
}

QStringList declared(Database &db, const QString &table)
{
    QStringList out;
    for (const ColumnInfo &c : db.columns(table))
        out << c.name + ' ' + c.type;
    return out;
}

int refuseMarkSheetReads(void *, int action, const char *table, const char *, const char *, const char *)
{
    return action == SQLITE_READ && table && QString::fromUtf8(table) == QStringLiteral("登分册") ? SQLITE_DENY : SQLITE_OK;
}

}  // namespace

TEST(NextDatabase, APlainFileWithTheSettingsAndTheMarkSheetAsGradeTable)
{
    Fixture fx;
    const QString source = fx.file("now.mdb");
    QStringList sourceTables;
    {
        auto db = current(fx);
        sourceTables = db->tables();
    }
    // The current file has a password; the new one has none.
    setDatabasePassword(source, {}, "pw");
    auto db = Database::open(source, "pw");
    const QByteArray sourceBytes = fileBytes(source);
    const QString target = fx.file("next.mdb");
    // What a killed making of this file left goes; nothing else is left.
    ASSERT_TRUE(writeBytes(fx.file(".next.mdb.0123abcd.tmp"), "left by a kill"));
    const exam::NextResult r = exam::createNextDatabase(*db, target);
    ASSERT_TRUE(r.ok()) << r.message(target).toStdString();
    EXPECT_EQ(QDir(fx.dir()).entryList({".next*"}, QDir::Files | QDir::Hidden), QStringList{});
    EXPECT_EQ(r.copied, (QStringList{"kcinfo", "fsdinfo", "teacher", "xxnjinfo", "xscj"}));
    EXPECT_EQ(r.title(), "操作提示");
    EXPECT_EQ(r.message(target), "你为下次考试新建的数据文件已经成功完成！原有的各种设置表也已成功导入。\n刚新建的文件在： " +
                                     target + "  。你可在本程序的开始页面，选择“打开原有数据”来打开它。");

    EXPECT_TRUE(plainSqliteHeader(target));
    auto next = Database::open(target);
    QStringList tables = next->tables();
    tables.sort();
    EXPECT_EQ(tables, (QStringList{"fsdinfo", "kcinfo", "teacher", "xscj", "xxnjinfo"}));
    for (const QString t : {"kcinfo", "fsdinfo", "teacher", "xxnjinfo"}) {
        const auto rows = content(*db, t);
        ASSERT_FALSE(rows.isEmpty()) << t.toStdString();
        EXPECT_EQ(content(*next, t), rows) << t.toStdString();
        EXPECT_EQ(declared(*next, t), declared(*db, t)) << t.toStdString();
    }
    // xscj is the mark sheet: exam number first, students in seating order, scores empty.
    const auto sheet = content(*db, "登分册");
    ASSERT_EQ(sheet.size(), 61);
    EXPECT_EQ(content(*next, "xscj"), sheet);
    EXPECT_EQ(declared(*next, "xscj"), declared(*db, "登分册"));
    EXPECT_EQ(declared(*next, "teacher"), (QStringList{"班级 text(12)", "语文 text(10)", "人数 long", "均分 double", "照片 longbinary"}));
    EXPECT_EQ(next->columnNames("xscj"), (QStringList{"考号", "学号", "姓名", "班级", "语文", "数学", "英语", "总分"}));
    EXPECT_EQ(sheet[0][0], "text:'1'");
    EXPECT_EQ(sheet[0][1], "text:'1001'");
    EXPECT_EQ(sheet[60][4], "null:NULL");
    EXPECT_EQ(next->scalar("select count(*) from xscj where 语文 is null and 数学 is null and 英语 is null and 总分 is null")
                  ->toInt(),
              61);
    // The current file is only read: its tables and every byte as they were.
    EXPECT_EQ(db->tables(), sourceTables);
    db.reset();
    ASSERT_FALSE(sourceBytes.isEmpty());
    EXPECT_EQ(fileBytes(source), sourceBytes);
}

TEST(NextDatabase, RefusalsLeaveNoFileAndNeverTouchAnExistingOne)
{
    Fixture fx;
    auto db = current(fx);
    const QString target = fx.file("next.mdb");

    // An existing file stays as it was.
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    auto r = exam::createNextDatabase(*db, target);
    EXPECT_EQ(r.problem, exam::NextProblem::TargetExists);
    EXPECT_EQ(r.message(target), "你新建的文件已经存在，请更换一个新的！");
    EXPECT_EQ(fileBytes(target), "keep me");
    QFile::remove(target);

    // A failing copy removes the new file.
    db->setAuthorizerForTest(refuseMarkSheetReads, nullptr);
    r = exam::createNextDatabase(*db, target);
    db->setAuthorizerForTest(nullptr, nullptr);
    EXPECT_EQ(r.problem, exam::NextProblem::Database);
    EXPECT_EQ(r.copied, (QStringList{"kcinfo", "fsdinfo", "teacher", "xxnjinfo"}));  // the file was made
    EXPECT_TRUE(r.message(target).startsWith("新建下次考试的数据文件时出错，没有生成新文件。"));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + "-journal"));

    // The new file is written under a hidden name of its own and renamed at
    // the end: what blocks the target's own journal name (a folder of that
    // name) does not stop it, and the file it makes is whole.
    ASSERT_TRUE(QDir().mkdir(target + "-journal"));
    r = exam::createNextDatabase(*db, target);
    EXPECT_TRUE(r.ok()) << r.message(target).toStdString();
    ASSERT_TRUE(QDir().rmdir(target + "-journal"));
    EXPECT_EQ(Database::open(target)->tables().size(), 5);
    ASSERT_TRUE(QFile::remove(target));

    // The mark sheet no longer matches the courses.
    db->exec("insert into kcinfo values('物理',100,60,80,30)");
    r = exam::createNextDatabase(*db, target);
    EXPECT_EQ(r.problem, exam::NextProblem::CoursesDiffer);
    EXPECT_EQ(r.message(target), "登分册的课程与现在设置的课程不一致，请先重新“生成考场考号、登分册”！");
    EXPECT_FALSE(QFileInfo::exists(target));

    db->exec("drop table 登分册");
    r = exam::createNextDatabase(*db, target);
    EXPECT_EQ(r.problem, exam::NextProblem::NoMarkSheet);
    EXPECT_EQ(r.message(target), "登分册 不存在，请先点击左边的“生成考场考号、登分册”！");
    EXPECT_FALSE(QFileInfo::exists(target));
}
