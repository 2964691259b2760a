/*
 * Reads kcinfo and xscj into memory for the analysis engine. readCell keeps a value with its
 * stored type, so it can be written back unchanged. readScore and readFittingScore turn a value
 * into a double, with NaN as blank. readGrades first runs checkGradeTable. It then sorts each xscj
 * column into a score slot (the courses in list order, 总分 last) or a pass-through slot. Each row
 * is read into two flat row-major vectors, and afterwards the rows are marked for statistic rows
 * and class numbers. A score that cannot be counted in single precision stops the read with a
 * DbError that names the student.
 */
#include "analysis/grade_data.h"

#include "analysis/grade_checks.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <unordered_map>

namespace qv::analysis {

std::string Cell::asText() const
{
    switch (kind) {
    case Int:
        return std::to_string(i);
    case Real:
        return toUtf8(numberText(d));
    case Text:
    case Blob:
        return s;
    default:
        // A Null cell gives empty text.
        return {};
    }
}

Cell readCell(const Statement &s, int i)
{
    Cell c;
    // The type is read per value, since SQLite lets values of one column differ in type from row
    // to row.
    switch (s.columnType(i)) {
    case ValueType::Integer:
        c.kind = Cell::Int;
        c.i = s.columnInt64(i);
        break;
    case ValueType::Real:
        c.kind = Cell::Real;
        c.d = s.columnDouble(i);
        break;
    case ValueType::Text:
        c.kind = Cell::Text;
        c.s = s.columnUtf8(i);
        break;
    case ValueType::Blob:
        c.kind = Cell::Blob;
        c.s = s.columnBlob(i);
        break;
    case ValueType::Null:
        break;
    }
    return c;
}

double readScore(const Statement &s, int i)
{
    switch (s.columnType(i)) {
    case ValueType::Integer:
        return double(s.columnInt64(i));
    case ValueType::Real:
        return s.columnDouble(i);
    case ValueType::Text:
        return val(s.columnText(i));
    default:
        // Blob and Null both read as blank.
        return Blank;
    }
}

bool readFittingScore(const Statement &s, int i, double &out)
{
    // One look at the stored type per value: this runs for every score of xscj.
    switch (s.columnType(i)) {
    case ValueType::Integer:
        out = double(s.columnInt64(i));
        break;
    case ValueType::Real:
        out = s.columnDouble(i);
        break;
    case ValueType::Text: {
        const QString t = s.columnText(i);
        // A text whose number overflows is refused before val converts it.
        if (valOverflows(t))
            return false;
        out = val(t);
        break;
    }
    default:
        out = Blank;
        break;
    }
    // Blank always passes. Any other value must fit single precision, so 1e308 is refused.
    return isBlank(out) || fitsSingle(out);
}

QString shownText(const Statement &s, int i) { return fromUtf8(readCell(s, i).asText()); }

DbError unfitScore(const QString &number, const QString &name, const QString &course, const Statement &s, int i)
{
    // A text score is named as stored. A number goes through the double overload, which words
    // infinities.
    if (s.columnType(i) == ValueType::Text)
        return DbError(0, unfitScoreText(number, name, course, shownText(s, i)));
    return DbError(0, unfitScoreText(number, name, course, s.columnDouble(i)));
}

QVector<CourseMark> readMarks(Database &db)
{
    if (!db.tableExists(tbl::kcinfo))
        throw DbError(dberr::TableMissing, QStringLiteral("数据库中没有课程设置表“kcinfo”，请先进行“课程设置”。"));
    QVector<CourseMark> out;
    Statement s(db, QStringLiteral("select `课程`,`总分`,`及格分`,`优秀分`,`极低分` from kcinfo order by rowid"));
    while (s.next()) {
        CourseMark m;
        m.name = fromUtf8(readCell(s, 0).asText());
        auto mark = [&](int i) {
            const double v = readScore(s, i);
            // A blank or Null mark becomes 0. Every mark is narrowed to float.
            return isBlank(v) ? 0.0f : float(v);
        };
        m.full = mark(1);
        m.pass = mark(2);
        m.excellent = mark(3);
        m.low = mark(4);
        out.push_back(m);
    }
    return out;
}

void checkGradeTable(Database &db, const QStringList &courses, QVector<ColumnInfo> *columnsOut)
{
    checkCourseList(db, courses);
    const QVector<ColumnInfo> cols = db.columns(tbl::xscj);
    QStringList names;
    for (const ColumnInfo &c : cols)
        names << c.name;
    // Checked after the course list, so a course fault is reported before a missing fixed column.
    for (const QString &n : {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"), QStringLiteral("总分")})
        if (!names.contains(n))
            throw DbError(dberr::FieldMissing,
                          QStringLiteral("学生成绩表“xscj”中缺少“%1”一栏，它与课程设置不一致。请先在“课程设置”中点击“完 成”。")
                              .arg(n));
    if (columnsOut)
        *columnsOut = cols;
}

std::vector<double> GradeData::scoreColumn(int c) const
{
    std::vector<double> out(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        out[size_t(r)] = sc(r, c);
    return out;
}

GradeData readGrades(Database &db, const QStringList &courses)
{
    GradeData g;
    checkGradeTable(db, courses, &g.columns);
    g.courses = courses;
    // Three courses give nScore 4, with 总分 at score index 3.
    g.nScore = int(courses.size()) + 1;
    for (const ColumnInfo &c : g.columns) {
        int s = courses.indexOf(c.name);
        // 总分 gets the last slot only when no course has its name; checkCourseList already refuses
        // such a course.
        if (s < 0 && c.name == QStringLiteral("总分"))
            s = g.nScore - 1;
        g.scoreOfColumn.push_back(s);
        if (s >= 0) {
            g.passOfColumn.push_back(-1);
        } else {
            // Records where 学号, 姓名 and 班级 fall among the pass-through columns, taken before nPass
            // is advanced.
            if (c.name == QStringLiteral("学号"))
                g.passXh = g.nPass;
            else if (c.name == QStringLiteral("姓名"))
                g.passXm = g.nPass;
            else if (c.name == QStringLiteral("班级"))
                g.passBj = g.nPass;
            g.passOfColumn.push_back(g.nPass++);
        }
    }
    QStringList select;
    for (const ColumnInfo &c : g.columns)
        select << quoteName(c.name);
    // Selects the columns in g.columns order, so result index j matches scoreOfColumn[j].
    Statement s(db, QStringLiteral("select %1 from xscj order by rowid").arg(select.join(QLatin1Char(','))));
    const int ncol = int(g.columns.size());
    while (s.next()) {
        // The pass-through cells of the row are stored before its scores are read, so a refusal
        // can name the student from g.pass.
        for (int j = 0; j < ncol; ++j) {
            if (g.scoreOfColumn[size_t(j)] >= 0)
                continue;
            g.pass.push_back(readCell(s, j));
        }
        const size_t base = g.score.size();
        // The row's score slots start blank and are then filled column by column.
        g.score.resize(base + size_t(g.nScore), Blank);
        for (int j = 0; j < ncol; ++j) {
            const int sIdx = g.scoreOfColumn[size_t(j)];
            if (sIdx < 0)
                continue;
            double v = Blank;
            if (!readFittingScore(s, j, v)) {
                // rows is not yet advanced, so this is the start of the current row: with rows 2
                // and nPass 5 it is 10.
                const size_t first = size_t(g.rows) * size_t(g.nPass);
                throw unfitScore(fromUtf8(g.pass[first + size_t(g.passXh)].asText()),
                                 fromUtf8(g.pass[first + size_t(g.passXm)].asText()), g.columns[j].name, s, j);
            }
            g.score[base + size_t(sIdx)] = v;
        }
        ++g.rows;
    }
    // Statistic rows left in xscj, and the class of each row by the one
    // class rule ("3", "03", " 3" and "3班" are class 3); each distinct class
    // text is read once.
    g.isStat.assign(size_t(g.rows), 0);
    g.classNumber.assign(size_t(g.rows), 0);
    const std::string mark = toUtf8(StatMark);
    std::unordered_map<std::string, unsigned char> classOfText;
    for (int r = 0; r < g.rows; ++r) {
        // A row counts as a statistic row when its 学号 text equals StatMark.
        g.isStat[size_t(r)] = g.cell(r, g.passXh).asText() == mark;
        const Cell &bj = g.cell(r, g.passBj);
        // A Null class leaves the class number at 0.
        if (bj.kind == Cell::Null)
            continue;
        const std::string text = bj.asText();
        auto it = classOfText.find(text);
        if (it == classOfText.end()) {
            const int n = classOf(fromUtf8(text));
            // Class numbers outside 1..MaxClasses are stored as 0. The cache means each distinct
            // text goes through classOf only once.
            it = classOfText.emplace(text, static_cast<unsigned char>(n >= 1 && n <= MaxClasses ? n : 0)).first;
        }
        g.classNumber[size_t(r)] = it->second;
    }
    return g;
}

}  // namespace qv::analysis
