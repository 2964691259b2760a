// Exam rooms, exam numbers and the mark sheet: the tables as written, the
// three seating orders, the refusals that leave the previous tables, and the
// bound views and find of the exam preparation window.
#include "exam/exam.h"
#include "state/database.h"
#include "support/fixtures.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// The two tables every generation writes; the tests below read them back by these names.
const QString MarkSheet = QStringLiteral("登分册");
const QString Rooms = QStringLiteral("考场考号信息");

// A grade database of three courses and `n` students: 学号 "S1".."Sn",
// 姓名 "学生1".., class 1 or 2 by turns, total n+1-i (so the totals fall).
std::unique_ptr<Database> students(Fixture &fx, int n)
{
    // Each student gets 语文 50, 数学 60 and an empty 英语. The class is 1 + (i+1) % 2, so S1 is in
    // class 1, S2 in class 2 and S3 in class 1 again. With n = 61 the totals run from 61 for S1
    // down to 1 for S61.
    auto db = fx.gradeDb("g.mdb", {{"语文"}, {"数学"}, {"英语"}});
    // All inserts go through one transaction, committed only after the loop, so even the ten
    // thousand rows of the largest case are committed at once.
    Database::Transaction t(*db);
    for (int i = 1; i <= n; ++i)
        Fixture::addStudent(*db, QStringLiteral("S%1").arg(i), QStringLiteral("学生%1").arg(i), QString::number(1 + (i + 1) % 2),
                            {50.0, 60.0, QVariant()}, double(n + 1 - i));
    t.commit();
    return db;
}

// A default prefix is a null string and turns the prefix off. Passing "" gives an empty but
// non-null string, so usePrefix is true with nothing in it; that is how the empty-prefix refusal
// is reached. The seed is fixed at 7 so random seatings repeat.
exam::Options options(exam::Order order, const QString &roomSize = "30", const QString &prefix = {})
{
    exam::Options o;
    o.order = order;
    o.roomSize = roomSize;
    o.usePrefix = !prefix.isNull();
    o.prefix = prefix;
    o.seed = 7;
    return o;
}

// One column of a table in table order, as text.
QStringList column(Database &db, const QString &table, const QString &col)
{
    // Rows are read by rowid, so the list follows the order the rows were written, which for the
    // generated tables is the seating order.
    QStringList out;
    for (const auto &row : db.query(QStringLiteral("select %1 from %2 order by rowid").arg(quoteName(col), quoteName(table))).rows)
        out << row[0].toString();
    return out;
}

QStringList declared(Database &db, const QString &table)
{
    QStringList out;
    // Each entry joins a column name and its declared type with a space, such as "考号 text(30)", so
    // a test can compare whole table layouts at once.
    for (const ColumnInfo &c : db.columns(table))
        out << c.name + ' ' + c.type;
    return out;
}

}  // namespace

