// Exam rooms and exam numbers: the mark sheet 登分册, the room table
// 考场考号信息 and the work table tempkcjd, rebuilt in one unit of work.
#include "exam/exam.h"

#include "state/database.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QRandomGenerator>

#include <algorithm>
#include <string>
#include <vector>

namespace qv::exam {

namespace {

// Title of every refusal or failure message; title() returns it whenever the result is not ok().
const QString Tip = QStringLiteral("操作提示");

// One student as the seating order carries it: 学号, 姓名, 班级 as stored.
struct Seat {
    std::string number, name, klass;
    // The null flags are kept apart from the text so that setText writes a null back as null,
    // whatever text storedText returned for that column.
    bool numberNull = false, nameNull = false, klassNull = false;
};

// The callers number columns from 1, in the order of the create table that made the target table.
void setText(BulkInsert &ins, int column, const std::string &text, bool null)
{
    if (null)
        ins.setNull(column);
    else
        ins.setUtf8(column, text);
}

// A stored value as text; a number stored as a real (a grade table made by
// another program) in the grids' form, 2024001 rather than "2024001.0".
std::string storedText(const Statement &s, int column)
{
    if (s.columnType(column) == ValueType::Real)
        return numberText(s.columnDouble(column)).toStdString();
    return std::string(s.columnUtf8(column));
}

// 学号, 姓名, 班级 of every row of the work table, in table order.
std::vector<Seat> readSeats(Database &db, qint64 expected)
{
    // The reserve uses the row count of xscj; it is clamped at 0 so that a negative count never
    // becomes a huge size_t.
    std::vector<Seat> seats;
    seats.reserve(size_t(std::max<qint64>(expected, 0)));
    // Ordering by rowid gives back the order in which select into filled the work table, and that
    // order is the seating order for the Total and Number orders.
    Statement s = db.prepare(QStringLiteral("select %1,%2,%3 from %4 order by rowid")
                                 .arg(quoteName(QStringLiteral("学号")), quoteName(QStringLiteral("姓名")),
                                      quoteName(QStringLiteral("班级")), quoteName(WorkTable)));
    // Reads until step stops returning a row, so an empty work table gives an empty vector.
    while (s.step() == Statement::Step::Row) {
        Seat seat;
        seat.numberNull = s.isNull(0);
        seat.nameNull = s.isNull(1);
        seat.klassNull = s.isNull(2);
        seat.number = storedText(s, 0);
        seat.name = storedText(s, 1);
        seat.klass = storedText(s, 2);
        seats.push_back(std::move(seat));
    }
    return seats;
}

// True when the trimmed text is nothing but ASCII digits (at least one).
bool allDigits(const QString &t)
{
    // An empty text is refused, so a blank box is neither a prefix nor a room size.
    if (t.isEmpty())
        return false;
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

// Examples: " 2019 " is trimmed and gives 2019. "0123" gives -1 because its 0 would disappear from
// 20190001-style numbers. "123456" gives -1 because it has six digits.
int parsePrefix(const QString &typed)
{
    const QString t = typed.trimmed();
    // 1 to 5 digits; a leading 0 would be lost from the exam numbers.
    if (t.size() > 5 || !allDigits(t) || t.startsWith(u'0'))
        return -1;
    const int value = t.toInt();
    return value > 0 ? value : -1;
}

// Answers true only when the room table is in neither of the two ordered seatings: ascending by 学号
// as text, or descending by the 总分 found in xscj. The caller uses the answer to decide whether to
// ask before the table is replaced.
bool seatingLooksRandom(Database &db)
{
    if (!db.tableExists(RoomTable) || !db.tableExists(tbl::xscj))
        return false;
    const QString number = quoteName(QStringLiteral("学号"));
    // The seats in order, each with the total of its student (null when the
    // student is no longer in xscj).
    const QueryResult r = db.query(QStringLiteral("select cast(r.%1 as text), (select x.%2 from %3 x where x.%1 = r.%1 "
                                                  "limit 1) from %4 r order by r.rowid")
                                       .arg(number, quoteName(QStringLiteral("总分")), quoteName(tbl::xscj),
                                            quoteName(RoomTable)));
    // With fewer than two seats no order can be broken, so nothing counts as random.
    if (r.rows.size() < 2)
        return false;
    bool byNumber = true, byTotal = true;
    for (qsizetype i = 1; i < r.rows.size(); ++i) {
        const auto &before = r.rows[i - 1], &now = r.rows[i];
        // The comparison is by text, as in the cast(… as text) asc order of generate, so "10"
        // comes before "9".
        if (before[0].toString() > now[0].toString())
            byNumber = false;
        // A missing total breaks the descending order, and so does a rise. Equal totals keep it.
        if (before[1].isNull() || now[1].isNull() || before[1].toDouble() < now[1].toDouble())
            byTotal = false;
    }
    // Example: seats with 学号 3, 1, 2 and totals 80, 90, 70. Because 3 > 1, byNumber is false.
    // Because 80 < 90, byTotal is false. The result is true.
    return !byNumber && !byTotal;
}

QString replaceRandomSeatingQuestion()
{
    return QStringLiteral("考场考号信息表里是随机分布的考场。再生成一次，每个学生的考场和考号都会变，"
                          "已经打印或发下去的考号就对不上了！\n确实要重新生成考场考号、登分册吗？");
}

// Leading zeros are stripped first, so "007" gives 7 and only significant digits count towards the
// nine-digit cap. "000" becomes "0" and gives -1.
int parseRoomSize(const QString &typed)
{
    QString t = typed.trimmed();
    if (!allDigits(t))
        return -1;
    while (t.size() > 1 && t.startsWith(u'0'))
        t.remove(0, 1);
    // Nine digits are more than any year-group: beyond that every student
    // sits in room 1 anyway.
    if (t.size() > 9)
        return 999999999;
    const int value = t.toInt();
    return value > 0 ? value : -1;
}

// The arithmetic is 64-bit. Prefix 2019 with seat 1 gives "20190001". With no prefix (0), seat 1
// gives "1".
QString examNumber(int n, int prefix)
{
    return QString::number(qint64(n) + qint64(prefix) * 10000);
}

// k is a zero-based seat index. With roomSize 48, k = 47 gives 第1考场 and k = 48 gives 第2考场.
// generate passes k * roomSize, so room k gets label k + 1.
QString roomLabel(int k, int roomSize)
{
    return QStringLiteral("第%1考场").arg(k / roomSize + 1);
}

QString GenerateResult::title(Order order) const
{
    if (!ok())
        return Tip;
    return order == Order::Random ? QStringLiteral("操作提示：给下一次考试准备的表都已成功随机生成!")
                                  : QStringLiteral("操作提示：给下一次考试准备的表都已成功生成!");
}

// For CourseMissing, the message quotes each name in the result's courses and joins them with 、.
QString GenerateResult::message(Order order) const
{
    switch (problem) {
    case Problem::None:
        if (order == Order::Random)
            return QStringList{
                QStringLiteral("考场、考号信息表、登分册都已经成功生成！"),
                QStringLiteral("由于你选择了“随机方式”分布考场，如果你确定了，"),
                QStringLiteral("就不要再次按“生成考场考号、登分册”按钮，"),
                QStringLiteral("因为每一次随机都是不一样的！切记！！！"),
                QStringLiteral("如果满意了就点击右边的“查看”项或“导出为EXCEL文件”或选择“打印”和“新建下次的数据库”！"),
                QStringLiteral("总之，一定不要再次按“生成考场考号、登分册”，任何时候都别......"),
            }.join(u'\n');
        return QStringLiteral("考场、考号信息表、登分册都已经成功生成，请先点击右边的“查看”项或选择打印！");
    case Problem::NoOrder:
        return QStringLiteral("没有选择一个考场的分布方式，我就不晓得你的意图呀，请在三个中必须选一个！");
    case Problem::BadPrefix:
        return QStringLiteral("考号的前缀要是1至5位数字，并且不能以0开头，请更改！");
    case Problem::BadRoomSize:
        return QStringLiteral("每考场的人数不是一个大于0的整数，请更改！");
    case Problem::TooManyForPrefix:
        return QStringLiteral("学生超过了9999人，加了前缀的考号会重复，请去掉考号的前缀再生成！");
    case Problem::NoGradeTable:
        return QStringLiteral("原始成绩表不存在，请先录入成绩！");
    case Problem::CourseMissing: {
        QStringList quoted;
        for (const QString &c : courses)
            quoted << QStringLiteral("“%1”").arg(c);
        return QStringLiteral("课程设置里的%1在学生成绩表中没有，请先在“课程信息设置”中检查课程设置！")
            .arg(quoted.join(u'、'));
    }
    case Problem::Database:
        return QStringLiteral("生成考场考号、登分册时出错，原有的表都没有改动。") + u'\n' + error;
    }
    return {};
}

// Every check that can refuse (order, prefix, room size, grade table, student count, courses) runs
// before any table is dropped. The drops and rebuilds run inside Transaction t, which is committed
// only after both tables are filled.
GenerateResult generate(Database &db, const Options &options)
{
    GenerateResult r;
    if (options.order == Order::None) {
        r.problem = Problem::NoOrder;
        return r;
    }
    int prefix = 0;
    if (options.usePrefix) {
        prefix = parsePrefix(options.prefix);
        if (prefix < 0) {
            r.problem = Problem::BadPrefix;
            return r;
        }
    }
    const int roomSize = parseRoomSize(options.roomSize);
    if (roomSize < 0) {
        r.problem = Problem::BadRoomSize;
        return r;
    }

    const QString number = QStringLiteral("学号"), name = QStringLiteral("姓名"), klass = QStringLiteral("班级");
    try {
        if (!db.tableExists(tbl::xscj)) {
            r.problem = Problem::NoGradeTable;
            return r;
        }
        const qint64 students = db.rowCount(tbl::xscj);
        // A 10,000th seat would carry into the prefix. For example, with prefix 2019, seat 10001
        // gives 20200001, which is seat 1 under prefix 2020.
        if (options.usePrefix && students > 9999) {
            r.problem = Problem::TooManyForPrefix;
            return r;
        }
        QStringList courses;
        for (const CourseRecord &c : readCourseTable(db))
            courses << c.name;
        // Every order needs each course as a column of xscj (登分册 gets one
        // column per course): refused here, before anything is dropped.
        const QStringList gradeColumns = db.columnNames(tbl::xscj);
        // Course names are matched to xscj columns without regard to case. Each one not found is
        // collected, so the message names them all at once.
        for (const QString &c : courses) {
            const bool there = std::any_of(gradeColumns.begin(), gradeColumns.end(), [&](const QString &g) {
                return g.compare(c, Qt::CaseInsensitive) == 0;
            });
            if (!there)
                r.courses << c;
        }
        if (!r.courses.isEmpty()) {
            r.problem = Problem::CourseMissing;
            return r;
        }

        Database::LargeCache cache(db, 128 * 1024);
        Database::Transaction t(db);
        db.dropTableIfExists(MarkSheet);
        db.dropTableIfExists(RoomTable);
        db.dropTableIfExists(WorkTable);

        // The column layout is 考号, 学号, 姓名, 班级, one single column per course, then 总分.
        // markSheetCourses relies on this layout to read the courses back.
        QStringList defs{quoteName(QStringLiteral("考号")) + QStringLiteral(" text(30)"),
                         quoteName(number) + QStringLiteral(" text(20)"), quoteName(name) + QStringLiteral(" text(10)"),
                         quoteName(klass) + QStringLiteral(" text(12)")};
        for (const QString &c : courses)
            defs << quoteName(c) + QStringLiteral(" single");
        defs << quoteName(QStringLiteral("总分")) + QStringLiteral(" single");
        db.exec(QStringLiteral("create table %1(%2)").arg(quoteName(MarkSheet), defs.join(u',')));

        // The work table the seating order is read from.
        if (options.order == Order::Random) {
            // The random order copies xscj whole in table order; the shuffle happens in memory
            // after the seats are read.
            db.selectInto(WorkTable, QStringLiteral("select * from %1 order by rowid").arg(quoteName(tbl::xscj)));
        } else {
            QStringList cols{quoteName(number), quoteName(name), quoteName(klass)};
            for (const QString &c : courses)
                cols << quoteName(c);
            // The rowid after the key keeps table order for equal totals or equal numbers. The
            // Number order compares 学号 as text.
            const QString key = options.order == Order::Total ? quoteName(QStringLiteral("总分")) + QStringLiteral(" desc")
                                                              : QStringLiteral("cast(%1 as text) asc").arg(quoteName(number));
            db.selectInto(WorkTable, QStringLiteral("select %1 from %2 order by %3, rowid")
                                         .arg(cols.join(u','), quoteName(tbl::xscj), key));
        }
        std::vector<Seat> seats = readSeats(db, students);
        if (options.order == Order::Random) {
            // Each student in turn is drawn from those not seated yet.
            const quint32 seed[2] = {quint32(options.seed), quint32(options.seed >> 32)};
            QRandomGenerator gen(seed, 2);
            // Fisher–Yates shuffle: seat i is swapped with a seat j in [i, size-1]. The test i + 1
            // < size also keeps an empty vector from underflowing.
            for (size_t i = 0; i + 1 < seats.size(); ++i) {
                const size_t j = i + size_t(gen.bounded(quint32(seats.size() - i)));
                std::swap(seats[i], seats[j]);
            }
            db.exec(QStringLiteral("delete from %1").arg(quoteName(WorkTable)));
        }

        std::vector<std::string> numbers(seats.size());
        for (size_t i = 0; i < seats.size(); ++i)
            numbers[i] = examNumber(int(i) + 1, prefix).toStdString();
        // The room count is a rounded-up division. For example, 95 seats with 48 per room gives
        // (94 / 48) + 1 = 2 rooms. No seats gives 0 rooms. The 999999999 cap gives 1 room.
        const int rooms = seats.empty() ? 0 : int((seats.size() - 1) / size_t(roomSize)) + 1;
        std::vector<std::string> labels(static_cast<size_t>(rooms));
        for (int k = 0; k < rooms; ++k)
            labels[size_t(k)] = roomLabel(k * roomSize, roomSize).toStdString();

        {
            // The column count is 4 fixed columns, plus one per course, plus 总分. This loop sets
            // only columns 1 to 4.
            BulkInsert ins(db, MarkSheet, 4 + int(courses.size()) + 1, qint64(seats.size()));
            for (size_t i = 0; i < seats.size(); ++i) {
                const Seat &s = seats[i];
                ins.setUtf8(1, numbers[i]);
                setText(ins, 2, s.number, s.numberNull);
                setText(ins, 3, s.name, s.nameNull);
                setText(ins, 4, s.klass, s.klassNull);
                ins.endRow();
            }
            ins.finish();
        }
        db.exec(QStringLiteral("create table %1(%2 text(30),%3 text(20),%4 text(20),%5 text(10),%6 text(12))")
                    .arg(quoteName(RoomTable), quoteName(QStringLiteral("考号")), quoteName(QStringLiteral("考场")),
                         quoteName(number), quoteName(name), quoteName(klass)));
        {
            BulkInsert ins(db, RoomTable, 5, qint64(seats.size()));
            for (size_t i = 0; i < seats.size(); ++i) {
                const Seat &s = seats[i];
                ins.setUtf8(1, numbers[i]);
                // Seat index 49 with roomSize 48 takes labels[1], which is 第2考场.
                ins.setUtf8(2, labels[i / size_t(roomSize)]);
                setText(ins, 3, s.number, s.numberNull);
                setText(ins, 4, s.name, s.nameNull);
                setText(ins, 5, s.klass, s.klassNull);
                ins.endRow();
            }
            ins.finish();
        }
        // The counts are filled in only after the commit, so a failed run reports no students or
        // rooms.
        t.commit();
        r.students = int(seats.size());
        r.rooms = rooms;
    } catch (const DbError &e) {
        // The result is reset so that no course list or counts from before the error survive into
        // the Database problem.
        r = GenerateResult();
        r.problem = Problem::Database;
        r.error = e.text();
    }
    return r;
}

// ---------------------------------------------------------------- views

QStringList markSheetCourses(Database &db)
{
    if (!db.tableExists(MarkSheet))
        return {};
    QStringList cols = db.columnNames(MarkSheet);
    // 考号 学号 姓名 班级 … 总分
    if (cols.size() < 5)
        return {};
    // The slice drops the four leading columns and the trailing 总分. For example, 7 columns give 2
    // courses, taken from indexes 4 and 5.
    return cols.mid(4, cols.size() - 5);
}

namespace {

// The columns of a table in table order, for one class by the class rule
// (every row for 0).
TableQuery classView(const QStringList &columns, const QString &table, int classNumber)
{
    TableQuery v(table);
    v.select(columns);
    // A class number of 0 (or below) adds no condition, so every row is kept.
    if (classNumber > 0)
        v.where(QStringLiteral("班级"), TableQuery::Match::Class, classNumber);
    return v;
}

}  // namespace

TableQuery roomView(int classNumber) { return classView({}, RoomTable, classNumber); }

// A named course must match one of the mark sheet's course columns as trimmed. If it does not, the
// result is an empty query, which the window reports with badCourseMessage. An empty course keeps
// every column.
TableQuery markSheetView(Database &db, int classNumber, const QString &course)
{
    QStringList cols;
    const QString c = course.trimmed();
    if (!c.isEmpty()) {
        if (!markSheetCourses(db).contains(c))
            return {};
        cols = QStringList{QStringLiteral("考号"), QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"), c};
    }
    return classView(cols, MarkSheet, classNumber);
}

TableQuery findStudent(Database &db, FindBy by, const QString &typed)
{
    const QString column = by == FindBy::Number ? QStringLiteral("学号") : QStringLiteral("姓名");
    // A number is found as typed, then by its numeric form ("007" finds 7);
    // a text that is no number only as typed.
    QStringList tries{typed.trimmed()};
    // The second try uses studentNumberText of the typed number, so a stored 7 can be found by
    // typing "007".
    if (by == FindBy::Number && isNumeric(typed))
        tries << studentNumberText(typed);
    for (const QString &t : tries) {
        if (t.isEmpty())
            continue;
        // Each try is checked for at least one matching row before a filtered query is returned.
        // An empty TableQuery means nobody matched.
        if (db.scalar(QStringLiteral("select 1 from %1 where %2 = ? limit 1").arg(quoteName(RoomTable), quoteName(column)),
                      {t}))
            return TableQuery(RoomTable).where(column, TableQuery::Match::Equals, t);
    }
    return {};
}

QString noRoomTableMessage()
{
    return QStringLiteral("考场考号信息不存在，请先点击左边的“生成考场考号、登分册”！");
}

QString noMarkSheetMessage()
{
    return QStringLiteral("登分册 不存在，请先点击左边的“生成考场考号、登分册”！");
}

QString notFoundMessage(FindBy by)
{
    return by == FindBy::Number ? QStringLiteral("查无此人，请更换一个学号！") : QStringLiteral("查无此人，请更换一个姓名！");
}

QString badCourseMessage(const QString &course)
{
    if (course.trimmed().isEmpty())
        return QStringLiteral("请在下拉列表中选择一门课程！");
    return QStringLiteral("登分册里没有“%1”这门课程，请在下拉列表中选择一门课程！").arg(course.trimmed());
}

}  // namespace qv::exam
