// The printed exam documents as the page writer records them: rows per page,
// the header line on every page, the footers with their page numbers, the
// titles, and the rows of a class.
#include "exam/exam_documents.h"
#include "output/page_writer.h"
#include "state/database.h"
#include "support/fixtures.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::exam;
using namespace qv::test;

namespace {

// The school and year names every title is built from; joined, they open titles such as
// 某某学校九年级语文登分册.
const Names School{QStringLiteral("某某学校"), QStringLiteral("九年级")};

// 考场考号信息 and 登分册 of `n` students seated with prefix 2019, rooms of
// 30; the classes go round 1, 2, 3 and are written "1", "02", "3班".
std::unique_ptr<Database> seatedYear(Fixture &fx, int n)
{
    auto db = fx.gradeDb(QStringLiteral("e.mdb"), {{QStringLiteral("语文")}, {QStringLiteral("数学")}});
    db->exec(QStringLiteral("create table %1(%2 text(30),%3 text(20),%4 text(20),%5 text(10),%6 text(12))")
                 .arg(quoteName("考场考号信息"), quoteName("考号"), quoteName("考场"), quoteName("学号"), quoteName("姓名"),
                      quoteName("班级")));
    db->exec(QStringLiteral("create table %1(%2 text(30),%3 text(20),%4 text(10),%5 text(12),%6 single,%7 single,%8 single)")
                 .arg(quoteName("登分册"), quoteName("考号"), quoteName("学号"), quoteName("姓名"), quoteName("班级"),
                      quoteName("语文"), quoteName("数学"), quoteName("总分")));
    const QStringList classes{QStringLiteral("1"), QStringLiteral("02"), QStringLiteral("3班")};
    // All inserts go in one transaction, committed before the database is handed back.
    Database::Transaction t(*db);
    for (int k = 0; k < n; ++k) {
        // Exam numbers start at 20190001 and student numbers at 5001, both counting with k. For
        // example, k = 44 gives 20190045 and 5045, the only row on the second page of a 45-student
        // mark sheet.
        const QString number = QString::number(20190001 + k);
        const QString student = QString::number(5001 + k);
        const QString name = QStringLiteral("学生%1").arg(k + 1);
        // k % 3 cycles the classes; with 130 students class 3 gets k = 2, 5, … 128, that is 43
        // rows, and class 02 also gets 43.
        const QString klass = classes[k % 3];
        db->exec(QStringLiteral("insert into %1 values(?,?,?,?,?)").arg(quoteName("考场考号信息")),
                 {number, QStringLiteral("第%1考场").arg(k / 30 + 1), student, name, klass});
        db->exec(QStringLiteral("insert into %1 values(?,?,?,?,null,null,null)").arg(quoteName("登分册")),
                 {number, student, name, klass});
    }
    t.commit();
    return db;
}

// The data lines of a page: the Text operations whose first piece is the
// exam number of a student.
QVector<PageOp> dataLines(const RecordingPageWriter &w, int page)
{
    // Filtering on the 2019 prefix works because only data lines begin with an exam number;
    // headers begin with 考号 and titles with the school name.
    QVector<PageOp> out;
    for (const PageOp &o : w.pageOps(page))
        if (o.kind == PageOp::Text && o.text.startsWith(QStringLiteral("2019")))
            out << o;
    return out;
}

// Matches by prefix, so a header that goes on to name the course can be counted by its fixed
// start.
int countStarting(const RecordingPageWriter &w, int page, const QString &start)
{
    int n = 0;
    for (const QString &t : w.texts(page))
        n += t.startsWith(start) ? 1 : 0;
    return n;
}

// Every text and line of the document stays on the printable area.
void expectOnPage(const RecordingPageWriter &w)
{
    ASSERT_FALSE(w.ops.isEmpty());
    for (const PageOp &o : w.ops) {
        if (o.kind == PageOp::Text) {
            // The font size is in points and 25.4 / 72 turns it into millimetres, so y plus the
            // text height must stay within PageHeight; 1e-9 absorbs rounding.
            EXPECT_LE(o.y + o.size * 25.4 / 72.0, PageWriter::PageHeight + 1e-9) << o.text.toStdString();
        }
        if (o.kind == PageOp::Line) {
            EXPECT_LE(o.y2, PageWriter::PageHeight);
        }
    }
}

// The pieces of the header line stand where the pieces of the data lines stand.
void expectColumnsAligned(const PageOp &header, const PageOp &data)
{
    // Equal piece counts come first, so the loop compares the x of matching pieces.
    ASSERT_EQ(header.pieceX.size(), data.pieceX.size());
    for (int i = 0; i < header.pieceX.size(); ++i)
        EXPECT_DOUBLE_EQ(header.pieceX[i], data.pieceX[i]) << "column " << i;
}

}  // namespace

