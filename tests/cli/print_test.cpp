// qorvane-cli print: the notices of a class saved as a PDF whose text reads
// back as printed, and the refusals that leave no file behind.
#include "state/database.h"
#include "support/fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Class 1 of four students (one with an 8-digit 学号) and one student of class 2.
QString gradeFile(Fixture &fx, int courses = 2)
{
    // Courses beyond the first two are named 课程3 and onward, so courses = 10 gives ten courses.
    QList<CourseRow> list{{"语文"}, {"数学"}};
    for (int i = 2; i < courses; ++i)
        list << CourseRow{QStringLiteral("课程%1").arg(i + 1)};
    auto db = fx.gradeDb("g.mdb", list);
    // Pads each student's scores with 60 up to the course count.
    const auto scores = [&](double a, double b) {
        QVariantList v{a, b};
        while (v.size() < courses)
            v << 60.0;
        return v;
    };
    Fixture::addStudent(*db, "1001", "张三", "1", scores(80, 90));
    Fixture::addStudent(*db, "1002", "李四", "1", scores(95, 60));
    Fixture::addStudent(*db, "1003", "王五", "1", scores(88.5, 70));
    // The 8-digit 学号 checks that a long number still reads back as one word at the start of its
    // line.
    Fixture::addStudent(*db, "20260004", "欧阳明", "1", scores(100, 100));
    Fixture::addStudent(*db, "2001", "赵六", "2", scores(99, 99));
    return db->path();
}

// The lines of a PDF's text, as laid out on the page, split at blanks.
QVector<QStringList> pdfLines(const QString &pdf)
{
    QProcess run;
    run.start(QStandardPaths::findExecutable("pdftotext"), {"-layout", "-enc", "UTF-8", pdf, "-"});
    EXPECT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 0);
    QVector<QStringList> out;
    static const QRegularExpression blanks("\\s+");
    // \s+ also matches the form feed between pages, so all pages read as one list of lines.
    for (const QString &line : QString::fromUtf8(run.readAllStandardOutput()).split('\n'))
        if (const QStringList t = line.split(blanks, Qt::SkipEmptyParts); !t.isEmpty())
            out << t;
    return out;
}

}  // namespace

TEST(CliPrint, ConciseNoticesOfAClassReadBackFromThePdf)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    Fixture fx;
    const QString file = gradeFile(fx);
    // The notices read the class tables that analyze builds. Without it, print refuses, as the
    // next test shows.
    CliRun r = runCli({"analyze", file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString pdf = fx.file("通知单.pdf");
    r = runCli({"print", file, "notices-concise", pdf, "--class", "1", "--date", "2026-07-03"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("4 名学生")) << r.out.toStdString();

    // 学号 姓名 班级 班级名次 年级名次, and the total on the score line.
    const QList<QStringList> expected{{"20260004", "欧阳明", "1", "1", "1", "200"},
                                      {"1001", "张三", "1", "2", "3", "170"},
                                      {"1003", "王五", "1", "3", "4", "158.5"},
                                      {"1002", "李四", "1", "4", "5", "155"}};
    const QVector<QStringList> lines = pdfLines(pdf);
    QStringList order;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList &l = lines[i];
        // Only class 1 is printed, so 赵六 of class 2 must appear nowhere.
        if (l.first() == "2001" || l.contains("赵六"))
            ADD_FAILURE() << "a student of class 2 on the notices of class 1";
        for (const QStringList &e : expected) {
            if (l.first() != e[0])
                continue;
            order << e[0];
            // Totals are 200, 170, 158.5 and 155 in class 1. Adding 赵六's 198, the grade ranks are
            // 1, 3, 4 and 5.
            EXPECT_EQ(l, e.mid(0, 5));
            // The score block sits two lines below: the next line ends with 总分, and the one after
            // ends with the total.
            ASSERT_GE(lines.size(), i + 3);
            EXPECT_EQ(lines[i + 1].last(), "总分");
            EXPECT_EQ(lines[i + 2].last(), e[5]);
        }
    }
    EXPECT_EQ(order, (QStringList{"20260004", "1001", "1003", "1002"}));
    int footers = 0;
    for (const QStringList &l : lines)
        if (l.first().startsWith("*") && l.join(' ').contains("打印时间：2026/7/3"))
            ++footers;
    EXPECT_EQ(footers, 1);
}

TEST(CliPrint, RefusalsLeaveNoFileAndNeverOverwrite)
{
    Fixture fx;
    // Not analysed, so the class tables and the position table are both missing.
    const QString file = gradeFile(fx);  // not analysed: no class tables
    Fixture fx10;
    // Ten courses are more than the notices can lay out.
    const QString ten = gradeFile(fx10, 10);
    const QString pdf = fx.file("a.pdf");
    const struct {
        QString file;
        QStringList options;
        QString says;
    } cases[] = {
        {file, {"--class", "1"}, "我需要的表不存在，无法打印！"},
        {file, {"--class", "1", "--content", "both"}, "我需要的位置分分析表不存在，无法打印！"},
        {ten, {"--class", "1"}, "你的课程数目太多了"},
    };
    for (const auto &c : cases)
        for (const char *kind : {"notices-concise", "notices-detailed"}) {
            const CliRun r = runCli(QStringList{"print", c.file, kind, pdf} + c.options);
            EXPECT_EQ(r.code, 5) << kind << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(pdf));
        }

    // An existing output file stays as it was.
    ASSERT_EQ(runCli({"analyze", file}).code, 0);
    QFile keep(pdf);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("keep");
    keep.close();
    // The file now exists, so this run is refused even though the tables are there.
    const CliRun r = runCli({"print", file, "notices-detailed", pdf, "--class", "1"});
    EXPECT_EQ(r.code, 5);
    EXPECT_TRUE(r.err.contains("已经存在")) << r.err.toStdString();
    EXPECT_EQ(fileBytes(pdf), QByteArray("keep"));
    // Detailed notices of the same class: one page per student.
    const QString other = fx.file("b.pdf");
    const CliRun d = runCli({"print", file, "notices-detailed", other, "--class", "1", "--comment", "好"});
    EXPECT_EQ(d.code, 0) << d.err.toStdString();
    // Class 1 has four students, and one page per student gives four pages.
    EXPECT_TRUE(d.out.contains("（4 页）")) << d.out.toStdString();
}

// Without a session (no XDG_RUNTIME_DIR), print and chart say nothing but
// their own Chinese words.
TEST(CliPrint, NoEnglishNotesWithoutASession)
{
    Fixture fx;
    const QString file = gradeFile(fx);
    ASSERT_EQ(runCli({"analyze", file}).code, 0);
    ASSERT_EQ(runCli({"compare", file}).code, 0);
    // With both variables removed, no platform is chosen from the environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    env.remove("QT_QPA_PLATFORM");
    const QList<QStringList> commands{{"print", file, "notices-concise", fx.file("a.pdf"), "--class", "1"},
                                      {"chart", file, fx.file("b.png"), "--item", "科人平分"}};
    for (const QStringList &args : commands) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(cliPath(), args);
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << args.first().toStdString() << err.toStdString();
        // Standard error must be exactly empty, so any platform warning fails.
        EXPECT_EQ(err, QString()) << args.first().toStdString();
    }
}
