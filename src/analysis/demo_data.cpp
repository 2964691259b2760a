/*
 * Builds a new demonstration grade database file from DemoOptions. The options are checked and an
 * existing path or symbolic link is refused. The file is then made and the courses are registered
 * with marks derived from each full score, and the course setup is finished. Finally xscj is
 * filled in one transaction with random students drawn from a single generator seeded by the
 * options. Any DbError along the way removes the file, and the reason is returned as text.
 */
#include "analysis/demo_data.h"

#include "settings/course_settings.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/decimal.h"
#include "state/numbers.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <random>

namespace qv {

namespace {

// Twenty course names in their fixed order; demoCourseNames hands out a prefix of this list, so a
// smaller count always keeps the first courses.
const QStringList allCourses = {
    QStringLiteral("语文"),     QStringLiteral("数学"),     QStringLiteral("英语"),     QStringLiteral("物理"),
    QStringLiteral("化学"),     QStringLiteral("生物"),     QStringLiteral("政治"),     QStringLiteral("历史"),
    QStringLiteral("地理"),     QStringLiteral("信息技术"), QStringLiteral("音乐"),     QStringLiteral("美术"),
    QStringLiteral("体育"),     QStringLiteral("科学"),     QStringLiteral("心理健康"), QStringLiteral("通用技术"),
    QStringLiteral("劳动技术"), QStringLiteral("书法"),     QStringLiteral("综合实践"), QStringLiteral("研究性学习")};

// Surnames to draw from; the last three are two characters long, so a name can be up to four
// characters.
const QStringList surnames = {
    QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("刘"), QStringLiteral("陈"),
    QStringLiteral("杨"), QStringLiteral("黄"), QStringLiteral("赵"), QStringLiteral("吴"), QStringLiteral("周"),
    QStringLiteral("徐"), QStringLiteral("孙"), QStringLiteral("马"), QStringLiteral("朱"), QStringLiteral("胡"),
    QStringLiteral("郭"), QStringLiteral("何"), QStringLiteral("高"), QStringLiteral("林"), QStringLiteral("罗"),
    QStringLiteral("郑"), QStringLiteral("梁"), QStringLiteral("谢"), QStringLiteral("宋"), QStringLiteral("唐"),
    QStringLiteral("许"), QStringLiteral("韩"), QStringLiteral("冯"), QStringLiteral("邓"), QStringLiteral("曹"),
    QStringLiteral("彭"), QStringLiteral("曾"), QStringLiteral("萧"), QStringLiteral("田"), QStringLiteral("董"),
    QStringLiteral("欧阳"), QStringLiteral("司马"), QStringLiteral("诸葛")};

// Pool of given-name characters, each drawn on its own, so a name is not taken whole from the
// pool.
const QString givenChars = QStringLiteral(
    "伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华玉萍红娥玲芬燕彬鹏辉浩宇轩然梓涵子墨一诺欣怡思远"
    "博文佳琪雨泽俊熙晨阳雪梅志刚建国海燕春晓文静婷婷家豪梦瑶雅琴立新嘉怡天佑瑞霖");

// Joins a surname and one or two given characters; all the randomness comes from the caller's
// generator, so the sequence of names follows the seed.
QString randomName(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> pickSurname(0, int(surnames.size()) - 1);
    std::uniform_int_distribution<int> pickChar(0, int(givenChars.size()) - 1);
    std::uniform_int_distribution<int> length(1, 4);
    QString name = surnames[pickSurname(rng)];
    // length draws 1..4 evenly, and only a 1 gives a single character.
    const int given = length(rng) == 1 ? 1 : 2;  // three in four names have two given characters
    for (int i = 0; i < given; ++i)
        name += givenChars[pickChar(rng)];
    return name;
}

}  // namespace

// Clamps the count to 0..20, so 25 gives all twenty courses and -1 gives an empty list.
QStringList demoCourseNames(int count) { return allCourses.mid(0, std::clamp(count, 0, int(allCourses.size()))); }

double demoFullScore(const QString &course)
{
    return (course == QStringLiteral("语文") || course == QStringLiteral("数学") || course == QStringLiteral("英语"))
               ? 120.0
               : 100.0;
}

QString makeDemoDatabase(const QString &path, const DemoOptions &o)
{
    if (o.students < 0)
        return QStringLiteral("学生人数不能是负数。");
    if (o.classes < 1 || o.classes > MaxClasses)
        return QStringLiteral("班级数必须在1到30之间。");
    if (o.courses < 1 || o.courses > MaxCourses)
        return QStringLiteral("课程数必须在1到20之间。");
    // A symbolic link, even one that points nowhere, is not written through.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return QStringLiteral("文件“%1”已经存在，不会覆盖它。").arg(path);

    const QStringList courses = demoCourseNames(o.courses);
    try {
        createGradeDatabase(path);
        auto db = Database::open(path);
        for (const QString &c : courses) {
            const double f = demoFullScore(c);
            CourseMarks m;
            m.full = f;
            // Pass, excellent and low marks are fixed shares of the full score: a 120 course gets
            // 72, 96 and 36, and a 100 course gets 60, 80 and 30.
            m.pass = f * 0.6;
            m.excellent = f * 0.8;
            m.low = f * 0.3;
            // Any result other than Added is raised as a DbError, so the catch below removes the
            // half-made file.
            if (addCourse(*db, c, m) != AddCourse::Added)
                throw DbError(0, QStringLiteral("课程“%1”没有能加入课程设置。").arg(c));
        }
        const FinishResult done = finishCourses(*db, true, false);
        if (!done.ok)
            throw DbError(0, done.message);

        // All later draws, for class levels, classes, blanks, scores and names, come from this one
        // generator in a fixed order.
        std::mt19937 rng(o.seed);
        std::normal_distribution<double> normal(0.0, 1.0);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::uniform_int_distribution<int> pickClass(1, o.classes);

        // The insert's columns are 学号, 姓名, 班级, each course and then 总分, with one placeholder for
        // each, matching the order in which the values are appended to a row.
        QStringList cols = {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级")};
        cols += courses;
        cols << QStringLiteral("总分");
        QStringList quoted, marks;
        for (const QString &c : cols) {
            quoted << quoteName(c);
            marks << QStringLiteral("?");
        }
        Database::Transaction t(*db);
        Statement ins = db->prepare(QStringLiteral("insert into xscj(%1) values(%2)")
                                        .arg(quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        // Index 0 is drawn but never read, because pickClass starts at 1; the size classes + 1
        // lets a class number index the vector directly.
        std::vector<double> classLevel(size_t(o.classes) + 1);
        for (double &l : classLevel)
            l = normal(rng) * 0.25;
        for (int i = 0; i < o.students; ++i) {
            const int cls = pickClass(rng);
            const double ability = normal(rng) + classLevel[size_t(cls)];
            // Student numbers are consecutive, so student i = 0 gets 20240001 and i = 1 gets
            // 20240002.
            QVariantList row = {QString::number(20240001 + i), randomName(rng), QString::number(cls)};
            ScoreSum total;
            for (const QString &c : courses) {
                // A blank score is stored as a null value and is left out of the total.
                if (unit(rng) < o.blankShare) {
                    row << QVariant();
                    continue;
                }
                const double f = demoFullScore(c);
                // With a full score of 100, an average student (ability 0, noise 0) gets 70, and
                // ability 1 raises that to 84; the noise term spreads the scores around this
                // level.
                double score = f * (0.70 + 0.14 * ability + 0.08 * normal(rng));
                // Whole marks mostly, a few half marks, within 0 .. full marks.
                score = unit(rng) < 0.1 ? std::round(score * 2.0) / 2.0 : std::round(score);
                score = std::clamp(score, 0.0, f);
                // The total adds the value read back from the row, so 总分 is the sum of the stored
                // scores rather than of the unrounded draws.
                row << storeSingle(float(score));
                total.add(row.last().toDouble());
            }
            row << total.single();
            ins.run(row);
        }
        t.commit();
    } catch (const DbError &e) {
        QFile::remove(path);
        return QStringLiteral("演示成绩数据库没有建成：") + e.description();
    }
    // An empty text tells the caller that the database was made.
    return {};
}

}  // namespace qv
