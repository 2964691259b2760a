/*
 * Checks the course list of kcinfo against the columns of xscj, and words the refusals for scores
 * and totals that cannot be kept. findProblem compares names through columnKey, and stops at the
 * first course that has no name, clashes with a fixed column, is listed twice, or has no column.
 * courseListProblem returns only the sentence. checkCourseList first requires xscj to exist, then
 * throws the sentence with its error number. The unfitScoreText and unfitTotalText functions only
 * format messages that name the student.
 */
#include "analysis/grade_checks.h"

#include "state/database.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QSet>

#include <cmath>

namespace qv {

namespace {

// Column names as the database engine tells them apart: ASCII letters
// without regard to case, every other character as it is.
QString columnKey(const QString &name)
{
    // Lowers only code units below 128, so "ROWID" and "rowid" give the same key while Chinese
    // names are left as they are.
    QString key = name;
    for (QChar &c : key)
        if (c.unicode() < 128)
            c = c.toLower();
    return key;
}

QString refusal(const QString &what)
{
    // Added to every list refusal except the one for a missing column, which has its own wording.
    return what + QStringLiteral("请在“课程设置”中改正后点击“完 成”，再重新操作。");
}

}  // namespace

QStringList fixedGradeColumns()
{
    // The last three are the engine's names for a row's own number, so a course may not take any
    // of them.
    return {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"), QStringLiteral("总分"),
            QStringLiteral("考号"), QStringLiteral("班名次"), QStringLiteral("级名次"), QStringLiteral("rowid"),
            QStringLiteral("oid"),  QStringLiteral("_rowid_")};
}

namespace {

struct Problem {
    // 0 for faults of the list itself; FieldMissing only when a course has no column in xscj.
    int number = 0;
    QString text;
};

Problem findProblem(const QStringList &courses, const QStringList &gradeColumns)
{
    QSet<QString> fixed;
    for (const QString &f : fixedGradeColumns())
        fixed.insert(columnKey(f));
    QSet<QString> have;
    for (const QString &c : gradeColumns)
        have.insert(columnKey(c));
    QSet<QString> seen;
    for (const QString &course : courses) {
        // Each course goes through the tests in this order, and the first failure returns, so
        // later courses are never examined.
        if (course.trimmed().isEmpty())
            return {0, refusal(QStringLiteral("课程设置中有一门课程没有名称。"))};
        const QString key = columnKey(course);
        if (fixed.contains(key))
            return {0, refusal(QStringLiteral("课程设置中有一门课程名为“%1”，与成绩表中固定的一栏同名。").arg(course))};
        // Duplicates are found by key, so "ab" and "AB" count as the same course.
        if (seen.contains(key))
            return {0, refusal(QStringLiteral("课程设置中“%1”出现了不止一次，总分会把它重复计算。").arg(course))};
        seen.insert(key);
        if (!have.contains(key))
            return {dberr::FieldMissing,
                    QStringLiteral("学生成绩表“xscj”中缺少“%1”一栏，它与课程设置不一致。请先在“课程设置”中点击“完 成”。")
                        .arg(course)};
    }
    // An empty text means the list and the columns agree.
    return {};
}

}  // namespace

QString courseListProblem(const QStringList &courses, const QStringList &gradeColumns)
{
    return findProblem(courses, gradeColumns).text;
}

void checkCourseList(Database &db, const QStringList &courses)
{
    if (!db.tableExists(tbl::xscj))
        throw DbError(dberr::TableMissing,
                      QStringLiteral("数据库中没有学生成绩表“xscj”，请先进行“课程设置”并点击“完 成”。"));
    const Problem problem = findProblem(courses, db.columnNames(tbl::xscj));
    if (!problem.text.isEmpty())
        throw DbError(problem.number, problem.text);
}

QString unfitScoreText(const QString &number, const QString &name, const QString &course, const QString &score)
{
    return QStringLiteral("学号为“%1”、姓名为“%2”的学生，“%3”的成绩“%4”超出了成绩能保存的范围，不能计入总分。"
                          "请先改正这个成绩，再重新操作。")
        .arg(number, name, course, score);
}

QString unfitScoreText(const QString &number, const QString &name, const QString &course, double score)
{
    QString shown;
    // Infinite values get words; every other value is written by numberText.
    if (std::isinf(score))
        shown = score > 0 ? QStringLiteral("无穷大") : QStringLiteral("负无穷大");
    else
        shown = numberText(score);
    return unfitScoreText(number, name, course, shown);
}

QString unfitTotalText(const QString &number, const QString &name)
{
    return QStringLiteral("学号为“%1”、姓名为“%2”的学生，各科成绩加起来太大，超出了总分能保存的范围。请先改正这个学生的成绩，再重新操作。")
        .arg(number, name);
}

}  // namespace qv
