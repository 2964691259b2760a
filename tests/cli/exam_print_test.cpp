// qorvane-cli print of the exam documents: PDFs whose text reads back as
// printed, and the refusals that leave no file behind.
#include "state/database.h"
#include "support/fixtures.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>

using namespace qv;
using namespace qv::test;

namespace {

// 考场考号信息 and 登分册 of `n` students in rooms of 30 (prefix 2019),
// classes 1, 2, 3 in turn; school 一中, grade 九年级.
QString seatedFile(Fixture &fx, int n)
{
    // gradeDb builds the grade database with the two courses. The tables added below are the ones
    // the print command reads: 学校 and 年级 for titles, the seats, and the empty mark book.
    auto db = fx.gradeDb(QStringLiteral("e.mdb"), {{QStringLiteral("语文")}, {QStringLiteral("数学")}});
    db->exec(QStringLiteral("create table xxnjinfo(学校 text(50), 年级 text(50))"));
    db->exec(QStringLiteral("insert into xxnjinfo values(?,?)"), {QStringLiteral("一中"), QStringLiteral("九年级")});
    // quoteName wraps the Chinese table names. This table holds one row per seat: exam number,
    // room, student number, name and class.
    db->exec(QStringLiteral("create table %1(考号 text(30),考场 text(20),学号 text(20),姓名 text(10),班级 text(12))")
                 .arg(quoteName("考场考号信息")));
    // 登分册 carries the same students with a score column per course and the total, all inserted as
    // null, since mark sheets are printed before marking.
    db->exec(QStringLiteral("create table %1(考号 text(30),学号 text(20),姓名 text(10),班级 text(12),语文 single,数学 single,总分 single)")
                 .arg(quoteName("登分册")));
    // All inserts run in one transaction, committed at the end. With n = 0 the loop adds nothing,
    // and the refusal test relies on those empty tables.
    Database::Transaction t(*db);
    for (int k = 0; k < n; ++k) {
        // Worked case: k = 60 gives exam number 20190061, student 5061, 学生61, class 60 % 3 + 1 = 1
        // and room 60 / 30 + 1 = 3. That is the last seat card the first test looks for.
        const QString number = QString::number(20190001 + k), student = QString::number(5001 + k);
        const QString name = QStringLiteral("学生%1").arg(k + 1), klass = QString::number(k % 3 + 1);
        db->exec(QStringLiteral("insert into %1 values(?,?,?,?,?)").arg(quoteName("考场考号信息")),
                 {number, QStringLiteral("第%1考场").arg(k / 30 + 1), student, name, klass});
        db->exec(QStringLiteral("insert into %1 values(?,?,?,?,null,null,null)").arg(quoteName("登分册")),
                 {number, student, name, klass});
    }
    t.commit();
    return db->path();
}

// The pages of a PDF's text, each as its lines split at blanks.
QVector<QVector<QStringList>> pdfPages(const QString &pdf)
{
    QProcess run;
    run.start(QStandardPaths::findExecutable("pdftotext"), {"-layout", "-enc", "UTF-8", pdf, "-"});
    // Checks use EXPECT, because gtest allows ASSERT only in functions returning void.
    EXPECT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 0);
    QVector<QVector<QStringList>> pages;
    static const QRegularExpression blanks("\\s+");
    // pdftotext ends each page with a form feed, so splitting on '\f' gives one piece per page
    // plus an empty tail.
    for (const QString &page : QString::fromUtf8(run.readAllStandardOutput()).split('\f')) {
        QVector<QStringList> lines;
        // Lines with no words are dropped, so every kept line has at least one word.
        for (const QString &line : page.split('\n'))
            if (const QStringList t = line.split(blanks, Qt::SkipEmptyParts); !t.isEmpty())
                lines << t;
        // Pages with no text, such as the piece after the last form feed, are not kept.
        // pages.size() then equals the number of printed pages.
        if (!lines.isEmpty())
            pages << lines;
    }
    return pages;
}

// l.first() always exists, because pdfPages keeps only lines that have words.
int linesStartingWith(const QVector<QStringList> &page, const QString &first)
{
    int n = 0;
    for (const QStringList &l : page)
        n += l.first().startsWith(first) ? 1 : 0;
    return n;
}

}  // namespace

