// The trend of one student across exams: his rows gathered from earlier
// grade databases (plain, with a password, the older program's Access files),
// what is told about the exams left out, and the chart of one item.
#include "comparison/trend.h"
#include "trend_support.h"

#include <cmath>

using namespace qv;
using namespace qv::test;
using namespace qv::trend;

namespace {

// What the linking told and asked.
struct Told {
    QStringList texts;
    QStringList asks;            // "path again?" per password ask
    QStringList answers;         // the passwords given, in order (then empty)
    LinkCallbacks callbacks()
    {
        LinkCallbacks c;
        c.tell = [this](const QString &title, const QString &text) {
            EXPECT_EQ(title, QStringLiteral("操作提示"));
            texts << text;
        };
        c.password = [this](const QString &path, bool again) {
            asks << path + (again ? QStringLiteral(" again") : QString());
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        return c;
    }
};

Exam earlier(const QString &path, int n) { return {path, earlierLabel(n)}; }
Exam current() { return {QString(), currentLabel()}; }

}  // namespace

TEST(Trend, StudentMissingFromOneEarlierExamLeavesOnlyThatExamOut)
{
    Fixture fx;
    const TrendExams e = makeTrendExams(fx);
    const QByteArray e1Before = fileBytes(e.e1), oldBefore = fileBytes(e.old);
    auto db = Database::open(e.now);
    Told told;
    // 00123 is looked for as 123; the Access file stores it as "0123".
    const TrendTable t =
        collectTrend(*db, QStringLiteral("00123"), {earlier(e.e1, 1), earlier(e.e2, 2), earlier(e.old, 3), current()},
                     told.callbacks());
    EXPECT_EQ(told.texts, QStringList{notFoundText(QStringLiteral("第2次"), QStringLiteral("123"))});
    EXPECT_EQ(told.texts.first(), QStringLiteral("第2次成绩中没有找到学号为 123 的学生！请确定学号是否正确。"));
    EXPECT_TRUE(told.asks.isEmpty());
    EXPECT_EQ(t.skipped, QStringList{QStringLiteral("第2次")});
    // The earlier files are only read.
    EXPECT_EQ(fileBytes(e.e1), e1Before);
    EXPECT_EQ(fileBytes(e.old), oldBefore);
    EXPECT_EQ(t.columns, db->columnNames(QStringLiteral("级名次")));
    writeTrend(*db, t);

    // One row per exam found, labelled in 学号, with that exam's name and class.
    const QueryResult rows = db->query(QStringLiteral("select 学号, 姓名, 班级, 物理, 总分 from tempcjzs order by rowid"));
    ASSERT_EQ(rows.size(), 3);
    const QStringList labels{QStringLiteral("第1次"), QStringLiteral("第3次"), QStringLiteral("本次")};
    const QVector<double> totals{197, 186.5, 240};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows.rows[i][0].toString(), labels[i]);
        EXPECT_EQ(rows.rows[i][1].toString(), QStringLiteral("张三"));
        EXPECT_EQ(rows.rows[i][2].toString(), QStringLiteral("2"));
        EXPECT_DOUBLE_EQ(rows.rows[i][4].toDouble(), totals[i]) << i;
    }
    // The first exam had no 物理: blank there.
    EXPECT_TRUE(rows.rows[0][3].isNull());
    EXPECT_DOUBLE_EQ(rows.rows[1][3].toDouble(), 63);

    // The chart of 级名次: the grade rank of each exam, a column per row.
    const auto rank = trendChart(*db, QStringLiteral("张三"), QStringLiteral("级名次"));
    ASSERT_TRUE(rank);
    EXPECT_EQ(rank->title, QStringLiteral("张三的级名次成绩发展走势图  "));
    EXPECT_EQ(rank->labels, labels);
    EXPECT_EQ(rank->values, (QVector<double>{1, 5, 2}));
    // 物理 leaves a gap where the exam had no such course, instead of a 0.
    const auto physics = trendChart(*db, QStringLiteral("张三"), QStringLiteral("物理"));
    ASSERT_TRUE(physics);
    ASSERT_EQ(physics->values.size(), 3);
    EXPECT_TRUE(std::isnan(physics->values[0]));
    EXPECT_DOUBLE_EQ(physics->values[1], 63);
    EXPECT_DOUBLE_EQ(physics->values[2], 70);
}