// Rooms of 30 split 61 students as 30, 30 and 1. Indexes 0 to 29 are 第1考场, 30 to 59 are 第2考场 and
// index 60 sits alone in 第3考场, so r.rooms is 3.
TEST(ExamRooms, SixtyOneStudentsInRoomsOfThirtyWithTheTablesAsLaidOut)
{
    Fixture fx;
    auto db = students(fx, 61);
    const auto r = exam::generate(*db, options(exam::Order::Total));
    ASSERT_TRUE(r.ok()) << r.message(exam::Order::Total).toStdString();
    EXPECT_EQ(r.students, 61);
    EXPECT_EQ(r.rooms, 3);
    EXPECT_EQ(r.title(exam::Order::Total), "操作提示：给下一次考试准备的表都已成功生成!");

    // The mark sheet puts 考号 first, keeps one single column per course in kcinfo order, then 总分.
    // The room table has identity columns only and no scores.
    EXPECT_EQ(declared(*db, MarkSheet), (QStringList{"考号 text(30)", "学号 text(20)", "姓名 text(10)", "班级 text(12)",
                                                      "语文 single", "数学 single", "英语 single", "总分 single"}));
    EXPECT_EQ(declared(*db, Rooms),
              (QStringList{"考号 text(30)", "考场 text(20)", "学号 text(20)", "姓名 text(10)", "班级 text(12)"}));
    // The work table holds every student, without 总分, in seating order.
    EXPECT_EQ(db->columnNames("tempkcjd"), (QStringList{"学号", "姓名", "班级", "语文", "数学", "英语"}));
    // In grade order the work table keeps all 61 rows. The random order leaves it empty.
    EXPECT_EQ(db->rowCount("tempkcjd"), 61);

    const QStringList rooms = column(*db, Rooms, "考场");
    ASSERT_EQ(rooms.size(), 61);
    EXPECT_EQ(rooms.count("第1考场"), 30);
    EXPECT_EQ(rooms.count("第2考场"), 30);
    EXPECT_EQ(rooms.count("第3考场"), 1);
    EXPECT_EQ(rooms[29], "第1考场");
    EXPECT_EQ(rooms[30], "第2考场");
    EXPECT_EQ(rooms[60], "第3考场");

    // Without a prefix the exam number is the bare seat number, 1 to 61. Both tables carry the
    // same numbers in the same row order.
    QStringList numbers;
    for (int i = 1; i <= 61; ++i)
        numbers << QString::number(i);
    EXPECT_EQ(column(*db, MarkSheet, "考号"), numbers);
    EXPECT_EQ(column(*db, Rooms, "考号"), numbers);
    EXPECT_EQ(column(*db, Rooms, "学号"), column(*db, MarkSheet, "学号"));
    // Totals fall with the student number: the grade order keeps S1 .. S61.
    EXPECT_EQ(column(*db, MarkSheet, "学号").value(0), "S1");
    EXPECT_EQ(column(*db, MarkSheet, "学号").value(60), "S61");
    // S1 and S2 fall in classes 1 and 2 by the alternation in students().
    EXPECT_EQ(column(*db, MarkSheet, "班级").mid(0, 2), (QStringList{"1", "2"}));
    // Every score of the mark sheet is empty.
    EXPECT_EQ(db->scalar("select count(*) from 登分册 where 语文 is null and 数学 is null and 英语 is null and 总分 is null")
                  ->toInt(),
              61);
}

// The prefix is trimmed and followed by the seat number padded to four digits. "2019" gives
// 20190001 for seat 1 and 20190031 for seat 31. " 7 " gives 70001. The longest allowed prefix,
// five digits, gives a nine-digit number.
TEST(ExamRooms, ExamNumbersCarryThePrefix)
{
    struct Case {
        QString prefix;
        QString first, thirtyFirst;
    } cases[] = {
        {"2019", "20190001", "20190031"},
        {" 7 ", "70001", "70031"},
        {"99999", "999990001", "999990031"},
    };
    Fixture fx;
    auto db = students(fx, 31);
    // The same database is generated three times. Each pass replaces both tables, so each check
    // sees only its own prefix.
    for (const Case &c : cases) {
        const auto r = exam::generate(*db, options(exam::Order::Number, "30", c.prefix));
        ASSERT_TRUE(r.ok()) << c.prefix.toStdString();
        const QStringList numbers = column(*db, Rooms, "考号");
        ASSERT_EQ(numbers.size(), 31);
        EXPECT_EQ(numbers.first(), c.first);
        EXPECT_EQ(numbers.last(), c.thirtyFirst);
        EXPECT_EQ(column(*db, MarkSheet, "考号"), numbers);
    }
}

// Totals are 甲 100, 乙 200, 丙 200, 丁 none and 戊 150, with 学号 "10" written twice.
TEST(ExamRooms, GradeOrderKeepsTableOrderForEqualTotalsAndNumberOrderComparesText)
{
    Fixture fx;
    auto db = fx.gradeDb("g.mdb", {{"语文"}});
    Fixture::addStudent(*db, "2", "甲", "1", {1.0}, 100.0);
    Fixture::addStudent(*db, "10", "乙", "1", {1.0}, 200.0);
    Fixture::addStudent(*db, "1", "丙", "2", {1.0}, 200.0);
    Fixture::addStudent(*db, "10", "丁", "2", {1.0}, QVariant());
    Fixture::addStudent(*db, "3", "戊", "1", {1.0}, 150.0);

    ASSERT_TRUE(exam::generate(*db, options(exam::Order::Total)).ok());
    // Descending totals put 乙 and 丙 first, tied at 200 and kept in table order, then 戊 at 150 and
    // 甲 at 100. 丁 has no total and comes last.
    EXPECT_EQ(column(*db, MarkSheet, "姓名"), (QStringList{"乙", "丙", "戊", "甲", "丁"}));
    ASSERT_TRUE(exam::generate(*db, options(exam::Order::Number)).ok());
    // Text order: "1" < "10" < "10" < "2" < "3"; the two "10" keep table order.
    EXPECT_EQ(column(*db, MarkSheet, "姓名"), (QStringList{"丙", "乙", "丁", "甲", "戊"}));
    // Exam numbers follow the new seating, not the one before.
    EXPECT_EQ(column(*db, Rooms, "考号"), (QStringList{"1", "2", "3", "4", "5"}));
}

