// qorvane-cli print … student-reports: one page per student of the class,
// each naming the student with his scores, ranks and averages, read back
// from the PDF with pdftotext.
#include "state/database.h"
#include "support/fixtures.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// The text of each page of a PDF, its lines split at blanks.
QVector<QVector<QStringList>> pdfPages(const QString &pdf)
{
    QProcess run;
    run.start(QStandardPaths::findExecutable("pdftotext"), {"-layout", "-enc", "UTF-8", pdf, "-"});
    EXPECT_TRUE(run.waitForFinished(30000));
    QVector<QVector<QStringList>> out;
    static const QRegularExpression blanks("\\s+");
    for (const QString &page : QString::fromUtf8(run.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts)) {
        QVector<QStringList> lines;
        for (const QString &line : page.split('\n'))
            if (const QStringList t = line.split(blanks, Qt::SkipEmptyParts); !t.isEmpty())
                lines << t;
        if (!lines.isEmpty())
            out << lines;
    }
    return out;
}

QStringList lineStarting(const QVector<QStringList> &page, const QString &first)
{
    for (const QStringList &l : page)
        if (l.first() == first)
            return l;
    return {};
}

}  // namespace

TEST(CliStudentReports, OnePagePerStudentWithTheRightScoresAndRanks)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    Fixture fx;
    QString file;
    {
        auto db = fx.gradeDb("g.mdb", {{"语文"}, {"数学"}});
        Fixture::addStudent(*db, "1001", "张三", "1", {80, 90});
        Fixture::addStudent(*db, "1002", "李四", "1", {95, 60});
        Fixture::addStudent(*db, "1003", "王五", "1", {88.5, 70});
        Fixture::addStudent(*db, "1004", "欧阳明", "1", {100, 100});
        Fixture::addStudent(*db, "2001", "赵六", "2", {99, 99});
        file = db->path();
    }
    ASSERT_EQ(runCli({"analyze", file}).code, 0);
    const QString pdf = fx.file("报告.pdf");
    CliRun r = runCli({"print", file, "student-reports", pdf, "--class", "1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("4 名学生的个人成绩报告")) << r.out.toStdString();

    const QVector<QVector<QStringList>> pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 4);
    const QStringList names{"欧阳明", "张三", "王五", "李四"};  // the class table's order: by 总分
    for (int p = 0; p < pages.size(); ++p) {
        QStringList all;
        for (const QStringList &l : pages[p])
            all << l;
        EXPECT_TRUE(all.join(' ').contains(names[p] + " 成绩报告")) << all.join(' ').toStdString();
        EXPECT_FALSE(all.contains("赵六"));
    }
    // 张三: 语文 80, 4th of the class, 5th of the grade; 数学 90, 2nd and 3rd;
    // averages 90.88 / 92.5 and 80 / 83.8; 总分 170, 2nd and 3rd.
    EXPECT_EQ(lineStarting(pages[1], "语文"), (QStringList{"语文", "80", "4", "5", "90.88", "92.5"}));
    EXPECT_EQ(lineStarting(pages[1], "数学"), (QStringList{"数学", "90", "2", "3", "80", "83.8"}));
    EXPECT_EQ(lineStarting(pages[1], "总分"), (QStringList{"总分", "170", "2", "3", "170.88", "176.3"}));
    EXPECT_EQ(lineStarting(pages[0], "语文"), (QStringList{"语文", "100", "1", "1", "90.88", "92.5"}));

    // Earlier exams: the same file as the first one; refused options.
    const QString second = fx.file("报告2.pdf");
    r = runCli({"print", file, "student-reports", second, "--class", "1", "--earlier", file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(pdfPages(second).size(), 4);
    EXPECT_EQ(runCli({"print", file, "student-reports", fx.file("x.pdf"), "--class", "1", "--earlier"}).code, 1);
    EXPECT_EQ(runCli({"print", file, "student-reports", fx.file("x.pdf")}).code, 1);
    EXPECT_FALSE(QFile::exists(fx.file("x.pdf")));
}