// 45 students and two courses: each course is its own part of two pages, 44 rows then 1. Page
// numbers restart at 1 in each part, and only the first page of a part has a tab before 页号.
TEST(ExamDocuments, MarkSheetsOneCourseAPartOf44RowsAPageWithHeaderAndFooterOnEveryPage)
{
    Fixture fx;
    auto db = seatedYear(fx, 45);
    RecordingPageWriter w;
    // A fixed print date lets each footer be compared as a whole string.
    w.setPrintDate(QDate(2026, 7, 3));
    printMarkSheets(w, readSheetRows(*db), {QStringLiteral("语文"), QStringLiteral("数学")}, true, School);
    ASSERT_TRUE(w.ended);
    ASSERT_EQ(w.partCount(), 2);
    EXPECT_EQ(w.partPages(1), (QVector<int>{1, 2}));
    EXPECT_EQ(w.partPages(2), (QVector<int>{3, 4}));
    const QString footer = QStringLiteral("* 此表由“Qorvane”自动生成。用于试卷改完后，登记每门课分数。   打印时间：2026/7/3");
    const struct {
        int page, rows;
        QString course, footer;
        bool title;
    } pages[] = {{1, 44, QStringLiteral("语文"), footer + QStringLiteral("\t    页号： 1"), true},
                 {2, 1, QStringLiteral("语文"), footer + QStringLiteral("    页号： 2"), false},
                 {3, 44, QStringLiteral("数学"), footer + QStringLiteral("\t    页号： 1"), true},
                 {4, 1, QStringLiteral("数学"), footer + QStringLiteral("    页号： 2"), false}};
    for (const auto &p : pages) {
        SCOPED_TRACE(p.page);
        const QVector<PageOp> rows = dataLines(w, p.page);
        ASSERT_EQ(rows.size(), p.rows);
        EXPECT_EQ(rows.first().font, QStringLiteral("宋体"));
        // Odd pages open a course part with student 1; even pages hold only student 45, whose
        // class is 3班 since 44 % 3 = 2.
        EXPECT_EQ(rows.first().text, QStringLiteral("%1\t%2\t学生%3\t%4\t|")
                                         .arg(p.page % 2 ? "20190001" : "20190045", p.page % 2 ? "5001" : "5045",
                                              p.page % 2 ? "1" : "45", p.page % 2 ? "1" : "3班"));
        const QString header = QStringLiteral("考号\t学 号\t姓 名\t班级\t|") + p.course;
        // The header ends with the course after the bar and appears exactly once on every page,
        // including continuation pages.
        ASSERT_EQ(countStarting(w, p.page, header), 1);
        const PageOp *h = nullptr;
        for (const PageOp &o : w.pageOps(p.page))
            if (o.kind == PageOp::Text && o.text == header)
                h = &o;
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->font, QStringLiteral("黑体"));
        expectColumnsAligned(*h, rows.first());
        // The title appears only on the first page of each course part.
        EXPECT_EQ(countStarting(w, p.page, QStringLiteral("某某学校九年级") + p.course + QStringLiteral("登分册")),
                  p.title ? 1 : 0);
        EXPECT_EQ(w.texts(p.page).filter(QStringLiteral("打印时间")), QStringList{p.footer});
    }
    expectOnPage(w);
}

// 44 rows fill exactly one page, and no empty second page follows.
TEST(ExamDocuments, MarkSheetOfExactlyAFullPageEndsOnThatPageAndWithoutTitleStartsAt14)
{
    Fixture fx;
    auto db = seatedYear(fx, 44);
    RecordingPageWriter w;
    printMarkSheets(w, readSheetRows(*db), {QStringLiteral("语文")}, false, School);
    EXPECT_EQ(w.pageCount(), 1);
    EXPECT_EQ(dataLines(w, 1).size(), 44);
    EXPECT_EQ(w.texts().filter(QStringLiteral("登分册")).size(), 0);
    const PageOp *first = w.find(QStringLiteral("考号\t"));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->y, 15.0, 1e-9);  // the rule at 14 + 1, the header under it
    expectOnPage(w);
}