// 学号 and 班级 stored as doubles must come out as a grid writes them: 2024002.0 becomes "2024002",
// 2.5 stays "2.5" and class 1.0 becomes "1".
TEST(ExamRooms, NumbersAndClassesStoredAsRealsAreWrittenAsTheGridsShowThem)
{
    // A grade table made by another program, 学号 and 班级 declared as numbers.
    Fixture fx;
    auto db = fx.gradeDb("g.mdb", {{"语文"}});
    db->exec("drop table xscj");
    db->exec("create table xscj(学号 double, 姓名 text(10), 班级 double, 语文 single, 总分 single)");
    db->exec("insert into xscj values(2024002.0, '甲', 1.0, 80, 80), (10.0, '乙', 2.0, 90, 90), (2.5, '丙', 3.0, 70, 70)");

    for (const exam::Order order : {exam::Order::Number, exam::Order::Total, exam::Order::Random}) {
        ASSERT_TRUE(exam::generate(*db, options(order)).ok());
        QStringList numbers = column(*db, MarkSheet, "学号"), classes = column(*db, Rooms, "班级");
        // The lists are sorted first because each order seats the three students differently; only
        // the written values are compared.
        numbers.sort();
        classes.sort();
        EXPECT_EQ(numbers, (QStringList{"10", "2.5", "2024002"}));
        EXPECT_EQ(classes, (QStringList{"1", "2", "3"}));
    }
    // Number order compares the written text. "10" is first since '1' sorts before '2', and "2.5"
    // comes before "2024002" because '.' sorts before '0'.
    ASSERT_TRUE(exam::generate(*db, options(exam::Order::Number)).ok());
    EXPECT_EQ(column(*db, MarkSheet, "姓名"), (QStringList{"乙", "丙", "甲"}));  // "10" < "2.5" < "2024002"
}

TEST(ExamRooms, RandomOrderSeatsEveryStudentOnceAndTheSeedRepeatsIt)
{
    Fixture fx;
    auto db = students(fx, 61);
    // seating generates with the given seed, checks the random-mode title and message, and returns
    // the mark sheet's 学号 column in seat order.
    auto seating = [&](quint64 seed) {
        auto o = options(exam::Order::Random);
        o.seed = seed;
        const auto r = exam::generate(*db, o);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.title(exam::Order::Random), "操作提示：给下一次考试准备的表都已成功随机生成!");
        EXPECT_EQ(r.message(exam::Order::Random),
                  "考场、考号信息表、登分册都已经成功生成！\n"
                  "由于你选择了“随机方式”分布考场，如果你确定了，\n"
                  "就不要再次按“生成考场考号、登分册”按钮，\n"
                  "因为每一次随机都是不一样的！切记！！！\n"
                  "如果满意了就点击右边的“查看”项或“导出为EXCEL文件”或选择“打印”和“新建下次的数据库”！\n"
                  "总之，一定不要再次按“生成考场考号、登分册”，任何时候都别......");
        return column(*db, MarkSheet, "学号");
    };
    const QStringList first = seating(1);
    ASSERT_EQ(first.size(), 61);
    // Sixty-one distinct values in a 61-row list show no student is seated twice. Equality with
    // the set of xscj's 学号 shows none is left out.
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 61);
    const QStringList table = column(*db, "xscj", "学号");
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()), QSet<QString>(table.begin(), table.end()));
    // With seed 1 the seating is not simply the table order.
    EXPECT_NE(first, table);
    // The same seed gives the same seating again, and a different seed gives a different one.
    EXPECT_EQ(seating(1), first);
    EXPECT_NE(seating(2), first);
    // Exam numbers run 1 .. N in seating order; the work table is left empty with xscj's columns.
    EXPECT_EQ(column(*db, Rooms, "考号").value(60), "61");
    EXPECT_EQ(column(*db, Rooms, "学号"), column(*db, MarkSheet, "学号"));
    EXPECT_EQ(db->rowCount("tempkcjd"), 0);
    EXPECT_EQ(db->columnNames("tempkcjd"), db->columnNames("xscj"));
}

