// The position-score rules: table wzfinfo, one row per course and level,
// read by the position-score conversion. Rows of one course go from the
// highest level to the lowest; one database uses one method for all rows.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace qv {

class Database;

namespace tbl {
inline const QString wzfinfo = QStringLiteral("wzfinfo");
}

namespace wzfmethod {
inline const QString Percentage = QStringLiteral("定比");  // a share of all students
inline const QString Range = QStringLiteral("定分");       // fixed score bounds
}  // namespace wzfmethod

// True when a stored 方式 names this method. Blanks around the word do not
// count ("定比 " from a database filled elsewhere is 定比).
bool sameMethod(const QString &stored, const QString &method);

// The conversion writes a level into a text(6) column, the bounds and shares
// are kept in text(8) columns.
constexpr int PositionValueWidth = 6;
constexpr int PositionRangeWidth = 8;

// create table wzfinfo(方式 text(8), 课程 text(12), 范围1 text(8), 范围2 text(8), 位置分 text(8))
QString wzfinfoCreateSql();
// Creates wzfinfo when it is missing; true when it was created.
bool preparePositionRules(Database &db);

struct PositionRule {
    qint64 rowid = 0;
    QString method, course, range1, range2, value;
};
// The rows in table order. Throws DbError (3078 without the table).
QVector<PositionRule> readPositionRules(Database &db);

// What the user typed for one row.
struct RuleInput {
    bool percentage = true;  // 定比, else 定分
    QString course;
    QString share;         // percentage: share of all students in percent
    QString lower, upper;  // score range: lower bound (>=), upper bound (<)
    QString value;         // position value: a number or a letter

    QString method() const { return percentage ? wzfmethod::Percentage : wzfmethod::Range; }
};

// Why a row was not written, with the words the window shows.
struct RuleRefusal {
    bool refused = false;
    QString title;
    QString text;
    // The input box to give the focus to.
    enum Box { Course, Share, Lower, Upper, Value } field = Course;
    // Told in a plain box (修改 of a level that does not exist) rather than a warning.
    bool plain = false;
};

// 添加: checks the input (empty fields, a share or bound that is not a
// number, reversed bounds, widths, the method of the table, a level that
// exists) and appends the row.
RuleRefusal addPositionRule(Database &db, const RuleInput &input);
// 修改: rewrites the row of (course, value). Refused when there is no such
// row, when it uses the other method, when a share or bound is not a
// number, or when a value does not fit.
RuleRefusal modifyPositionRule(Database &db, const RuleInput &input);
// 删除: deletes the rows of (course, value); the number deleted.
int deletePositionRule(Database &db, const QString &course, const QString &value);
// 整表删除: deletes every row; the table stays.
void deleteAllPositionRules(Database &db);

// 复制到其他课程: the rows of `course` (its levels, in table order) replace
// the rows of every other course of `courses`, which get them in the same
// order after the rows already there. A course without rows copies nothing.
struct CopiedRules {
    int levels = 0;       // rows of the course copied
    QStringList courses;  // the courses that received them
};
CopiedRules copyPositionRules(Database &db, const QString &course, const QStringList &courses);

// The numeric texts a row stores: the numeric value of the trimmed input.
QString ruleNumberText(const QString &typed);

// The check made before the window closes.
struct RulesCheck {
    enum Kind { Ok, Empty, Order, Sum } kind = Ok;
    QString course;
    // The message of Empty, Order and Sum.
    QString message() const;
};
// Percentage rules: in each course of the list, levels strictly falling
// (letters are not compared) and shares adding up to exactly 100. Score
// ranges are not examined. A missing table counts as empty.
RulesCheck checkPositionRules(Database &db, const QStringList &courses);

}  // namespace qv
