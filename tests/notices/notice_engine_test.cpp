// The notices of a class read from the analysis tables, and the concise and
// detailed page layouts they print as.
#include "analysis/preparation.h"
#include "notices/notices.h"
#include "output/page_writer.h"
#include "positions/positions_support.h"

#include <QDate>

using namespace qv;
using namespace qv::notices;
using namespace qv::test;

namespace {

// A class of `n` students in class 1 (two courses; totals all different,
// best last), analysed, with position rules for both courses, and one
// student of class 2.
std::unique_ptr<Database> noticeGrade(Fixture &fx, int n, bool positions = false,
                                  const QStringList &courses = {QStringLiteral("语文"), QStringLiteral("数学")},
                                  const QString &firstNumber = QStringLiteral("1001"))
{
    QList<CourseRow> rows;
    for (const QString &c : courses)
        rows << CourseRow{c};
    auto db = fx.gradeDb(QStringLiteral("n.mdb"), rows);
    {
        Database::Transaction t(*db);
        const qint64 base = firstNumber.toLongLong();
        for (int i = 0; i < n; ++i) {
            QVariantList scores;
            double total = 0;
            for (int c = 0; c < courses.size(); ++c) {
                scores << double(50 + i + c);
                total += 50 + i + c;
            }
            Fixture::addStudent(*db, QString::number(base + i), QStringLiteral("学生%1").arg(i + 1),
                                QStringLiteral("1"), scores, total);
        }
        Fixture::addStudent(*db, QStringLiteral("2001"), QStringLiteral("别班"), QStringLiteral("2"),
                            QVariantList(courses.size(), 99.0), 99.0 * courses.size());
        t.commit();
    }
    analyseGrade(*db);
    if (positions) {
        QList<QStringList> rules;
        for (const QString &c : courses)
            rules << QStringList{"定分", c, "60", "101", "15"} << QStringList{"定分", c, "0", "60", "10"};
        writeRules(*db, rules);
        EXPECT_TRUE(convertPositions(*db).ok);
        EXPECT_TRUE(positionStatistics(*db, {}).ok);
    }
    return db;
}

NoticeClass load(Database &db, Content content, int klass = 1)
{
    const LoadResult r = loadNotices(db, klass, content);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    return r.data;
}

// Notices on each sheet, counted by their note labels.
QVector<int> noticesPerPage(const RecordingPageWriter &w)
{
    QVector<int> out(w.pageCount(), 0);
    for (const PageOp &o : w.ops)
        if (o.kind == PageOp::Text && o.text == QStringLiteral("附言："))
            ++out[o.page - 1];
    return out;
}

constexpr double MmPerPoint = 25.4 / 72.0;

// Everything drawn lies on the printable area.
void expectOnPage(const RecordingPageWriter &w)
{
    ASSERT_FALSE(w.ops.isEmpty());
    for (const PageOp &o : w.ops) {
        if (o.kind == PageOp::Text) {
            EXPECT_LE(o.y + o.size * MmPerPoint, PageWriter::PageHeight + 1e-9) << o.text.toStdString();
            // Columns are measured as the print fonts draw digits (wider than
            // half an em); the cut line's blanks are narrower than that.
            RecordingPageWriter measure;
            measure.setFontSize(o.size);
            const QStringList pieces = o.pieces();
            const double width = pieces.size() > 1 ? PageWriter::fitWidth(pieces.back(), o.size)
                                                   : measure.textWidth(pieces.back());
            EXPECT_LE(o.pieceX.back() + width, PageWriter::PageWidth) << o.text.toStdString();
        } else if (o.kind == PageOp::Line) {
            EXPECT_LE(std::max(o.y, o.y2), PageWriter::PageHeight);
            EXPECT_LE(std::max(o.x, o.x2), PageWriter::PageWidth);
        }
    }
}

QVector<const PageOp *> textsStarting(const RecordingPageWriter &w, const QString &start)
{
    QVector<const PageOp *> out;
    for (const PageOp &o : w.ops)
        if (o.kind == PageOp::Text && o.text.startsWith(start))
            out << &o;
    return out;
}

}  // namespace

