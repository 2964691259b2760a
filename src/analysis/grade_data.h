// The grade database as the analysis engine reads it: the course marks of
// kcinfo and every row of xscj, read once into memory, with the checks made
// before anything is written. Shared by the preparation of 成绩分析 and by
// 生成统计表 (statistic rows, bands and the rank tables).
#pragma once

#include "analysis/ranking.h"
#include "state/database.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <string>
#include <vector>

namespace qv::analysis {

// The engine keeps scores as doubles; a blank score is NaN.
inline constexpr double Blank = BlankValue;
inline bool isBlank(double v) { return isBlankValue(v); }

inline QString fromUtf8(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string toUtf8(const QString &q) { return q.toStdString(); }

// One stored value, kept as SQLite gave it so it can be written back unchanged.
struct Cell {
    enum Kind : unsigned char { Null, Int, Real, Text, Blob } kind = Null;
    union {
        qint64 i = 0;
        double d;
    };
    std::string s;  // the UTF-8 bytes of a text, the bytes of a blob

    // The value as a text box shows it (a number by numberText).
    std::string asText() const;
};

Cell readCell(const Statement &s, int i);
// Writes a stored value back as it was read.
inline void setCell(BulkInsert &ins, int column, const Cell &c)
{
    switch (c.kind) {
    case Cell::Null:
        ins.setNull(column);
        break;
    case Cell::Int:
        ins.setInt64(column, c.i);
        break;
    case Cell::Real:
        ins.setDouble(column, c.d);
        break;
    case Cell::Text:
        ins.setUtf8(column, c.s);
        break;
    case Cell::Blob:
        ins.setBlob(column, c.s);
        break;
    }
}
// A score as a number: numbers as they are, a text by its numeric value,
// Null (and anything that is no value) blank.
double readScore(const Statement &s, int i);
// A score read for a total: its value (blank for Null), and false when it
// cannot be counted in single precision (1e308, or a text such as "1e400"
// whose number is too large to hold).
bool readFittingScore(const Statement &s, int i, double &out);
// A stored value as a message names it.
QString shownText(const Statement &s, int i);
// The refusal of a score that does not fit, naming the student.
DbError unfitScore(const QString &number, const QString &name, const QString &course, const Statement &s, int i);

// One course of kcinfo with its marks; a blank mark counts as 0.
struct CourseMark {
    QString name;
    float full = 0, pass = 0, excellent = 0, low = 0;
};

// kcinfo in table order; 3078 when it is missing.
QVector<CourseMark> readMarks(Database &db);

// The columns of xscj checked against the course list (kcinfo as it is,
// also when edited outside the program) before anything is written: the
// course list itself, and the fixed columns 学号, 姓名, 班级 and 总分.
// Hands the columns of xscj out when asked.
void checkGradeTable(Database &db, const QStringList &courses, QVector<ColumnInfo> *columnsOut);

// xscj read once into memory, in table order. Score columns (the courses and
// 总分) are kept as numbers, every other column as it was stored.
struct GradeData {
    QVector<ColumnInfo> columns;
    QStringList courses;
    int nScore = 0;                 // courses + 1 (总分 last)
    std::vector<int> scoreOfColumn; // per xscj column: score index or -1
    std::vector<int> passOfColumn;  // per xscj column: index among the other columns or -1
    int nPass = 0;
    int passXh = -1, passXm = -1, passBj = -1;
    int rows = 0;
    std::vector<Cell> pass;    // rows * nPass
    std::vector<double> score; // rows * nScore
    std::vector<char> isStat;            // a statistic row left in xscj (学号 ******)
    std::vector<unsigned char> classNumber;  // the class of the row (classOf) when 1..30, else 0

    double sc(int row, int c) const { return score[size_t(row) * size_t(nScore) + size_t(c)]; }
    double total(int row) const { return sc(row, nScore - 1); }
    const Cell &cell(int row, int p) const { return pass[size_t(row) * size_t(nPass) + size_t(p)]; }
    // One score column (a course, or nScore - 1 for 总分) for every row, in table order.
    std::vector<double> scoreColumn(int c) const;
};

// Reads xscj after checking it against the course list (kcinfo order).
// Throws DbError, naming the student, for a score that cannot be counted.
GradeData readGrades(Database &db, const QStringList &courses);

// A statistic or band count row appended below the students of a rank
// table: its 姓名, its 班级 and one value per score column.
struct OutRow {
    std::string name;
    std::string cls;  // empty: blank
    std::vector<double> v;
};

}  // namespace qv::analysis