TEST(ExamRooms, AnEmptyGradeTableGivesEmptyTables)
{
    Fixture fx;
    // With no students there are no rooms, yet generation succeeds and both tables hold no rows.
    auto db = students(fx, 0);
    const auto r = exam::generate(*db, options(exam::Order::Total));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.rooms, 0);
    EXPECT_EQ(db->rowCount(MarkSheet), 0);
    EXPECT_EQ(db->rowCount(Rooms), 0);
}

TEST(ExamRooms, RefusalsAndFailuresLeaveThePreviousTables)
{
    struct Case {
        const char *what;
        exam::Options options;
        exam::Problem problem;
        QString message;
    };
    const QString roomMsg = "每考场的人数不是一个大于0的整数，请更改！";
    const QString prefixMsg = "考号的前缀要是1至5位数字，并且不能以0开头，请更改！";
    const QList<Case> cases = {
        {"no order", options(exam::Order::None), exam::Problem::NoOrder,
         "没有选择一个考场的分布方式，我就不晓得你的意图呀，请在三个中必须选一个！"},
        {"room 0", options(exam::Order::Random, "0"), exam::Problem::BadRoomSize, roomMsg},
        {"room abc", options(exam::Order::Total, "abc"), exam::Problem::BadRoomSize, roomMsg},
        {"room -3", options(exam::Order::Total, "-3"), exam::Problem::BadRoomSize, roomMsg},
        {"room 2.5", options(exam::Order::Total, "2.5"), exam::Problem::BadRoomSize, roomMsg},
        {"room empty", options(exam::Order::Total, ""), exam::Problem::BadRoomSize, roomMsg},
        {"prefix 0", options(exam::Order::Total, "30", "0"), exam::Problem::BadPrefix, prefixMsg},
        // A leading 0 would be lost from the exam numbers.
        {"prefix 0123", options(exam::Order::Total, "30", "0123"), exam::Problem::BadPrefix, prefixMsg},
        {"prefix 123456", options(exam::Order::Total, "30", "123456"), exam::Problem::BadPrefix, prefixMsg},
        {"prefix abc", options(exam::Order::Total, "30", "abc"), exam::Problem::BadPrefix, prefixMsg},
        {"prefix empty", options(exam::Order::Total, "30", ""), exam::Problem::BadPrefix, prefixMsg},
        {"prefix 1.5", options(exam::Order::Total, "30", "1.5"), exam::Problem::BadPrefix, prefixMsg},
        {"prefix -12", options(exam::Order::Total, "30", "-12"), exam::Problem::BadPrefix, prefixMsg},
    };
    Fixture fx;
    auto db = students(fx, 5);
    // The baseline is five students in rooms of two with prefix 2019. That gives numbers 20190001
    // to 20190005 and rooms 1, 1, 2, 2, 3.
    ASSERT_TRUE(exam::generate(*db, options(exam::Order::Number, "2", "2019")).ok());
    const QStringList before = column(*db, Rooms, "考号");
    ASSERT_EQ(before.size(), 5);
    // After each refusal the baseline must stand: the same numbers in both tables, the fifth
    // student still in 第3考场, and the work table still holding its five rows.
    const auto unchanged = [&](const char *what) {
        EXPECT_EQ(column(*db, Rooms, "考号"), before) << what;
        EXPECT_EQ(column(*db, MarkSheet, "考号"), before) << what;
        EXPECT_EQ(column(*db, Rooms, "考场").value(4), "第3考场") << what;
        EXPECT_EQ(db->rowCount("tempkcjd"), 5) << what;
    };
    // Every refusal reports its problem and a message for the chosen order. The title is the plain
    // 操作提示, not a success title.
    for (const Case &c : cases) {
        const auto r = exam::generate(*db, c.options);
        EXPECT_EQ(r.problem, c.problem) << c.what;
        EXPECT_EQ(r.message(c.options.order), c.message) << c.what;
        EXPECT_EQ(r.title(c.options.order), "操作提示") << c.what;
        unchanged(c.what);
    }

    // Courses of kcinfo that xscj lacks: every order refuses alike and names them.
    db->exec("insert into kcinfo values('物理',100,60,80,30)");
    const struct {
        exam::Order order;
        const char *what;
    } orders[] = {{exam::Order::Total, "total"}, {exam::Order::Number, "number"}, {exam::Order::Random, "random"}};
    // In each of the three orders the mark sheet gains no 物理 column and the baseline stays.
    for (const auto &o : orders) {
        const auto r = exam::generate(*db, options(o.order));
        EXPECT_EQ(r.problem, exam::Problem::CourseMissing) << o.what;
        EXPECT_EQ(r.courses, QStringList{"物理"}) << o.what;
        EXPECT_EQ(r.message(o.order), "课程设置里的“物理”在学生成绩表中没有，请先在“课程信息设置”中检查课程设置！") << o.what;
        EXPECT_EQ(r.title(o.order), "操作提示") << o.what;
        EXPECT_FALSE(db->hasColumn(MarkSheet, "物理")) << o.what;
        unchanged(o.what);
    }
    db->exec("insert into kcinfo values('化 学',100,60,80,30)");
    auto r = exam::generate(*db, options(exam::Order::Random));
    // Missing courses are listed in the order they were added to kcinfo and joined with 、 in the
    // message. A name containing a space is kept as it is.
    EXPECT_EQ(r.courses, (QStringList{"物理", "化 学"}));
    EXPECT_EQ(r.message(exam::Order::Random), "课程设置里的“物理”、“化 学”在学生成绩表中没有，请先在“课程信息设置”中检查课程设置！");
    unchanged("two missing courses");
    db->exec("delete from kcinfo where 课程 in ('物理', '化 学')");
    // With those courses removed, generating again with the baseline options writes the same
    // tables, so the baseline check still holds.
    ASSERT_TRUE(exam::generate(*db, options(exam::Order::Number, "2", "2019")).ok());
    unchanged("courses mended");

    // No xscj at all.
    db->exec("alter table xscj rename to xscj_old");
    r = exam::generate(*db, options(exam::Order::Total));
    EXPECT_EQ(r.problem, exam::Problem::NoGradeTable);
    EXPECT_EQ(r.message(exam::Order::Total), "原始成绩表不存在，请先录入成绩！");
    unchanged("no xscj");

    // The database fails half-way (the work table's name is taken by a
    // view): the engine's error, and the tables dropped so far are back.
    db->exec("alter table xscj_old rename to xscj");
    db->exec("drop table tempkcjd");
    db->exec("create view tempkcjd as select 1 as x");
    r = exam::generate(*db, options(exam::Order::Total));
    EXPECT_EQ(r.problem, exam::Problem::Database);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(column(*db, Rooms, "考号"), before);
    EXPECT_EQ(column(*db, MarkSheet, "考号"), before);
}