TEST(NoticeData, RealScoresInTableOrderUpToTheStatisticRows)
{
    Fixture fx;
    auto db = noticeGrade(fx, 3);
    // A decimal score shows in its shortest form, a blank one as nothing.
    db->exec("update `1` set `语文`=85.5 where `学号`='1002'");
    db->exec("update `1` set `数学`=null where `学号`='1002'");
    ASSERT_GT(db->scalar("select count(*) from `1` where `学号`='******'")->toInt(), 0);
    const NoticeClass d = load(*db, Content::Real);
    EXPECT_EQ(d.courses, (QStringList{"语文", "数学"}));
    ASSERT_EQ(d.students.size(), 3);
    EXPECT_EQ(d.students[0].number, "1003");
    EXPECT_EQ(d.students[0].total, "105");
    EXPECT_EQ(d.students[0].classRank, "1");
    EXPECT_EQ(d.students[0].gradeRank, "2");
    EXPECT_EQ(d.students[1].scores, (QStringList{"85.5", ""}));
    EXPECT_EQ(findStudent(d, " 1001 "), 2);
    EXPECT_EQ(findStudent(d, "01001"), 2);
    EXPECT_EQ(findStudent(d, "9"), -1);
    // A course added to the list after the analysis prints nothing.
    db->exec("insert into kcinfo(`课程`) values('物理')");
    EXPECT_EQ(load(*db, Content::Real).students[1].scores, (QStringList{"85.5", "", ""}));
}

TEST(NoticeData, MissingTablesAndClassChoice)
{
    Fixture fx;
    auto db = noticeGrade(fx, 2);
    EXPECT_EQ(noticeClass(" 3班"), 3);
    EXPECT_EQ(noticeClass(""), 0);
    EXPECT_EQ(noticeClass("31"), 0);
    EXPECT_EQ(loadNotices(*db, 0, Content::Real).problem, Problem::NoClass);
    EXPECT_EQ(loadNotices(*db, 5, Content::Real).problem, Problem::RealMissing);
    // The analysis is there but no position table: both position contents.
    EXPECT_EQ(loadNotices(*db, 1, Content::RealAndPosition).problem, Problem::PositionMissing);
    EXPECT_EQ(loadNotices(*db, 1, Content::Position).problem, Problem::PositionMissing);
    EXPECT_EQ(problemText(Problem::RealMissing),
              "我需要的表不存在，无法打印！请先在“成绩分析”页面点击“生成统计表”，便可自动生成我要的表格！");
    EXPECT_EQ(problemText(Problem::PositionMissing),
              "我需要的位置分分析表不存在，无法打印！请先在“成绩分析”--->点击“生成统计表”；\n"
              "然后再进入“位置分分析”--->点击“生成统计表”，便可自动生成我要的表格！");
    EXPECT_EQ(problemTitle(Problem::PositionMissing), "统计表不全");
    EXPECT_EQ(problemTitle(Problem::NoClass), "班级选定错误");
}

// Two students with one 学号: each keeps his own class rank and his own row
// of the position table.
TEST(NoticeData, StudentsSharingANumberKeepTheirOwnRanksAndPositionRows)
{
    Fixture fx;
    auto db = fx.gradeDb("s.mdb", {{"语文"}, {"数学"}});
    Fixture::addStudent(*db, "1001", "甲", "1", {95, 95}, 190);
    Fixture::addStudent(*db, "1001", "乙", "1", {50, 50}, 100);
    Fixture::addStudent(*db, "1003", "丙", "1", {70, 70}, 140);
    analyseGrade(*db);
    writeRules(*db, {{"定分", "语文", "90", "101", "15"}, {"定分", "语文", "0", "90", "10"},
                     {"定分", "数学", "90", "101", "15"}, {"定分", "数学", "0", "90", "10"}});
    ASSERT_TRUE(convertPositions(*db).ok);
    ASSERT_TRUE(positionStatistics(*db, {}).ok);
    // Put 乙 first in the position table: matching goes by 学号 and 姓名.
    db->exec("update `1班位置分` set `姓名`=case `姓名` when '甲' then '乙' when '乙' then '甲' else `姓名` end, "
             "`位置分总分`=case `姓名` when '甲' then 20 when '乙' then 30 else `位置分总分` end");

    const NoticeClass real = load(*db, Content::Real);
    ASSERT_EQ(real.students.size(), 3);
    EXPECT_EQ(real.students[0].name, "甲");
    EXPECT_EQ(real.students[0].classRank, "1");
    EXPECT_EQ(real.students[2].name, "乙");
    EXPECT_EQ(real.students[2].classRank, "3");

    const NoticeClass both = load(*db, Content::RealAndPosition);
    ASSERT_EQ(both.students.size(), 3);
    QMap<QString, QString> totals;
    for (const NoticeStudent &s : both.students) {
        EXPECT_TRUE(s.hasPositionRow) << s.name.toStdString();
        totals[s.name] = s.positionTotal;
    }
    const QStringList stored = column(*db, "1班位置分", "位置分总分", "where `姓名`='甲'") +
                               column(*db, "1班位置分", "位置分总分", "where `姓名`='乙'");
    EXPECT_EQ(totals["甲"], stored[0]);
    EXPECT_EQ(totals["乙"], stored[1]);
    EXPECT_NE(totals["甲"], totals["乙"]);

    // With position scores the ranks are those of the student's position
    // row (班名次w, 位置分名次), not his real ones.
    for (Content content : {Content::RealAndPosition, Content::Position}) {
        const NoticeClass d = load(*db, content);
        ASSERT_EQ(d.students.size(), 3);
        for (const NoticeStudent &s : d.students) {
            const QString where = QStringLiteral("where `姓名`='%1'").arg(s.name);
            EXPECT_EQ(s.classRank, column(*db, "1班位置分", "班名次w", where).value(0)) << s.name.toStdString();
            EXPECT_EQ(s.gradeRank, column(*db, "1班位置分", "位置分名次", where).value(0)) << s.name.toStdString();
        }
        const auto jia = std::find_if(d.students.begin(), d.students.end(), [](const NoticeStudent &s) { return s.name == "甲"; });
        ASSERT_NE(jia, d.students.end());
        EXPECT_NE(jia->classRank, real.students[0].classRank);
    }
}