TEST(CliExamPrint, TheFourDocumentsReadBackFromTheirPdfs)
{
    // The test is skipped rather than failed where pdftotext cannot be found, since the PDFs are
    // only checked through its text.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    Fixture fx;
    // 61 students in rooms of 30 fill rooms of 30, 30 and 1.
    const QString file = seatedFile(fx, 61);

    // Seat cards: 14 a page, each card's line as stored.
    QString pdf = fx.file("cards.pdf");
    CliRun r = runCli({"print", file, "seat-cards", pdf, "--title", "一中期末考号单", "--date", "2026-07-03"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    auto pages = pdfPages(pdf);
    // 61 cards at 14 a page: four full pages hold 56, and the fifth holds the remaining 5.
    ASSERT_EQ(pages.size(), 5);
    EXPECT_EQ(pages[0].first(), QStringList{"一中期末考号单"});
    EXPECT_TRUE(pages[0].contains(QStringList{"20190001", "第1考场", "5001", "学生1", "1"}));
    EXPECT_TRUE(pages[4].contains(QStringList{"20190061", "第3考场", "5061", "学生61", "1"}));
    EXPECT_EQ(linesStartingWith(pages[0], "2019"), 14);
    EXPECT_EQ(linesStartingWith(pages[4], "2019"), 5);

    // Door signs: a page per room with its numbers.
    pdf = fx.file("doors.pdf");
    r = runCli({"print", file, "door-signs", pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[1].contains(QStringList{"第2考场"}));
    // Room 2 holds k = 30 to 59, so its sign shows the range 20190031 — 20190060.
    EXPECT_TRUE(pages[1].contains((QStringList{"考号：20190031", "—", "20190060"})));
    // Room 3 holds only k = 60, so its sign shows the single number.
    EXPECT_TRUE(pages[2].contains(QStringList{"考号：20190061"}));

    // The room list of class 3: its 20 students on one page, titled.
    pdf = fx.file("class3.pdf");
    r = runCli({"print", file, "room-list", pdf, "--class", "3"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    pages = pdfPages(pdf);
    // Class 3 is k % 3 == 2, that is k = 2, 5, …, 59, which gives 20 students on one page.
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains((QStringList{"一中九年级3", "班考场信息"})));
    EXPECT_EQ(linesStartingWith(pages[0], "2019"), 20);
    EXPECT_TRUE(pages[0].contains((QStringList{"20190003", "第1考场", "5003", "学生3", "3"})));

    // Mark sheets: 44 a page, two pages per course, numbered from 1 in each.
    pdf = fx.file("sheets.pdf");
    r = runCli({"print", file, "mark-sheets", pdf, "--date", "2026-07-03"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    pages = pdfPages(pdf);
    // 61 rows at 44 a page make 44 + 17. Each course gets two pages, and two courses make four.
    ASSERT_EQ(pages.size(), 4);
    const QStringList courses{"语文", "语文", "数学", "数学"};
    for (int p = 0; p < 4; ++p) {
        // Odd p is the second page of a course, which holds the remaining 17 rows.
        EXPECT_EQ(linesStartingWith(pages[p], "2019"), p % 2 ? 17 : 44);
        // The header line, however the blanks of "学 号" read back.
        EXPECT_EQ(std::count_if(pages[p].begin(), pages[p].end(),
                                [&](const QStringList &l) { return l.join(QString()) == "考号学号姓名班级|" + courses[p]; }),
                  1);
        // The page number restarts for each course: p % 2 + 1 gives 1, 2, 1, 2.
        EXPECT_TRUE(pages[p].back().join(' ').endsWith(QStringLiteral("页号： %1").arg(p % 2 + 1)))
            << pages[p].back().join(' ').toStdString();
    }
    // --course limits the sheets to one course, which gives its two pages.
    r = runCli({"print", file, "mark-sheets", fx.file("math.pdf"), "--course", "数学"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(pdfPages(fx.file("math.pdf")).size(), 2);
}

TEST(CliExamPrint, RefusalsLeaveNoFile)
{
    Fixture fx;
    const QString seated = seatedFile(fx, 3);
    const QString bare = fx.smallGradeDb("bare.mdb");
    // The tables without a student; and three students but no course.
    Fixture emptyFx, noCourseFx;
    // seatedFile always names its file e.mdb, so each file needs its own fixture to stay apart.
    const QString empty = seatedFile(emptyFx, 0);
    const QString noCourse = seatedFile(noCourseFx, 3);
    // Only the kcinfo rows are removed. Students remain but no course is set, for the last case.
    Database::open(noCourse)->exec(QStringLiteral("delete from kcinfo"));
    const struct {
        QStringList args;
        int code;
        QString says;
    } cases[] = {
        {{"print", bare, "seat-cards"}, 5, "考场考号信息不存在"},
        {{"print", bare, "mark-sheets"}, 5, "登分册 不存在"},
        {{"print", seated, "mark-sheets", "--course", "体育"}, 5, "没有“体育”这门课程"},
        {{"print", seated, "room-list", "--class", "x"}, 1, "--class"},
        {{"print", seated, "door-signs", "--class", "1"}, 1, "--class 不能用于 door-signs"},
        // Nothing to print: refused, never a blank PDF.
        {{"print", empty, "door-signs"}, 5, "考场考号信息 里没有任何学生"},
        {{"print", empty, "seat-cards"}, 5, "考场考号信息 里没有任何学生"},
        {{"print", empty, "room-list"}, 5, "考场考号信息 里没有任何学生"},
        {{"print", seated, "room-list", "--class", "5"}, 5, "考场考号信息 里没有5班的学生"},
        {{"print", empty, "mark-sheets"}, 5, "登分册 里没有任何学生"},
        {{"print", noCourse, "mark-sheets"}, 5, "还没有设置任何课程"},
    };
    for (const auto &c : cases) {
        const QString pdf = fx.file("out.pdf");
        QStringList args = c.args;
        // The output path goes in at index 3, after print, the file and the kind, so the case
        // lists leave it out.
        args.insert(3, pdf);
        const CliRun r = runCli(args);
        // Exit 1 marks a bad option and exit 5 a refused job.
        EXPECT_EQ(r.code, c.code) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        // Every case uses the same path, so a file left by any refusal fails this check.
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}