// Seat cards fit 14 to a page, and each card repeats its own header, so the header count equals
// the card count. Cases: 15 gives 14 + 1, 14 gives one titled page, 29 gives 14, 14, 1. Only the
// last page has the shorter footer, and every page ends with its page number.
TEST(ExamDocuments, SeatCardsFourteenAPageAndTheLastFooterAlwaysOnThePage)
{
    const QString cardFooter = QStringLiteral("* 此表由“Qorvane”自动生成。剪开后贴在考场座位上。   打印时间：");
    const QString lastFooter = QStringLiteral("* 此表由“Qorvane”自动生成。   打印时间：");
    const struct {
        int students;
        QString title;
        QVector<int> cards;  // per page
    } cases[] = {{15, {}, {14, 1}}, {14, QStringLiteral("某某学校九年级考试考场考号单"), {14}}, {29, {}, {14, 14, 1}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.students);
        Fixture fx;
        auto db = seatedYear(fx, c.students);
        RecordingPageWriter w;
        printSeatCards(w, readRoomRows(*db), c.title);
        ASSERT_EQ(w.pageCount(), c.cards.size());
        for (int p = 1; p <= w.pageCount(); ++p) {
            EXPECT_EQ(dataLines(w, p).size(), c.cards[p - 1]);
            EXPECT_EQ(countStarting(w, p, QStringLiteral("考号\t考 场\t学 号\t姓 名\t班级")), c.cards[p - 1]);
            const bool last = p == w.pageCount();
            EXPECT_EQ(countStarting(w, p, cardFooter), last ? 0 : 1);
            EXPECT_EQ(countStarting(w, p, lastFooter), last ? 1 : 0);
            const QStringList footers = w.texts(p).filter(QStringLiteral("打印时间"));
            ASSERT_EQ(footers.size(), 1);
            EXPECT_TRUE(footers.first().endsWith(QStringLiteral("页号： %1").arg(p)));
        }
        // The title appears on page 1 only when one is passed; an empty title prints none.
        EXPECT_EQ(w.texts(1).contains(QStringLiteral("某某学校九年级考试考场考号单")), !c.title.isEmpty());
        ASSERT_FALSE(dataLines(w, 1).isEmpty());
        EXPECT_EQ(dataLines(w, 1).first().text, QStringLiteral("20190001\t第1考场\t5001\t学生1\t1"));
        expectOnPage(w);
    }
}

TEST(ExamDocuments, FourCharacterNamesStandClearOfTheColumnAfterThem)
{
    // A name of four characters, then the class: at least one character of
    // room between them, in the room list, the seat cards and the mark sheet.
    const QVector<RoomRow> rooms{{"20190001", "第1考场", "5001", "欧阳娜娜", "1"},
                                 {"20190002", "第1考场", "5002", "李平", "02"}};
    const QVector<SheetRow> sheet{{"20190001", "5001", "欧阳娜娜", "1"}, {"20190002", "5002", "李平", "02"}};
    // The name's right edge is its x plus fitWidth at the font size. The gap to the next piece
    // must be at least one character, that is one font size in millimetres, less 1e-6.
    const auto clear = [](const RecordingPageWriter &w, double points) {
        const QVector<PageOp> lines = dataLines(w, 1);
        ASSERT_FALSE(lines.isEmpty());
        const PageOp &o = lines.first();
        const QStringList pieces = o.pieces();
        // indexOf returns qsizetype, so it is narrowed to int for comparing with the piece counts.
        const int name = int(pieces.indexOf(QStringLiteral("欧阳娜娜")));
        ASSERT_GE(name, 0);
        ASSERT_GT(o.pieceX.size(), name + 1);
        const double end = o.pieceX[name] + PageWriter::fitWidth(pieces[name], points);
        EXPECT_GE(o.pieceX[name + 1] - end, points * 25.4 / 72.0 - 1e-6);
    };
    RecordingPageWriter list, cards, marks;
    printRoomList(list, rooms, 0, false, School);
    clear(list, 12);
    printSeatCards(cards, rooms, QString());
    clear(cards, 14);
    printMarkSheets(marks, sheet, {QStringLiteral("语文")}, false, School);
    clear(marks, 12);
}