TEST(NoticeLayout, PrintSingleLineCountsCharactersNotHalves)
{
    RecordingPageWriter w;
    // 80 characters, one of them outside the basic plane at the cut.
    const QString note = QString(34, QChar(0x597D)) + QString::fromUcs4(U"\U00020000") + QString(45, QChar(0x597D));
    printSingleLine(w, note, 25, 35);
    printSingleLine(w, QString(), 25, 35);
    ASSERT_EQ(w.ops.size(), 4);
    QVector<int> lengths;
    for (const PageOp &o : w.ops) {
        EXPECT_EQ(o.x, 25);
        lengths << int(o.text.toUcs4().size());
    }
    EXPECT_EQ(lengths, (QVector<int>{35, 35, 10, 0}));
    EXPECT_TRUE(w.ops[0].text.endsWith(QString::fromUcs4(U"\U00020000")));
}

TEST(NoticeLayout, ConciseThirteenStudentsOnPagesOfSixSixOne)
{
    Fixture fx;
    auto db = noticeGrade(fx, 13);
    RecordingPageWriter w;
    w.setPrintDate(QDate(2026, 7, 3));
    printConcise(w, load(*db, Content::Real), {true, {}, QStringLiteral("2009年9月1日上午9时报名开学。")});
    EXPECT_TRUE(w.ended);
    EXPECT_EQ(noticesPerPage(w), (QVector<int>{6, 6, 1}));
    EXPECT_EQ(textsStarting(w, "* * * * ").size(), 13);
    const auto footers = textsStarting(w, "* 此表由“Qorvane”自动生成。请将此通知单剪开后分发给每个学生。");
    ASSERT_EQ(footers.size(), 1);
    EXPECT_EQ(footers[0]->page, 3);
    EXPECT_EQ(footers[0]->text, "* 此表由“Qorvane”自动生成。请将此通知单剪开后分发给每个学生。   打印时间：2026/7/3\t页号： 3");
    EXPECT_EQ(footers[0]->size, 9);
    EXPECT_EQ(footers[0]->x, 30);
    // No title: the first notice's rule 2 mm below the top (the rule at y + 1).
    ASSERT_EQ(w.ops[0].kind, PageOp::Line);
    EXPECT_EQ(w.ops[0].y, 3);
    // Headers 黑体, values 宋体, all 12 point.
    const PageOp *header = w.find("学号\t姓名\t班级\t班级名次\t年级名次");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->font, "黑体");
    const PageOp *identity = w.find("1013\t学生13\t1\t1\t\t");
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity->font, "宋体");
    EXPECT_EQ(identity->size, 12);
    EXPECT_EQ(w.find("\t语文\t数学\t总分")->font, "黑体");
    EXPECT_NE(w.find("\t62\t63\t125"), nullptr);
    // No notice for a statistic row.
    for (const QString &t : w.texts())
        EXPECT_FALSE(t.startsWith("******"));
    expectOnPage(w);

    // Five notices with a four-line note fill the first sheet to its
    // bottom: the footer goes on a second.
    Fixture fx5;
    auto five = noticeGrade(fx5, 5);
    RecordingPageWriter full;
    printConcise(full, load(*five, Content::Real), {true, {}, QStringLiteral("一\n二\n三\n四")});
    EXPECT_EQ(noticesPerPage(full), (QVector<int>{5, 0}));
    EXPECT_EQ(textsStarting(full, "* 此表由")[0]->page, 2);
    expectOnPage(full);
}