TEST(Trend, EncryptedEarlierExamAsksForItsOwnPassword)
{
    Fixture fx;
    const TrendExams e = makeTrendExams(fx);
    auto db = Database::open(e.now);
    struct Case {
        QStringList answers;
        QStringList asks;
        int rows;
    } cases[] = {
        // A wrong password asks again; an empty answer leaves the exam out.
        {{QStringLiteral("nope")}, {e.e3, e.e3 + QStringLiteral(" again")}, 1},
        {{}, {e.e3}, 1},
        {{QStringLiteral("nope"), QStringLiteral(" pw3 ")}, {e.e3, e.e3 + QStringLiteral(" again")}, 2},
    };
    for (const Case &c : cases) {
        Told told;
        told.answers = c.answers;
        const TrendTable t =
            collectTrend(*db, QStringLiteral("123"), {earlier(e.e3, 1), current()}, told.callbacks());
        EXPECT_EQ(told.asks, c.asks) << c.answers.join(',').toStdString();
        EXPECT_TRUE(told.texts.isEmpty());
        ASSERT_EQ(t.rows.size(), c.rows);
        EXPECT_EQ(t.rows.last().first().toString(), QStringLiteral("本次"));
        if (c.rows == 2) {
            // Its own row: 张三 is third there.
            EXPECT_EQ(t.rows.first().first().toString(), QStringLiteral("第1次"));
            EXPECT_DOUBLE_EQ(t.rows.first()[t.columns.indexOf(QStringLiteral("级名次"))].toDouble(), 3);
        }
    }
}

TEST(Trend, FilesThatAreNoGradeDatabaseAreToldOnceAndSkipped)
{
    Fixture fx;
    const TrendExams e = makeTrendExams(fx);
    // A grade database never analysed: no 级名次.
    {
        auto raw = fx.gradeDb(QStringLiteral("raw.mdb"), {{QStringLiteral("语文")}});
        Fixture::addStudent(*raw, QStringLiteral("123"), QStringLiteral("张三"), QStringLiteral("2"), {80.0}, 80.0);
    }
    const QString text = makeTextFile(fx, QStringLiteral("notes.txt"));
    const QString missing = fx.file(QStringLiteral("gone.mdb"));
    auto db = Database::open(e.now);
    const struct {
        QString path;
        QString told;
    } cases[] = {
        {text, otherFileText(QStringLiteral("第1次"), text)},
        {fx.file(QStringLiteral("raw.mdb")), noRankTableText(fx.file(QStringLiteral("raw.mdb")))},
        {missing, unreadableText(QStringLiteral("第1次"), missing, QStringLiteral("文件不存在"))},
    };
    for (const auto &c : cases) {
        Told told;
        const TrendTable t = collectTrend(*db, QStringLiteral("123"), {earlier(c.path, 1), current()}, told.callbacks());
        EXPECT_EQ(told.texts, QStringList{c.told});
        EXPECT_TRUE(told.asks.isEmpty()) << c.path.toStdString();
        ASSERT_EQ(t.rows.size(), 1);
        EXPECT_EQ(t.rows.first().first().toString(), QStringLiteral("本次"));
    }
    EXPECT_TRUE(otherFileText(QStringLiteral("第1次"), text).startsWith(QStringLiteral("第1次成绩的文件 ")));
    EXPECT_TRUE(noRankTableText(e.now).contains(QStringLiteral("中没有“级名次”表！")));
}