// readRoomRows with class 3 picks rows by the class rule and 0 takes every row. The 43 rows of
// class 3 print 40 to a page, 40 then 3; the first page footer ends with a tab and 页号 and the last
// has none.
TEST(ExamDocuments, RoomListOfAClassByTheClassRuleFortyAPage)
{
    Fixture fx;
    auto db = seatedYear(fx, 130);
    // Class 3 is written "3班": it is class 3 all the same.
    const QVector<RoomRow> third = readRoomRows(*db, 3);
    ASSERT_EQ(third.size(), 43);
    for (const RoomRow &r : third)
        EXPECT_EQ(r.klass, QStringLiteral("3班"));
    EXPECT_EQ(third.first().number, QStringLiteral("20190003"));
    EXPECT_EQ(readRoomRows(*db, 2).size(), 43);
    EXPECT_EQ(readRoomRows(*db, 0).size(), 130);

    RecordingPageWriter w;
    w.setPrintDate(QDate(2026, 7, 3));
    printRoomList(w, third, 3, true, School);
    ASSERT_EQ(w.pageCount(), 2);
    EXPECT_EQ(dataLines(w, 1).size(), 40);
    ASSERT_EQ(dataLines(w, 2).size(), 3);
    const QString header = QStringLiteral("考号\t考场\t学号\t姓名\t班级");
    EXPECT_EQ(countStarting(w, 1, header), 1);
    EXPECT_EQ(countStarting(w, 2, header), 1);
    // The class title puts a space between the number and 班.
    EXPECT_TRUE(w.texts(1).contains(QStringLiteral("某某学校九年级3 班考场信息")));
    const QString footer = QStringLiteral("* 此表由“Qorvane”自动生成。   打印时间：2026/7/3");
    EXPECT_EQ(w.texts(1).filter(QStringLiteral("打印时间")), QStringList{footer + QStringLiteral("\t页号： 1")});
    EXPECT_EQ(w.texts(2).filter(QStringLiteral("打印时间")), QStringList{footer});
    ASSERT_NE(w.find(header), nullptr);
    expectColumnsAligned(*w.find(header), dataLines(w, 2).first());
    expectOnPage(w);

    // The whole year-group is "全年级", never a class called "all".
    EXPECT_EQ(roomListTitle(School, 0), QStringLiteral("某某学校九年级全年级考场信息"));
    // documentClass maps 全部 and all to 0, trims blanks around a number, and gives -1 for text that
    // is no class.
    EXPECT_EQ(documentClass(QStringLiteral("全部")), 0);
    EXPECT_EQ(documentClass(QStringLiteral("all")), 0);
    EXPECT_EQ(documentClass(QStringLiteral(" 3 ")), 3);
    EXPECT_EQ(documentClass(QStringLiteral("x")), -1);
}

// Exactly 40 rows stay on one page, whose footer is the last-page form without a page number.
TEST(ExamDocuments, RoomListOfExactlyFortyRowsIsOnePageWithTheLastFooter)
{
    Fixture fx;
    auto db = seatedYear(fx, 40);
    RecordingPageWriter w;
    w.setPrintDate(QDate(2026, 7, 3));
    printRoomList(w, readRoomRows(*db), 0, true, School);
    ASSERT_TRUE(w.ended);
    ASSERT_EQ(w.pageCount(), 1);
    EXPECT_EQ(dataLines(w, 1).size(), 40);
    EXPECT_TRUE(w.texts(1).contains(QStringLiteral("某某学校九年级全年级考场信息")));
    EXPECT_EQ(w.texts(1).filter(QStringLiteral("打印时间")),
              QStringList{QStringLiteral("* 此表由“Qorvane”自动生成。   打印时间：2026/7/3")});
    expectOnPage(w);
}

// 61 students in rooms of 30 make three rooms, one page each. A room of one shows its single
// number with no range, and each door-sign footer ends with its page number.
TEST(ExamDocuments, DoorSignsOnePagePerRoomWithItsNumbers)
{
    Fixture fx;
    auto db = seatedYear(fx, 61);
    RecordingPageWriter w;
    printDoorSigns(w, readRoomRows(*db), QStringLiteral("某某学校九年级"));
    ASSERT_EQ(w.pageCount(), 3);
    const QStringList labels{QStringLiteral("第1考场"), QStringLiteral("第2考场"), QStringLiteral("第3考场")};
    const QStringList numbers{QStringLiteral("考号：20190001 — 20190030"), QStringLiteral("考号：20190031 — 20190060"),
                              QStringLiteral("考号：20190061")};
    const QStringList counts{QStringLiteral("共 30 人"), QStringLiteral("共 30 人"), QStringLiteral("共 1 人")};
    for (int p = 1; p <= 3; ++p) {
        const QStringList t = w.texts(p);
        EXPECT_TRUE(t.contains(labels[p - 1]));
        EXPECT_TRUE(t.contains(numbers[p - 1]));
        EXPECT_TRUE(t.contains(counts[p - 1]));
        EXPECT_TRUE(t.contains(QStringLiteral("某某学校九年级")));
        const QStringList footers = t.filter(QStringLiteral("贴在考场门上"));
        ASSERT_EQ(footers.size(), 1);
        EXPECT_TRUE(footers.first().endsWith(QStringLiteral("页号： %1").arg(p)));
    }
    expectOnPage(w);
}

// Without the two seating tables, reading either kind of row fails with TableMissing as seen by
// dbErrorOf.
TEST(ExamDocuments, MissingTablesAreTheEnginesTableMissingError)
{
    Fixture fx;
    auto db = fx.gradeDb(QStringLiteral("m.mdb"), {{QStringLiteral("语文")}});
    EXPECT_EQ(dbErrorOf([&] { readRoomRows(*db); }), dberr::TableMissing);
    EXPECT_EQ(dbErrorOf([&] { readSheetRows(*db); }), dberr::TableMissing);
}