TEST(NoticeLayout, ConciseNoteOfEightyCharactersAndTwoLineNotesStayOnThePage)
{
    Fixture fx;
    auto db = noticeGrade(fx, 13);
    const NoticeClass d = load(*db, Content::Real);
    {
        RecordingPageWriter w;
        printConcise(w, d, {true, {}, QString(80, QChar(0x5B66))});
        QVector<int> lengths;
        for (const PageOp &o : w.pageOps(1))
            if (o.kind == PageOp::Text && o.text.startsWith(QChar(0x5B66)) && o.text.count(QChar(0x5B66)) == o.text.size()) {
                EXPECT_EQ(o.x, 25);
                lengths << int(o.text.size());
            }
        ASSERT_GE(lengths.size(), 3);
        EXPECT_EQ(lengths.mid(0, 3), (QVector<int>{35, 35, 10}));
        expectOnPage(w);
    }
    {
        // Six notices with a two-line note would run past the bottom: the
        // sixth starts the next sheet.
        RecordingPageWriter w;
        printConcise(w, d, {true, QStringLiteral("一中九年级3班成绩通知单"), QStringLiteral("第一行\r\n第二行")});
        const QVector<int> pages = noticesPerPage(w);
        ASSERT_GE(pages.size(), 3);
        EXPECT_EQ(pages[0], 5);
        int all = 0;
        for (int n : pages) {
            EXPECT_LE(n, 6);
            all += n;
        }
        EXPECT_EQ(all, 13);
        const PageOp *title = w.find("一中九年级3班成绩通知单");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->x, 50);
        EXPECT_EQ(title->y, 12);
        EXPECT_EQ(title->size, 16);
        EXPECT_EQ(title->font, "黑体");
        EXPECT_EQ(textsStarting(w, "第二行").size(), 13);
        expectOnPage(w);
    }
}

TEST(NoticeLayout, ConciseContentsAndRanks)
{
    Fixture fx;
    auto db = noticeGrade(fx, 13, true);
    {
        // Real and position scores: at most five to a sheet, a position line each.
        RecordingPageWriter w;
        const NoticeClass d = load(*db, Content::RealAndPosition);
        ASSERT_EQ(d.students.size(), 13);
        printConcise(w, d, {true, {}, {}});
        EXPECT_EQ(noticesPerPage(w), (QVector<int>{5, 5, 3}));
        EXPECT_EQ(textsStarting(w, "位置分\t").size(), 13);
        EXPECT_NE(w.find("位置分\t15\t15\t30"), nullptr);
        expectOnPage(w);
    }
    {
        // Position scores only: the score line is the position line.
        RecordingPageWriter w;
        const NoticeClass d = load(*db, Content::Position);
        ASSERT_EQ(d.students.size(), 13);
        EXPECT_EQ(d.courses, (QStringList{"语文", "数学"}));
        printConcise(w, d, {true, {}, {}});
        EXPECT_EQ(noticesPerPage(w), (QVector<int>{6, 6, 1}));
        EXPECT_EQ(textsStarting(w, "位置分\t").size(), 13);
    }
    {
        // Without ranks.
        RecordingPageWriter w;
        printConcise(w, load(*db, Content::Real), {false, {}, {}});
        EXPECT_EQ(w.find("学号")->text, "学号\t姓名\t班级");
        EXPECT_EQ(w.find("1013\t")->text, "1013\t学生13\t1");
    }
}

