// The exam documents on the page writer. Every document fits its tab stops to
// its own header and rows, so the columns line up whatever the numbers and
// names are.
#include "exam/exam_documents.h"

#include "output/page_writer.h"
#include "state/all_choice.h"
#include "state/database.h"
#include "state/numbers.h"
#include "state/table_query.h"

#include <QHash>
#include <QRectF>


namespace qv::exam {

namespace {

const QString Hei = QStringLiteral("黑体");
const QString Song = QStringLiteral("宋体");
const QString Tab = QStringLiteral("\t");
const QString RoomTableName = QStringLiteral("考场考号信息");
const QString SheetTableName = QStringLiteral("登分册");

// Rows of a mark sheet per page before a footer and a new header.
constexpr int SheetRowsPerPage = 44;
// Seat cards per page, each card taking a header, a row and two rules.
constexpr int CardsPerPage = 14;
// Rows of the room list per page.
constexpr int ListRowsPerPage = 40;

// The bottom of the printable area: a line whose top is at y and whose font
// is `points` high fits when it ends above it.
bool fits(double y, double points) { return y + points * 25.4 / 72.0 <= PageWriter::PageHeight; }

// The trailing "|" starts the empty column where scores are written by hand, under the "|" and
// course name of the header.
QStringList sheetPieces(const SheetRow &r)
{
    return {r.number, r.studentNumber, r.name, r.klass, QStringLiteral("|")};
}

QStringList sheetHeader(const QString &course)
{
    return {QStringLiteral("考号"), QStringLiteral("学 号"), QStringLiteral("姓 名"), QStringLiteral("班级"),
            QStringLiteral("|") + course};
}

// The order 考号, 考场, 学号, 姓名, 班级 matches the headers of the seat cards and the room list.
QStringList roomPieces(const RoomRow &r) { return {r.number, r.room, r.studentNumber, r.name, r.klass}; }

const QString SheetFooter = QStringLiteral("* 此表由“Qorvane”自动生成。用于试卷改完后，登记每门课分数。   打印时间：");
const QString CardFooter = QStringLiteral("* 此表由“Qorvane”自动生成。剪开后贴在考场座位上。   打印时间：");
const QString PlainFooter = QStringLiteral("* 此表由“Qorvane”自动生成。   打印时间：");
const QString DoorFooter = QStringLiteral("* 此表由“Qorvane”自动生成。贴在考场门上。   打印时间：");

// The stops of a document's columns: each column keeps the room of one
// character after its widest text, so that a four-character name stands
// clear of the 班级 after it (the plain fit leaves 2 mm).
QVector<double> roomyStops(const QVector<QStringList> &lines, double points)
{
    // The lines are padded on a copy. The last piece of each line and any empty piece get no
    // space, since no column follows them.
    QVector<QStringList> padded = lines;
    for (QStringList &line : padded)
        for (qsizetype i = 0; i + 1 < line.size(); ++i)
            if (!line[i].isEmpty())
                line[i] += QChar(0x3000);  // an ideographic space: one character wide
    return PageWriter::fitTabStops(PageWriter::RuleLeft, padded, points);
}

// A footer line at the current y: the text, the date, then the page number
// after a tab (`tab`) or straight after the date. The tab goes to the plain
// stops of the footer, not to the columns above it.
void footerLine(PageWriter &w, double x, const QString &text, bool tab, const QString &numberLabel)
{
    // The stops are saved and put back, so rows printed after a page break still line up with the
    // columns.
    const QVector<double> stops = w.tabStops();
    w.setTabStops({});
    w.setX(x);
    w.setFontSize(9);
    // With `tab` true, the page number follows at the next plain stop after the date; otherwise it
    // follows the date directly.
    w.print(text + w.printDateText() + (tab ? Tab : QString()) + numberLabel + w.pageText());
    w.setTabStops(stops);
}

}  // namespace

QVector<RoomRow> readRoomRows(Database &db, int classNumber)
{
    // A class number of 0 or less adds no condition, so every row is read.
    TableQuery q(RoomTableName);
    if (classNumber > 0)
        q.where(QStringLiteral("班级"), TableQuery::Match::Class, classNumber);
    const QueryResult r = db.query(q.selectSql(), q.params());
    // columnIndex gives a negative index for a missing column, and `at` then yields empty text
    // instead of indexing the row.
    const int number = r.columnIndex(QStringLiteral("考号")), room = r.columnIndex(QStringLiteral("考场")),
              student = r.columnIndex(QStringLiteral("学号")), name = r.columnIndex(QStringLiteral("姓名")),
              klass = r.columnIndex(QStringLiteral("班级"));
    const auto at = [](const QVector<QVariant> &row, int i) { return i < 0 ? QString() : shownText(row[i]); };
    QVector<RoomRow> out;
    out.reserve(r.size());
    for (const auto &row : r.rows)
        out.push_back({at(row, number), at(row, room), at(row, student), at(row, name), at(row, klass)});
    return out;
}

QVector<SheetRow> readSheetRows(Database &db)
{
    const TableQuery q(SheetTableName);
    const QueryResult r = db.query(q.selectSql(), q.params());
    const int number = r.columnIndex(QStringLiteral("考号")), student = r.columnIndex(QStringLiteral("学号")),
              name = r.columnIndex(QStringLiteral("姓名")), klass = r.columnIndex(QStringLiteral("班级"));
    const auto at = [](const QVector<QVariant> &row, int i) { return i < 0 ? QString() : shownText(row[i]); };
    QVector<SheetRow> out;
    out.reserve(r.size());
    for (const auto &row : r.rows)
        out.push_back({at(row, number), at(row, student), at(row, name), at(row, klass)});
    return out;
}

// The class is named only when one is chosen.
QString noRoomRowsMessage(int classNumber)
{
    return classNumber > 0
               ? QStringLiteral("考场考号信息 里没有%1班的学生，没有可以打印的内容！").arg(classNumber)
               : QStringLiteral("考场考号信息 里没有任何学生，没有可以打印的内容！");
}

QString noSheetRowsMessage() { return QStringLiteral("登分册 里没有任何学生，没有可以打印的内容！"); }

QString noCoursesMessage() { return QStringLiteral("还没有设置任何课程，没有可以打印的登分册！"); }

// Returns 0 for the all choice, the class number when classOf gives 1 or more, and -1 otherwise.
int documentClass(const QString &choice)
{
    const QString c = choice.trimmed();
    if (isAllChoice(c))
        return 0;
    const int k = classOf(c);
    return k >= 1 ? k : -1;
}

// ---------------------------------------------------------------- mark sheets

void printMarkSheets(PageWriter &w, const QVector<SheetRow> &rows, const QStringList &courses, bool title,
                     const Names &names)
{
    // One set of stops for every course, so all the sheets look alike.
    QVector<QStringList> lines;
    // Stops fitted over every course header and all rows give each sheet the same columns, even
    // where course names differ in length.
    for (const QString &c : courses)
        lines << sheetHeader(c);
    for (const SheetRow &r : rows)
        lines << sheetPieces(r);
    const QVector<double> stops = roomyStops(lines, 12);

    for (const QString &course : courses) {
        // Each course gets its own part, and its first page begins at the top.
        w.newPart();
        w.setTabStops(stops);
        const QString header = sheetHeader(course).join(Tab);
        // Without a title, the header starts at y 14, where continuation pages put it too.
        if (title) {
            w.setFont(Hei, 16);
            w.moveTo(50, 12);
            w.print(names.school + names.grade + course + QStringLiteral("登分册"));
        } else {
            w.setY(14);
        }
        w.setFont(Hei, 12);
        w.rule();
        w.setX(PageWriter::RuleLeft);
        w.print(header);
        w.rule();
        w.setFontName(Song);
        for (int i = 0; i < rows.size(); ++i) {
            w.setX(PageWriter::RuleLeft);
            w.print(sheetPieces(rows[i]).join(Tab));
            w.rule();
            // A full page gets its footer and the next one its header; a
            // page is begun only for rows still to come.
            if ((i + 1) % SheetRowsPerPage == 0 && i + 1 < rows.size()) {
                w.stepDown();
                footerLine(w, PageWriter::RuleLeft, SheetFooter, true, QStringLiteral("    页号："));
                w.newPage();
                w.moveTo(PageWriter::RuleLeft, 14);
                w.setFont(Hei, 12);
                w.print(header);
                w.setFontName(Song);
                w.rule();
            }
        }
        // After the last row, an empty line at size 12 and a step down place the footer. The
        // footer has no tab, so the page number follows the date.
        w.setFontSize(12);
        w.print();
        w.stepDown();
        footerLine(w, PageWriter::RuleLeft, SheetFooter, false, QStringLiteral("    页号："));
    }
    // The document ends once, after every course's sheet.
    w.endDoc();
}

// ---------------------------------------------------------------- seat cards

QString seatCardQuestion(const Names &names)
{
    return QStringLiteral("您即将打印的是一个经过处理的") + names.grade +
           QStringLiteral("本次考试用于考场座位上的考号单。  \n想要给打印的表添上一个标题吗？\n如：") + names.school +
           names.grade + QStringLiteral("考号单");
}

QString seatCardDefaultTitle(const Names &names) { return names.school + names.grade + QStringLiteral("考试考场考号单"); }

void printSeatCards(PageWriter &w, const QVector<RoomRow> &rows, const QString &title)
{
    const QStringList header{QStringLiteral("考号"), QStringLiteral("考 场"), QStringLiteral("学 号"),
                             QStringLiteral("姓 名"), QStringLiteral("班级")};
    QVector<QStringList> lines{header};
    for (const RoomRow &r : rows)
        lines << roomPieces(r);
    // The stops are fitted at size 14, the size the cards are printed in.
    w.setTabStops(roomyStops(lines, 14));

    const QString heading = title.trimmed();
    if (!heading.isEmpty()) {
        w.setFont(Hei, 16);
        w.moveTo(50, 12);
        w.print(heading);
    }
    w.setFontSize(14);
    w.stepDown();
    w.setFontName(Song);
    // Each card is a rule, the header in 黑体, the student's row in 宋体, a closing rule and a blank
    // line, so cards can be cut apart.
    for (int i = 0; i < rows.size(); ++i) {
        w.rule();
        w.setX(PageWriter::RuleLeft);
        w.stepDown();
        w.setFontName(Hei);
        w.print(header.join(Tab));
        w.setFontName(Song);
        w.setX(PageWriter::RuleLeft);
        w.print(roomPieces(rows[i]).join(Tab));
        w.rule();
        w.print();
        w.stepDown();
        // Every 14 cards the page gets its footer, but only when more cards follow; the last
        // page's footer is printed after the loop.
        if ((i + 1) % CardsPerPage == 0 && i + 1 < rows.size()) {
            w.stepDown();
            footerLine(w, PageWriter::RuleLeft, CardFooter, true, QStringLiteral("    页号："));
            w.newPage();
            w.moveTo(PageWriter::RuleLeft, 14);
            w.setFont(Song, 14);
        }
    }
    // The last footer: after an empty line and a rule, or, on a page full of
    // cards, straight below the last card where the page footers go.
    if (fits(w.y() + w.lineHeight() + 2, 9)) {
        w.print();
        w.rule();
    }
    w.stepDown();
    // The final footer starts at x 30, not at the rule's left edge, and shows the page number
    // straight after the date.
    footerLine(w, 30, PlainFooter, false, QStringLiteral("    页号："));
    w.endDoc();
}

// ---------------------------------------------------------------- room list

QString roomListTitle(const Names &names, int classNumber)
{
    // Class 3 gives the school and grade followed by "3 班考场信息"; class 0 gives "全年级考场信息".
    return names.school + names.grade +
           (classNumber > 0 ? QString::number(classNumber) + QStringLiteral(" 班考场信息")
                            : QStringLiteral("全年级考场信息"));
}

void printRoomList(PageWriter &w, const QVector<RoomRow> &rows, int classNumber, bool title, const Names &names)
{
    const QStringList header{QStringLiteral("考号"), QStringLiteral("考场"), QStringLiteral("学号"),
                             QStringLiteral("姓名"), QStringLiteral("班级")};
    QVector<QStringList> lines{header};
    for (const RoomRow &r : rows)
        lines << roomPieces(r);
    w.setTabStops(roomyStops(lines, 12));

    if (title) {
        w.setFont(Hei, 16);
        w.moveTo(50, 12);
        w.print(roomListTitle(names, classNumber));
    }
    w.setFont(Hei, 12);
    // The rule is drawn at a fixed y 19, just above the header printed at y 20.
    w.line(PageWriter::RuleLeft, 19, PageWriter::RuleRight, 19);
    w.moveTo(PageWriter::RuleLeft, 20);
    w.print(header.join(Tab));
    w.rule();
    w.stepDown();
    w.setFontName(Song);
    for (int i = 0; i < rows.size(); ++i) {
        w.setX(PageWriter::RuleLeft);
        w.print(roomPieces(rows[i]).join(Tab));
        w.stepDown();
        // Every 40 rows, when rows remain, the page is closed with a rule and a footer, and the
        // next page repeats the header between rules.
        if ((i + 1) % ListRowsPerPage == 0 && i + 1 < rows.size()) {
            w.rule();
            w.stepDown();
            footerLine(w, 30, PlainFooter, true, QStringLiteral("页号："));
            w.newPage();
            w.line(PageWriter::RuleLeft, 14, PageWriter::RuleRight, 14);
            w.setX(PageWriter::RuleLeft);
            w.stepDown();
            w.setFont(Hei, 12);
            w.print(header.join(Tab));
            w.rule();
            w.stepDown();
            w.setFontName(Song);
        }
    }
    w.rule();
    w.stepDown();
    // The stops are cleared, and this last footer carries only the date, no page number.
    w.setTabStops({});
    w.setX(30);
    w.setFontSize(9);
    w.print(PlainFooter + w.printDateText());
    w.endDoc();
}

// ---------------------------------------------------------------- door signs

QVector<Room> roomsOf(const QVector<RoomRow> &rows)
{
    // Rooms keep the order in which their labels first appear; the hash gives each label's index
    // in `rooms`.
    QVector<Room> rooms;
    QHash<QString, qsizetype> at;  // label -> place in rooms
    for (const RoomRow &r : rows) {
        // Labels are trimmed, so "第1考场" and "第1考场 " count as one room.
        const QString label = r.room.trimmed();
        const auto it = at.constFind(label);
        if (it == at.constEnd()) {
            at.insert(label, rooms.size());
            // A new room starts with its first student's number as both ends of the range, and a
            // count of 1.
            rooms.push_back({label, r.number, r.number, 1});
        } else {
            Room &m = rooms[*it];
            // The last number is that of the latest row seen. For rows A001, A002 and A003 of one
            // room, the sign shows A001 — A003 and 3 students.
            m.lastNumber = r.number;
            ++m.students;
        }
    }
    return rooms;
}

void printDoorSigns(PageWriter &w, const QVector<RoomRow> &rows, const QString &heading)
{
    const QVector<Room> rooms = roomsOf(rows);
    const QString top = heading.trimmed();
    const double width = PageWriter::PageWidth;
    for (int i = 0; i < rooms.size(); ++i) {
        const Room &r = rooms[i];
        // Every room after the first begins a new page, so each room gets exactly one sign.
        if (i > 0)
            w.newPage();
        if (!top.isEmpty()) {
            w.setFont(Hei, 24);
            w.box(QRectF(0, 40, width, 16), top, Qt::AlignCenter);
        }
        w.setFont(Hei, 72);
        w.box(QRectF(0, 85, width, 40), r.label, Qt::AlignCenter);
        w.setFont(Song, 22);
        // A room with a single number shows it alone, without a range.
        const QString numbers = r.firstNumber == r.lastNumber
                                    ? QStringLiteral("考号：") + r.firstNumber
                                    : QStringLiteral("考号：") + r.firstNumber + QStringLiteral(" — ") + r.lastNumber;
        w.box(QRectF(0, 140, width, 12), numbers, Qt::AlignCenter);
        w.setFont(Song, 18);
        w.box(QRectF(0, 158, width, 10), QStringLiteral("共 %1 人").arg(r.students), Qt::AlignCenter);
        // The footer goes near the bottom of each sign, at y 270, whatever space the boxes above
        // take.
        w.setY(270);
        w.rule();
        w.stepDown();
        footerLine(w, 30, DoorFooter, true, QStringLiteral("    页号："));
    }
    w.endDoc();
}

}  // namespace qv::exam