TEST(Trend, ChoosingTheStudentMakesTheTableAgain)
{
    Fixture fx;
    const TrendExams e = makeTrendExams(fx);
    auto db = Database::open(e.now);
    db->exec(QStringLiteral("create table tempcjzs(旧 text)"));
    db->exec(QStringLiteral("insert into tempcjzs values('x')"));

    ChooseResult r = chooseStudent(*db, QStringLiteral("   "));
    EXPECT_EQ(r.problem, ChooseProblem::NoNumber);
    EXPECT_EQ(chooseProblemText(r.problem, r.student.number), QStringLiteral("学号都没有，怎么查？！"));

    r = chooseStudent(*db, QStringLiteral("999"));
    EXPECT_EQ(r.problem, ChooseProblem::NotFound);
    EXPECT_EQ(chooseProblemText(r.problem, r.student.number),
              QStringLiteral("本次成绩中没有找到学号为 999 的学生！请确定学号是否正确。"));
    EXPECT_EQ(db->rowCount(QStringLiteral("tempcjzs")), 0);

    r = chooseStudent(*db, QStringLiteral("00123"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.student.number, QStringLiteral("123"));
    EXPECT_EQ(r.student.name, QStringLiteral("张三"));
    EXPECT_EQ(r.student.klass, QStringLiteral("2"));
    // The columns of 级名次 with their declared types, and the student's row.
    EXPECT_EQ(db->columns(QStringLiteral("tempcjzs")).size(), db->columns(QStringLiteral("级名次")).size());
    EXPECT_EQ(db->columns(QStringLiteral("tempcjzs"))[3].type, db->columns(QStringLiteral("级名次"))[3].type);
    EXPECT_EQ(db->scalar(QStringLiteral("select 学号 from tempcjzs"))->toString(), QStringLiteral("123"));
    EXPECT_EQ(db->rowCount(QStringLiteral("tempcjzs")), 1);

    db->dropTable(QStringLiteral("级名次"));
    r = chooseStudent(*db, QStringLiteral("123"));
    EXPECT_EQ(r.problem, ChooseProblem::NoRankTable);
    EXPECT_TRUE(chooseProblemText(r.problem, {}).startsWith(QStringLiteral("成绩库中没有“级名次”表！")));
    EXPECT_EQ(db->rowCount(QStringLiteral("tempcjzs")), 0);
    // Without tempcjzs there is nothing to chart.
    db->dropTable(QStringLiteral("tempcjzs"));
    EXPECT_FALSE(trendChart(*db, QStringLiteral("张三"), QStringLiteral("总分")));
}

TEST(Trend, ANumberThatIsNoNumberIsKeptAsTyped)
{
    Fixture fx;
    const QString file = makeExam(fx, QStringLiteral("n.mdb"), {QStringLiteral("语文")},
                                  {{QStringLiteral("A12"), QStringLiteral("甲"), QStringLiteral("1"), {80}},
                                   {QStringLiteral("00"), QStringLiteral("乙"), QStringLiteral("1"), {70}}});
    EXPECT_EQ(searchNumber(QStringLiteral(" A12 ")), QStringLiteral("A12"));
    EXPECT_EQ(searchNumber(QStringLiteral(" 007 ")), QStringLiteral("7"));
    const QVector<QVariant> numbers{QStringLiteral("00"), QStringLiteral("A12")};
    EXPECT_EQ(findNumber(numbers, QStringLiteral("A12")), 1);
    EXPECT_EQ(findNumber(numbers, QStringLiteral("000")), 0);
    // "B7" is not the number 0.
    EXPECT_EQ(findNumber(numbers, QStringLiteral("B7")), -1);
    // A statistic row is never a student.
    const QVector<QVariant> withStatistics{QStringLiteral("12"), QStringLiteral("******")};
    EXPECT_EQ(findNumber(withStatistics, QStringLiteral("12")), 0);
    EXPECT_EQ(findNumber(withStatistics, QStringLiteral(" ****** ")), -1);

    auto db = Database::open(file);
    ChooseResult r = chooseStudent(*db, QStringLiteral(" A12 "));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.student.number, QStringLiteral("A12"));
    EXPECT_EQ(r.student.name, QStringLiteral("甲"));
    r = chooseStudent(*db, QStringLiteral("B7"));
    EXPECT_EQ(r.problem, ChooseProblem::NotFound);
    EXPECT_EQ(chooseProblemText(r.problem, r.student.number),
              QStringLiteral("本次成绩中没有找到学号为 B7 的学生！请确定学号是否正确。"));
}