// Long numbers and four-character course names: every value stands under
// its header, and nothing runs off the sheet.
TEST(NoticeLayout, ColumnsLineUpWithLongNumbersAndCourseNames)
{
    Fixture fx;
    auto db = noticeGrade(fx, 3, false, {"思想品德", "信息技术", "语文", "综合实践"}, "20260001");
    RecordingPageWriter w;
    printConcise(w, load(*db, Content::Real), {true, {}, {}});
    const auto same = [](const PageOp *header, const PageOp *values, QVector<int> headerCols, QVector<int> valueCols) {
        ASSERT_NE(header, nullptr);
        ASSERT_NE(values, nullptr);
        for (int i = 0; i < headerCols.size(); ++i)
            EXPECT_DOUBLE_EQ(header->pieceX[headerCols[i]], values->pieceX[valueCols[i]]) << i;
    };
    // 班级名次 over the class rank, 年级名次 over the grade rank.
    same(w.find("学号\t"), w.find("20260002\t"), {0, 1, 2, 3, 4}, {0, 1, 2, 3, 5});
    // The print fonts draw digits about 0.6 em wide: the name stays clear of the number.
    const PageOp *identity = w.find("20260002\t");
    EXPECT_GE(identity->pieceX[1] - identity->pieceX[0], 8 * 0.6 * 12 * MmPerPoint + 1);
    same(w.find("\t思想品德"), w.find("\t51\t52"), {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5});
    expectOnPage(w);

    // Nine four-character courses cannot stand side by side at 12 points:
    // their lines are printed smaller and still line up on the page.
    Fixture fx9;
    auto nine = noticeGrade(fx9, 3, false,
                            {"思想品德", "信息技术", "综合实践", "语文阅读", "数学思维", "英语听力", "物理实验",
                             "化学实验", "生物实验"},
                            "20260001");
    RecordingPageWriter small;
    printConcise(small, load(*nine, Content::Real), {true, {}, {}});
    const PageOp *header = small.find("\t思想品德");
    ASSERT_NE(header, nullptr);
    EXPECT_LT(header->size, 12);
    EXPECT_EQ(small.find("学号\t")->size, 12);
    same(header, small.find("\t51\t52"), {1, 5, 9, 10}, {1, 5, 9, 10});
    expectOnPage(small);
}

TEST(NoticeLayout, DetailedClassPartsAndFooters)
{
    Fixture fx;
    auto db = noticeGrade(fx, 3, true);
    DetailedOptions o;
    o.comment = QStringLiteral("学习认真。\r\n继续努力！");
    o.note = QStringLiteral("祝假期愉快！");
    struct Case {
        Content content;
        int parts;
        double footer;
    } cases[] = {{Content::Real, 1, 8}, {Content::Position, 3, 9}, {Content::RealAndPosition, 3, 9}};
    for (const Case &c : cases) {
        RecordingPageWriter w;
        printDetailedClass(w, load(*db, c.content), QStringLiteral("一中九年级1班"), o);
        EXPECT_TRUE(w.ended);
        EXPECT_EQ(w.pageCount(), 3);
        EXPECT_EQ(w.partCount(), c.parts);
        const auto footers = textsStarting(w, "* 此表由“Qorvane”自动生成。   打印时间：");
        ASSERT_EQ(footers.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(footers[i]->page, i + 1);
            EXPECT_EQ(footers[i]->size, c.footer);
            EXPECT_EQ(footers[i]->y, 272);
            EXPECT_TRUE(footers[i]->text.endsWith(c.parts == 1 ? QString(" %1").arg(i + 1) : QString(" 1")));
        }
        const PageOp *title = w.find("一中九年级1班学生3 的成绩通知单");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->page, 1);
        // The comment's two lines at x = 25, the fixed areas below.
        for (const char *line : {"学习认真。", "继续努力！"}) {
            const auto found = textsStarting(w, line);
            ASSERT_EQ(found.size(), 3);
            EXPECT_EQ(found[0]->x, 25);
        }
        EXPECT_EQ(w.find("附言：")->y, 121);
        EXPECT_EQ(w.find("家长意见反馈：")->y, 191);
        QVector<double> rules;
        for (const PageOp &op : w.pageOps(1))
            if (op.kind == PageOp::Line && op.y == op.y2)
                rules << op.y;
        EXPECT_EQ(rules.mid(0, 2), (QVector<double>{19, 21}));
        EXPECT_TRUE(rules.contains(120) && rules.contains(190) && rules.contains(271));
        expectOnPage(w);
    }
    // One student: one page, no title when none is given.
    RecordingPageWriter w;
    const NoticeClass d = load(*db, Content::Real);
    printDetailedStudent(w, d, findStudent(d, "1002"), {}, o);
    EXPECT_EQ(w.pageCount(), 1);
    EXPECT_NE(w.find("1002\t学生2"), nullptr);
    EXPECT_EQ(w.find("1001\t"), nullptr);
    EXPECT_EQ(textsStarting(w, "* 此表由")[0]->size, 9);
}