TEST(ExamRooms, MoreThan9999StudentsTakeNoPrefix)
{
    Fixture fx;
    // With ten thousand students, a four-digit seat number after a prefix would repeat, so a
    // prefix is refused. This database was never generated before, so the refusal leaves no mark
    // sheet at all.
    auto db = students(fx, 10000);
    auto r = exam::generate(*db, options(exam::Order::Total, "30", "2019"));
    EXPECT_EQ(r.problem, exam::Problem::TooManyForPrefix);
    EXPECT_EQ(r.message(exam::Order::Total), "学生超过了9999人，加了前缀的考号会重复，请去掉考号的前缀再生成！");
    EXPECT_FALSE(db->tableExists(MarkSheet));
    r = exam::generate(*db, options(exam::Order::Total, "30"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(db->rowCount(Rooms), 10000);
    // Without a prefix the numbers run past four digits. The last student falls in room 334: 333
    // rooms of 30 hold 9990, and the last ten go to the 334th.
    EXPECT_EQ(column(*db, Rooms, "考号").value(9999), "10000");
    EXPECT_EQ(column(*db, Rooms, "考场").value(9999), "第334考场");
}

TEST(ExamRooms, ViewsAndFindBindWhatIsTyped)
{
    Fixture fx;
    auto db = fx.gradeDb("g.mdb", {{"语文"}, {"数学"}});
    Fixture::addStudent(*db, "7", "O'Neil", "03", {1.0, 2.0}, 3.0);
    Fixture::addStudent(*db, "8", "张三", "3班", {1.0, 2.0}, 2.0);
    Fixture::addStudent(*db, "9", "李四", "1", {1.0, 2.0}, 1.0);
    // Before the first generation there is no mark sheet, so it has no courses.
    EXPECT_TRUE(exam::markSheetCourses(*db).isEmpty());
    ASSERT_TRUE(exam::generate(*db, options(exam::Order::Total)).ok());
    EXPECT_EQ(exam::markSheetCourses(*db), (QStringList{"语文", "数学"}));

    const auto rows = [&](const TableQuery &v) { return db->query(v.selectSql(), v.params()); };
    // Class 3 by the one class rule: "03" and "3班".
    auto q = rows(exam::roomView(3));
    ASSERT_EQ(q.size(), 2);
    EXPECT_EQ(q.rows[1][q.columnIndex("学号")].toString(), "8");
    // Class 0 stands for every class.
    EXPECT_EQ(rows(exam::roomView(0)).size(), 3);

    // The course name is trimmed. A one-course view has the four identity columns and that course
    // only.
    q = rows(exam::markSheetView(*db, 0, " 数学 "));
    EXPECT_EQ(q.columns, (QStringList{"考号", "学号", "姓名", "班级", "数学"}));
    EXPECT_EQ(q.size(), 3);
    // Class 1 holds only the student with 学号 9. With no course named, all seven columns are shown.
    q = rows(exam::markSheetView(*db, 1));
    EXPECT_EQ(q.columns.size(), 7);
    ASSERT_EQ(q.size(), 1);
    // A name that is no course column of the mark sheet gives an empty view instead of a query.
    // This covers 学号 and 总分, which are columns but not courses, and text shaped like an SQL
    // condition.
    for (const QString bad : {"物理", "' or '1'='1", "学号", "总分"})
        EXPECT_TRUE(exam::markSheetView(*db, 0, bad).empty()) << bad.toStdString();
    // The course name is trimmed inside the message; blank input gets the shorter request.
    EXPECT_EQ(exam::badCourseMessage(" 物理 "), "登分册里没有“物理”这门课程，请在下拉列表中选择一门课程！");
    EXPECT_EQ(exam::badCourseMessage("  "), "请在下拉列表中选择一门课程！");

    // An empty found value means findStudent must return an empty query itself, so deciding that
    // nobody matches is its job, not the caller's.
    struct Find {
        exam::FindBy by;
        QString typed;
        QString found;  // 学号, or empty for nobody
    } finds[] = {
        {exam::FindBy::Number, " 8 ", "8"},
        {exam::FindBy::Number, "007", "7"},
        {exam::FindBy::Number, "' or '1'='1", ""},
        {exam::FindBy::Number, "9a", ""},  // no number: only as typed
        {exam::FindBy::Number, "", ""},
        {exam::FindBy::Name, "O'Neil", "7"},
        {exam::FindBy::Name, " 李四", "9"},
        {exam::FindBy::Name, "' or '1'='1", ""},
    };
    // By number, spaces are dropped and "007" matches 学号 7, so digits are compared as numbers. By
    // name, a quote inside the name is matched literally, and a typed condition matches nobody.
    for (const Find &f : finds) {
        const TableQuery v = exam::findStudent(*db, f.by, f.typed);
        if (f.found.isEmpty()) {
            EXPECT_TRUE(v.empty()) << f.typed.toStdString();
            continue;
        }
        q = rows(v);
        ASSERT_EQ(q.size(), 1) << f.typed.toStdString();
        EXPECT_EQ(q.rows[0][q.columnIndex("学号")].toString(), f.found);
    }
    EXPECT_EQ(exam::notFoundMessage(exam::FindBy::Name), "查无此人，请更换一个姓名！");
}
