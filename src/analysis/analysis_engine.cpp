#include "analysis/analysis_engine.h"

#include "analysis/grade_checks.h"

#include "state/database.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

namespace qv {

using namespace analysis;

// ====================================================================== names

QString classTableName(int classNumber) { return QString::number(classNumber); }

QString singleSubjectTableName(const QString &course) { return course + QStringLiteral("单科成绩排名"); }

QStringList analysisTablesToDrop(const QStringList &courses)
{
    QStringList out = {GradeRankTable, QStringLiteral("各班情况对比"), QStringLiteral("各班情况对比2"),
                       QStringLiteral("tempcjdb"), QStringLiteral("tempmcddb")};
    for (const QString &c : courses)
        out << singleSubjectTableName(c);
    for (int n = 1; n <= MaxClasses; ++n)
        out << classTableName(n);
    out << WorkTable;
    return out;
}

// ====================================================================== options

StatOptions StatOptions::all()
{
    StatOptions o;
    o.fullMarks = o.average = o.difficulty = o.maximum = o.minimum = o.passCount = o.passRate = o.excellentCount =
        o.excellentRate = o.lowCount = o.lowRate = o.match = true;
    return o;
}

StatOptions StatOptions::none()
{
    StatOptions o;
    o.fullMarks = o.average = o.difficulty = o.maximum = o.minimum = o.passCount = o.passRate = o.excellentCount =
        o.excellentRate = o.lowCount = o.lowRate = o.match = false;
    return o;
}

namespace {

// Statistic row names, in the order the rows are appended.
const QString RowFull = QStringLiteral("科满分");
const QString RowAverage = QStringLiteral("科人平分");
const QString RowDifficulty = QStringLiteral("难度值");
const QString RowMax = QStringLiteral("科最高分");
const QString RowMin = QStringLiteral("科最低分");
const QString RowPass = QStringLiteral("及格人数");
const QString RowPassRate = QStringLiteral("及格率 %");
const QString RowExc = QStringLiteral("优生人数");
const QString RowExcRate = QStringLiteral("优生率 %");
const QString RowLow = QStringLiteral("低分人数");
const QString RowLowRate = QStringLiteral("低分率 %");
const QString RowEff = QStringLiteral("有效分");
const QString RowEffCount = QStringLiteral("有效人数");
const QString RowMatch = QStringLiteral("吻合率 %");

// The option flags in their order, for the name tables below.
bool StatOptions::*const optionFlags[] = {
    &StatOptions::fullMarks,      &StatOptions::average,       &StatOptions::difficulty, &StatOptions::maximum,
    &StatOptions::minimum,        &StatOptions::passCount,     &StatOptions::passRate,   &StatOptions::excellentCount,
    &StatOptions::excellentRate,  &StatOptions::lowCount,      &StatOptions::lowRate,    &StatOptions::match};

}  // namespace

QStringList StatOptions::rowNames() const
{
    QStringList out;
    if (fullMarks)
        out << RowFull;
    if (average)
        out << RowAverage;
    if (difficulty)
        out << RowDifficulty;
    if (maximum)
        out << RowMax;
    if (minimum)
        out << RowMin;
    if (passCount)
        out << RowPass;
    if (passRate)
        out << RowPassRate;
    if (excellentCount)
        out << RowExc;
    if (excellentRate)
        out << RowExcRate;
    if (lowCount)
        out << RowLow;
    if (lowRate)
        out << RowLowRate;
    if (match)
        out << RowEff << RowEffCount << RowMatch;
    return out;
}

QStringList statOptionNames()
{
    return {QStringLiteral("科满分"),   QStringLiteral("科人平分"),   QStringLiteral("难度值"),
            QStringLiteral("科最高分"), QStringLiteral("科最低分"),   QStringLiteral("科及格人数"),
            QStringLiteral("科及格率"), QStringLiteral("科优生人数"), QStringLiteral("科优生率"),
            QStringLiteral("科低分人数"), QStringLiteral("科低分率"), QStringLiteral("吻合率")};
}

bool parseStatOptions(const QString &list, StatOptions &out, QString *bad)
{
    // Row names that differ from the option captions.
    static const QList<QPair<QString, int>> aliases = {
        {QStringLiteral("及格人数"), 5}, {QStringLiteral("及格率"), 6},   {QStringLiteral("优生人数"), 7},
        {QStringLiteral("优生率"), 8},   {QStringLiteral("低分人数"), 9}, {QStringLiteral("低分率"), 10},
        {QStringLiteral("有效分"), 11},  {QStringLiteral("有效人数"), 11}};
    const QStringList names = statOptionNames();
    StatOptions result = StatOptions::none();
    static const QRegularExpression sep(QStringLiteral("[,，、;；\\s]+"));
    for (QString item : list.split(sep, Qt::SkipEmptyParts)) {
        item.remove(QLatin1Char('%')).remove(QChar(0xFF05));
        if (item.isEmpty())
            continue;
        int index = names.indexOf(item);
        for (const auto &[alias, i] : aliases)
            if (index < 0 && alias == item)
                index = i;
        if (index < 0) {
            if (bad)
                *bad = item;
            return false;
        }
        result.*optionFlags[index] = true;
    }
    out = result;
    return true;
}

// ====================================================================== internals

namespace {

constexpr double Blank = std::numeric_limits<double>::quiet_NaN();
inline bool isBlank(double v) { return std::isnan(v); }

QString u(const std::string &s) { return QString::fromStdString(s); }
std::string s8(const QString &q) { return q.toStdString(); }

// One stored value, kept as SQLite gave it so it can be written back unchanged.
struct Cell {
    enum Kind : unsigned char { Null, Int, Real, Text, Blob } kind = Null;
    union {
        qint64 i = 0;
        double d;
    };
    std::string s;

    std::string asText() const
    {
        switch (kind) {
        case Int:
            return std::to_string(i);
        case Real:
            return s8(numberText(d));
        case Text:
        case Blob:
            return s;
        default:
            return {};
        }
    }
};

// A prepared statement on the raw connection: one per table written, reused
// for every row. Values are always bound, never pasted into the statement.
class Raw {
public:
    Raw(Database &db, const QString &sql) : db_(db)
    {
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &stmt_, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            db.fail(rc, sql);
        }
    }
    ~Raw() { sqlite3_finalize(stmt_); }
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;

    void null(int i) { check(sqlite3_bind_null(stmt_, i)); }
    void real(int i, double v) { check(isBlank(v) ? sqlite3_bind_null(stmt_, i) : sqlite3_bind_double(stmt_, i, v)); }
    void integer(int i, qint64 v) { check(sqlite3_bind_int64(stmt_, i, v)); }
    // The text must live until step().
    void text(int i, const std::string &t) { check(sqlite3_bind_text(stmt_, i, t.data(), int(t.size()), SQLITE_STATIC)); }
    void cell(int i, const Cell &c)
    {
        switch (c.kind) {
        case Cell::Null:
            null(i);
            break;
        case Cell::Int:
            integer(i, c.i);
            break;
        case Cell::Real:
            real(i, c.d);
            break;
        case Cell::Text:
            text(i, c.s);
            break;
        case Cell::Blob:
            check(sqlite3_bind_blob(stmt_, i, c.s.data(), int(c.s.size()), SQLITE_STATIC));
            break;
        }
    }
    // Runs an insert or update and makes the statement ready for the next row.
    void step()
    {
        const int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        if (rc != SQLITE_DONE)
            db_.fail(rc);
    }
    // Advances a query; false at its end.
    bool next()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        db_.fail(rc);
    }
    sqlite3_stmt *get() const { return stmt_; }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            db_.fail(rc);
    }
    Database &db_;
    sqlite3_stmt *stmt_ = nullptr;
};

Cell readCell(sqlite3_stmt *s, int i)
{
    Cell c;
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        c.kind = Cell::Int;
        c.i = sqlite3_column_int64(s, i);
        break;
    case SQLITE_FLOAT:
        c.kind = Cell::Real;
        c.d = sqlite3_column_double(s, i);
        break;
    case SQLITE_TEXT:
        c.kind = Cell::Text;
        c.s.assign(reinterpret_cast<const char *>(sqlite3_column_text(s, i)), size_t(sqlite3_column_bytes(s, i)));
        break;
    case SQLITE_BLOB:
        c.kind = Cell::Blob;
        c.s.assign(static_cast<const char *>(sqlite3_column_blob(s, i)), size_t(sqlite3_column_bytes(s, i)));
        break;
    default:
        break;
    }
    return c;
}

// A score as a number: Null (and anything that is no value) is blank.
double readScore(sqlite3_stmt *s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return double(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, i);
    case SQLITE_TEXT:
        return val(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)),
                                     sqlite3_column_bytes(s, i)));
    default:
        return Blank;
    }
}

struct CourseMark {
    QString name;
    float full = 0, pass = 0, excellent = 0, low = 0;
};

// kcinfo in table order.
QVector<CourseMark> readMarks(Database &db)
{
    if (!db.tableExists(tbl::kcinfo))
        throw DbError(dberr::TableMissing, QStringLiteral("数据库中没有课程设置表“kcinfo”，请先进行“课程设置”。"));
    QVector<CourseMark> out;
    Raw s(db, QStringLiteral("select `课程`,`总分`,`及格分`,`优秀分`,`极低分` from kcinfo order by rowid"));
    while (s.next()) {
        CourseMark m;
        const Cell name = readCell(s.get(), 0);
        m.name = u(name.asText());
        auto mark = [&](int i) {
            const double v = readScore(s.get(), i);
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

// The columns of xscj checked against the course list (kcinfo as it is,
// also when edited outside the program) before anything is written.
void checkGradeTable(Database &db, const QStringList &courses, QVector<ColumnInfo> *columnsOut)
{
    checkCourseList(db, courses);
    const QVector<ColumnInfo> cols = db.columns(tbl::xscj);
    QStringList names;
    for (const ColumnInfo &c : cols)
        names << c.name;
    for (const QString &n : {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"), QStringLiteral("总分")})
        if (!names.contains(n))
            throw DbError(dberr::FieldMissing,
                          QStringLiteral("学生成绩表“xscj”中缺少“%1”一栏，它与课程设置不一致。请先在“课程设置”中点击“完 成”。")
                              .arg(n));
    if (columnsOut)
        *columnsOut = cols;
}

// A score read for a total: its value (blank for Null), and false when it
// cannot be counted in single precision (1e308, or a text such as "1e400"
// whose number is too large to hold).
bool readFittingScore(sqlite3_stmt *s, int i, double &out)
{
    if (sqlite3_column_type(s, i) == SQLITE_TEXT) {
        const QString t = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)),
                                            sqlite3_column_bytes(s, i));
        if (valOverflows(t))
            return false;
        out = val(t);
    } else {
        out = readScore(s, i);
    }
    return isBlank(out) || fitsSingle(out);
}

// A stored value as a message names it.
QString shownText(sqlite3_stmt *s, int i)
{
    return u(readCell(s, i).asText());
}

// The refusal of a score that does not fit, naming the student.
DbError unfitScore(const QString &number, const QString &name, const QString &course, sqlite3_stmt *s, int i)
{
    if (sqlite3_column_type(s, i) == SQLITE_TEXT)
        return DbError(0, unfitScoreText(number, name, course, shownText(s, i)));
    return DbError(0, unfitScoreText(number, name, course, sqlite3_column_double(s, i)));
}

// ---------------------------------------------------------------------- ranks

// Standard competition ranking (1, 2, 2, 4) over rows already in descending
// order of their value: a row equal to the one before it shares its rank, a
// blank value takes the rank of the row before it (the next row is then
// compared with the last value that was not blank), and statistic rows get no
// rank but still count in the position.
template <class Value, class IsStat>
std::vector<double> rankRows(size_t count, Value value, IsStat isStat)
{
    std::vector<double> rank(count, Blank);
    bool first = true;
    bool havePrev = false;
    double prevValue = 0;
    double prevRank = 0;
    for (size_t p = 1; p <= count; ++p) {
        const size_t k = p - 1;
        if (isStat(k))
            continue;
        const double v = value(k);
        double r;
        if (first)
            r = 1;
        else if (isBlank(v))
            r = prevRank;
        else if (havePrev && v == prevValue)
            r = prevRank;
        else
            r = double(p);
        first = false;
        rank[k] = r;
        prevRank = r;
        if (!isBlank(v)) {
            prevValue = v;
            havePrev = true;
        }
    }
    return rank;
}

// Rows sorted by a value in descending order, blanks last, equal values in
// table order; with the values in that order.
struct Sorted {
    std::vector<int> order;
    std::vector<double> value;
    int filled = 0;  // rows with a value (they come first)
};

template <class Value>
Sorted descendingOrder(int rows, Value value)
{
    std::vector<std::pair<double, int>> keys;
    keys.reserve(size_t(rows));
    std::vector<int> blanks;
    for (int r = 0; r < rows; ++r) {
        const double v = value(r);
        if (isBlank(v))
            blanks.push_back(r);
        else
            keys.push_back({v, r});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    Sorted out;
    out.filled = int(keys.size());
    out.order.reserve(size_t(rows));
    out.value.reserve(size_t(rows));
    for (const auto &[v, r] : keys) {
        out.order.push_back(r);
        out.value.push_back(v);
    }
    for (int r : blanks) {
        out.order.push_back(r);
        out.value.push_back(Blank);
    }
    return out;
}

// Hints the processor to fetch the stored cells of a row that will be
// written soon: rows are written in rank order, far apart in memory.
inline void prefetchRow(const void *p, size_t bytes)
{
    const char *c = static_cast<const char *>(p);
    for (size_t off = 0; off < bytes; off += 64)
        __builtin_prefetch(c + off);
}

// ---------------------------------------------------------------------- data

// xscj read once into memory. Score columns (the courses and 总分) are kept
// as numbers, every other column as it was stored.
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
    std::vector<std::string> key;        // 学号 as text (blank for Null)
    std::vector<std::string> classText;  // 班级 as text
    std::vector<char> hasClass;
    std::vector<char> isStat;
    std::vector<unsigned char> classNumber;  // the class of the row (classOf) when 1..30, else 0

    double sc(int row, int c) const { return score[size_t(row) * size_t(nScore) + size_t(c)]; }
    double total(int row) const { return sc(row, nScore - 1); }
    const Cell &cell(int row, int p) const { return pass[size_t(row) * size_t(nPass) + size_t(p)]; }
};

GradeData readGrades(Database &db, const QStringList &courses)
{
    GradeData g;
    checkGradeTable(db, courses, &g.columns);
    g.courses = courses;
    g.nScore = int(courses.size()) + 1;
    for (const ColumnInfo &c : g.columns) {
        int s = courses.indexOf(c.name);
        if (s < 0 && c.name == QStringLiteral("总分"))
            s = g.nScore - 1;
        g.scoreOfColumn.push_back(s);
        if (s >= 0) {
            g.passOfColumn.push_back(-1);
        } else {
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
    Raw s(db, QStringLiteral("select %1 from xscj order by rowid").arg(select.join(QLatin1Char(','))));
    const int ncol = int(g.columns.size());
    while (s.next()) {
        for (int j = 0; j < ncol; ++j) {
            if (g.scoreOfColumn[size_t(j)] >= 0)
                continue;
            g.pass.push_back(readCell(s.get(), j));
        }
        const size_t base = g.score.size();
        g.score.resize(base + size_t(g.nScore), Blank);
        for (int j = 0; j < ncol; ++j) {
            const int sIdx = g.scoreOfColumn[size_t(j)];
            if (sIdx < 0)
                continue;
            double v = Blank;
            if (!readFittingScore(s.get(), j, v)) {
                const size_t first = size_t(g.rows) * size_t(g.nPass);
                throw unfitScore(u(g.pass[first + size_t(g.passXh)].asText()),
                                 u(g.pass[first + size_t(g.passXm)].asText()), g.columns[j].name, s.get(), j);
            }
            g.score[base + size_t(sIdx)] = v;
        }
        ++g.rows;
    }
    g.key.resize(size_t(g.rows));
    g.classText.resize(size_t(g.rows));
    g.hasClass.resize(size_t(g.rows));
    g.isStat.resize(size_t(g.rows));
    const std::string mark = s8(StatMark);
    for (int r = 0; r < g.rows; ++r) {
        g.key[size_t(r)] = g.cell(r, g.passXh).asText();
        g.isStat[size_t(r)] = g.key[size_t(r)] == mark;
        const Cell &bj = g.cell(r, g.passBj);
        g.hasClass[size_t(r)] = bj.kind != Cell::Null;
        g.classText[size_t(r)] = bj.asText();
    }
    // The class of each row by the one class rule ("3", "03", " 3" and "3班"
    // are class 3); each distinct text is read once.
    g.classNumber.assign(size_t(g.rows), 0);
    std::unordered_map<std::string, unsigned char> classOfText;
    for (int r = 0; r < g.rows; ++r) {
        if (!g.hasClass[size_t(r)])
            continue;
        const std::string &text = g.classText[size_t(r)];
        auto it = classOfText.find(text);
        if (it == classOfText.end()) {
            const int n = classOf(u(text));
            it = classOfText.emplace(text, static_cast<unsigned char>(n >= 1 && n <= MaxClasses ? n : 0)).first;
        }
        g.classNumber[size_t(r)] = it->second;
    }
    return g;
}

// ---------------------------------------------------------------------- statistics

// A statistic or band count row: 姓名, 班级 and one value per score column.
struct OutRow {
    std::string name;
    std::string cls;  // empty: blank
    std::vector<double> v;
};

// Course and total values shared by the statistic rows of one scope.
struct ScopeValues {
    std::vector<double> maximum, minimum;  // per score column
};

struct Marks {
    QVector<CourseMark> course;  // per course, course order
    float sumFull = 0, sumPass = 0, sumExc = 0, sumLow = 0;
};

// Highest and lowest non-blank value of each score column over some rows; 0 when none.
ScopeValues maxMin(const GradeData &g, const std::vector<int> &rows)
{
    ScopeValues out;
    out.maximum.assign(size_t(g.nScore), 0.0);
    out.minimum.assign(size_t(g.nScore), 0.0);
    for (int c = 0; c < g.nScore; ++c) {
        bool any = false;
        double hi = 0, lo = 0;
        for (int r : rows) {
            const double v = g.sc(r, c);
            if (isBlank(v))
                continue;
            if (!any || v > hi)
                hi = v;
            if (!any || v < lo)
                lo = v;
            any = true;
        }
        out.maximum[size_t(c)] = hi;
        out.minimum[size_t(c)] = lo;
    }
    return out;
}

// A value as it goes into a single-precision column.
inline double single(double v) { return isBlank(v) ? Blank : storeSingle(float(v)); }
// "0.00" of a quotient formed in single precision: rounded from the float's
// own decimal form (0.645f is 0.645, giving 0.65).
inline double round2f(float q) { return round2(storeSingle(q)); }

std::vector<OutRow> statisticRows(const GradeData &g, const std::vector<int> &scope, const Marks &marks,
                                  const ScopeValues &mm, const std::vector<double> &effective,
                                  const StatOptions &o, const QString &effectiveText)
{
    const int C = g.nScore - 1;
    const int R = int(scope.size());
    const size_t n = size_t(g.nScore);
    std::vector<float> sum(n, 0.0f);
    std::vector<int> pass(n, 0), exc(n, 0), low(n, 0), hits(n, 0);
    std::vector<float> P(n), E(n), L(n), F(n);
    for (int c = 0; c < C; ++c) {
        F[size_t(c)] = marks.course[c].full;
        P[size_t(c)] = marks.course[c].pass;
        E[size_t(c)] = marks.course[c].excellent;
        L[size_t(c)] = marks.course[c].low;
    }
    F[size_t(C)] = marks.sumFull;
    P[size_t(C)] = marks.sumPass;
    E[size_t(C)] = marks.sumExc;
    L[size_t(C)] = marks.sumLow;

    const double effTotal = effective[size_t(C)];
    int reachTotal = 0;
    for (int r : scope) {
        const double t = g.total(r);
        const bool totalReached = !isBlank(t) && t >= effTotal;
        if (totalReached)
            ++reachTotal;
        for (size_t c = 0; c < n; ++c) {
            const double v = g.sc(r, int(c));
            if (isBlank(v))
                continue;
            const float f = float(v);
            sum[c] += f;
            if (f >= P[c])
                ++pass[c];
            if (f >= E[c])
                ++exc[c];
            if (f <= L[c])
                ++low[c];
            if (int(c) < C && totalReached && v >= effective[c])
                ++hits[c];
        }
    }

    auto row = [&](const QString &name, const std::string &cls = {}) {
        OutRow out;
        out.name = s8(name);
        out.cls = cls;
        out.v.assign(n, Blank);
        return out;
    };
    // count / R x 100: single precision for the courses, double for the total.
    auto rate = [&](int count, size_t c) -> double {
        if (R == 0)
            return Blank;
        if (int(c) == C)
            return single(round2(double(count) / double(R) * 100.0));
        return single(round2f(float(count) / float(R) * 100.0f));
    };
    std::vector<OutRow> out;
    if (o.fullMarks) {
        OutRow r = row(RowFull);
        for (size_t c = 0; c < n; ++c)
            r.v[c] = single(F[c]);
        out.push_back(std::move(r));
    }
    if (o.average) {
        OutRow r = row(RowAverage, s8(QStringLiteral("共%1人").arg(R)));
        for (size_t c = 0; c < n; ++c)
            if (R > 0)
                r.v[c] = single(round2f(sum[c] / float(R)));
        out.push_back(std::move(r));
    }
    if (o.difficulty) {
        OutRow r = row(RowDifficulty);
        for (size_t c = 0; c < n; ++c)
            if (R > 0 && F[c] != 0.0f)
                r.v[c] = single(round2f(sum[c] / float(R) / F[c]));
        out.push_back(std::move(r));
    }
    if (o.maximum) {
        OutRow r = row(RowMax);
        for (size_t c = 0; c < n; ++c)
            r.v[c] = single(round2(mm.maximum[c]));
        out.push_back(std::move(r));
    }
    if (o.minimum) {
        OutRow r = row(RowMin);
        for (size_t c = 0; c < n; ++c)
            r.v[c] = single(round2(mm.minimum[c]));
        out.push_back(std::move(r));
    }
    auto countRows = [&](const QString &countName, bool countOn, const QString &rateName, bool rateOn,
                         const std::vector<int> &counts) {
        if (countOn) {
            OutRow r = row(countName);
            for (size_t c = 0; c < n; ++c)
                r.v[c] = counts[c];
            out.push_back(std::move(r));
        }
        if (rateOn) {
            OutRow r = row(rateName);
            for (size_t c = 0; c < n; ++c)
                r.v[c] = rate(counts[c], c);
            out.push_back(std::move(r));
        }
    };
    countRows(RowPass, o.passCount, RowPassRate, o.passRate, pass);
    countRows(RowExc, o.excellentCount, RowExcRate, o.excellentRate, exc);
    countRows(RowLow, o.lowCount, RowLowRate, o.lowRate, low);
    if (o.match) {
        OutRow e = row(RowEff, s8(QStringLiteral("第") + effectiveText.trimmed() + QStringLiteral("名")));
        for (size_t c = 0; c < n; ++c)
            e.v[c] = single(effective[c]);
        out.push_back(std::move(e));
        OutRow d = row(RowEffCount);
        for (int c = 0; c < C; ++c)
            d.v[size_t(c)] = hits[size_t(c)];
        d.v[size_t(C)] = reachTotal;
        out.push_back(std::move(d));
        OutRow m = row(RowMatch);
        for (int c = 0; c < C; ++c)
            m.v[size_t(c)] = reachTotal == 0 ? 0.0 : single(round2(double(hits[size_t(c)]) / double(reachTotal) * 100.0));
        m.v[size_t(C)] = R == 0 ? Blank : single(round2(double(reachTotal) / double(R) * 100.0));
        out.push_back(std::move(m));
    }
    return out;
}

// ---------------------------------------------------------------------- bands

struct Band {
    int column = 0;     // score index
    int number = 0;     // band number 0..30
    float lo = 0, hi = 0;
    int row = 0;        // index of its count row
};

struct BandPlan {
    std::vector<Band> bands;       // in counting order
    std::vector<std::string> rowNames;  // 分数段e, in the order first met
    QStringList skipped;           // descriptions of the settings that cannot be counted
    bool tableMissing = false;
};

BandPlan planBands(Database &db, const QStringList &courses)
{
    BandPlan plan;
    if (!db.tableExists(tbl::fsdinfo)) {
        plan.tableMissing = true;
        return plan;
    }
    struct Setting {
        QString number, course;
        double lo, hi;
    };
    std::vector<Setting> settings;
    {
        Raw s(db, QStringLiteral("select `区间`,`课程`,`最小 >=`,`最大 <` from fsdinfo order by rowid"));
        while (s.next()) {
            Setting st;
            st.number = u(readCell(s.get(), 0).asText());
            st.course = u(readCell(s.get(), 1).asText());
            st.lo = readScore(s.get(), 2);
            st.hi = readScore(s.get(), 3);
            settings.push_back(st);
        }
    }
    QStringList columns = courses;
    columns << QStringLiteral("总分");
    std::unordered_map<int, int> rowOfNumber;
    for (int c = 0; c < columns.size(); ++c) {
        for (const Setting &st : settings) {
            if (st.course.trimmed().compare(columns[c], Qt::CaseInsensitive) != 0)
                continue;
            const QString label = QStringLiteral("区间“%1”（%2）").arg(st.number, st.course);
            const double e = val(st.number);
            if (!isNumeric(st.number) || e != std::floor(e) || e < 0 || e > 30) {
                plan.skipped << label + QStringLiteral("：区间号不是0～30之间的整数");
                continue;
            }
            if (isBlank(st.lo) || isBlank(st.hi)) {
                plan.skipped << label + QStringLiteral("：最小值或最大值为空");
                continue;
            }
            Band b;
            b.column = c;
            b.number = int(e);
            b.lo = float(st.lo);
            b.hi = float(st.hi);
            auto it = rowOfNumber.find(b.number);
            if (it == rowOfNumber.end()) {
                it = rowOfNumber.emplace(b.number, int(plan.rowNames.size())).first;
                plan.rowNames.push_back(s8(BandRowPrefix + QString::number(b.number)));
            }
            b.row = it->second;
            plan.bands.push_back(b);
        }
    }
    return plan;
}

std::vector<OutRow> bandRows(const GradeData &g, const std::vector<int> &students, const BandPlan &plan)
{
    std::vector<OutRow> out(plan.rowNames.size());
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].name = plan.rowNames[i];
        out[i].cls = s8(BandRowClass);
        out[i].v.assign(size_t(g.nScore), Blank);
    }
    // Counted row by row in table order (the order does not change a count).
    std::vector<int> rows = students;
    std::sort(rows.begin(), rows.end());
    std::vector<int> count(plan.bands.size(), 0);
    for (int r : rows) {
        for (size_t i = 0; i < plan.bands.size(); ++i) {
            const Band &b = plan.bands[i];
            const double v = g.sc(r, b.column);
            if (isBlank(v))
                continue;
            const float f = float(v);
            if (b.lo == b.hi ? f == b.lo : (f >= b.lo && f < b.hi))
                ++count[i];
        }
    }
    for (size_t i = 0; i < plan.bands.size(); ++i)
        out[size_t(plan.bands[i].row)].v[size_t(plan.bands[i].column)] = count[i];
    return out;
}

// ---------------------------------------------------------------------- writing

// Rows of a rank table: student rows (row index in xscj, class rank, grade
// rank) followed by statistic and band rows.
struct RankTableRows {
    std::vector<int> rows;
    std::vector<double> classRank, gradeRank;
    std::vector<OutRow> extra;
};

QString placeholders(int n)
{
    QString marks;
    for (int i = 0; i < n; ++i)
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    return marks;
}

QString rankTableCreateSql(const QString &table, const GradeData &g)
{
    QStringList defs;
    for (const ColumnInfo &c : g.columns)
        defs << (c.type.isEmpty() ? quoteName(c.name) : quoteName(c.name) + QLatin1Char(' ') + c.type);
    defs << quoteName(ClassRankColumn) + QStringLiteral(" single") << quoteName(GradeRankColumn) + QStringLiteral(" single");
    return QStringLiteral("create table %1(%2)").arg(quoteName(table), defs.join(QLatin1Char(',')));
}

qint64 writeRankTable(Database &db, const QString &table, const GradeData &g, const RankTableRows &t)
{
    db.exec(rankTableCreateSql(table, g));
    const int ncol = int(g.columns.size());
    Raw ins(db, QStringLiteral("insert into %1 values(%2)").arg(quoteName(table), placeholders(ncol + 2)));
    constexpr size_t ahead = 8;
    for (size_t k = 0; k < t.rows.size(); ++k) {
        const int r = t.rows[k];
        if (k + ahead < t.rows.size()) {
            const int next = t.rows[k + ahead];
            prefetchRow(&g.cell(next, 0), sizeof(Cell) * size_t(g.nPass));
            prefetchRow(&g.score[size_t(next) * size_t(g.nScore)], sizeof(double) * size_t(g.nScore));
        }
        for (int j = 0; j < ncol; ++j) {
            const int s = g.scoreOfColumn[size_t(j)];
            if (s >= 0)
                ins.real(j + 1, g.sc(r, s));
            else
                ins.cell(j + 1, g.cell(r, g.passOfColumn[size_t(j)]));
        }
        ins.real(ncol + 1, t.classRank[k]);
        ins.real(ncol + 2, t.gradeRank[k]);
        ins.step();
    }
    const std::string mark = s8(StatMark);
    for (const OutRow &o : t.extra) {
        for (int j = 0; j < ncol; ++j) {
            const int s = g.scoreOfColumn[size_t(j)];
            const int p = g.passOfColumn[size_t(j)];
            if (s >= 0)
                ins.real(j + 1, o.v[size_t(s)]);
            else if (p == g.passXh)
                ins.text(j + 1, mark);
            else if (p == g.passXm)
                ins.text(j + 1, o.name);
            else if (p == g.passBj && !o.cls.empty())
                ins.text(j + 1, o.cls);
            else
                ins.null(j + 1);
        }
        ins.null(ncol + 1);
        ins.null(ncol + 2);
        ins.step();
    }
    return qint64(t.rows.size() + t.extra.size());
}

qint64 writeSingleSubject(Database &db, const QString &course, const GradeData &g, const Sorted &sorted,
                          const std::vector<double> &rank)
{
    const QString table = singleSubjectTableName(course);
    db.exec(QStringLiteral("create table %1(`学号` text(20),`姓名` text(10),`班级` text(12),%2 single,"
                           "`级名次` single)")
                .arg(quoteName(table), quoteName(course)));
    Raw ins(db, QStringLiteral("insert into %1 values(?,?,?,?,?)").arg(quoteName(table)));
    const std::vector<int> &order = sorted.order;
    constexpr size_t ahead = 8;
    for (size_t k = 0; k < order.size(); ++k) {
        const int r = order[k];
        if (k + ahead < order.size())
            prefetchRow(&g.cell(order[k + ahead], 0), sizeof(Cell) * size_t(g.nPass));
        ins.cell(1, g.cell(r, g.passXh));
        ins.cell(2, g.cell(r, g.passXm));
        ins.cell(3, g.cell(r, g.passBj));
        ins.real(4, sorted.value[k]);
        ins.real(5, rank[k]);
        ins.step();
    }
    return qint64(order.size());
}

int effectiveIndex(qint64 n, int count)
{
    if (count <= 0)
        return -1;
    if (n > count)
        return count - 1;
    if (n < 1)
        return 0;
    return int(n - 1);
}

qint64 effectiveNumber(const QString &text)
{
    const double v = val(text.trimmed());
    if (v > 1e9)
        return qint64(1e9);
    if (v < -1e9)
        return qint64(-1e9);
    return roundHalfEven(v);
}

QString failureText(const DbError &e, const QString &what)
{
    return what + QStringLiteral("\n") + e.description();
}

}  // namespace

// ====================================================================== preparation

std::array<bool, MaxClasses + 1> classesPresent(Database &db)
{
    std::array<bool, MaxClasses + 1> flags{};
    if (!db.tableExists(tbl::xscj) || !db.hasColumn(tbl::xscj, QStringLiteral("班级")))
        return flags;
    Raw s(db, QStringLiteral("select `班级` from xscj"));
    while (s.next()) {
        const double v = readScore(s.get(), 0);
        const int n = isBlank(v) ? 0 : classOf(v);
        if (n >= 1 && n <= MaxClasses)
            flags[size_t(n)] = true;
    }
    return flags;
}

PrepareResult prepareAnalysis(Database &db)
{
    PrepareResult out;
    try {
        QStringList courses;
        for (const CourseMark &m : readMarks(db))
            courses << m.name;
        checkGradeTable(db, courses, nullptr);
        Database::Transaction t(db);
        // One pass: a row with a blank score or a total that is not the sum
        // of its scores is rewritten; the others are left as they are.
        constexpr int First = 4;  // rowid, 总分, 学号, 姓名, then the courses
        QStringList select = {QStringLiteral("rowid"), quoteName(QStringLiteral("总分")), quoteName(QStringLiteral("学号")),
                              quoteName(QStringLiteral("姓名"))};
        QStringList assign;
        for (const QString &c : courses) {
            select << quoteName(c);
            assign << QStringLiteral("%1=ifnull(%1,0)").arg(quoteName(c));
        }
        assign << quoteName(QStringLiteral("总分")) + QStringLiteral("=?");
        // Read first, write after: the rows to change and their new totals.
        std::vector<std::pair<qint64, double>> changes;
        {
            Raw s(db, QStringLiteral("select %1 from xscj order by rowid").arg(select.join(QLatin1Char(','))));
            const int C = int(courses.size());
            while (s.next()) {
                ++out.students;
                float sum = 0.0f;
                int blanks = 0;
                for (int i = 0; i < C; ++i) {
                    double v = Blank;
                    // A score too large for a single would make the total
                    // infinite, stored as 0: refused before anything is written.
                    if (!readFittingScore(s.get(), i + First, v))
                        throw unfitScore(shownText(s.get(), 2), shownText(s.get(), 3), courses[i], s.get(), i + First);
                    if (isBlank(v))
                        ++blanks;
                    else
                        sum += float(v);
                }
                if (!std::isfinite(sum))
                    throw DbError(0, unfitTotalText(shownText(s.get(), 2), shownText(s.get(), 3)));
                const double total = storeSingle(sum);
                const int type = sqlite3_column_type(s.get(), 1);
                const bool same =
                    (type == SQLITE_INTEGER || type == SQLITE_FLOAT) && sqlite3_column_double(s.get(), 1) == total;
                if (blanks > 0 || !same) {
                    out.blanksFilled += blanks;
                    changes.push_back({sqlite3_column_int64(s.get(), 0), total});
                }
            }
        }
        Raw upd(db, QStringLiteral("update xscj set %1 where rowid=?").arg(assign.join(QLatin1Char(','))));
        for (const auto &[rowid, total] : changes) {
            upd.real(1, total);
            upd.integer(2, rowid);
            upd.step();
        }
        // Read before the commit, so that nothing can fail after it.
        out.classPresent = classesPresent(db);
        t.commit();
        out.ok = true;
    } catch (const DbError &e) {
        out = PrepareResult();
        out.error = failureText(e, QStringLiteral("成绩分析的准备工作没有完成，成绩表没有改动。"));
    }
    return out;
}

// ====================================================================== 生成统计表

AnalysisResult generateStatistics(Database &db, const AnalysisOptions &options)
{
    AnalysisResult result;
    try {
        // ---- read everything once
        Marks marks;
        marks.course = readMarks(db);
        QStringList courses;
        for (const CourseMark &m : marks.course) {
            courses << m.name;
            marks.sumFull += m.full;
            marks.sumPass += m.pass;
            marks.sumExc += m.excellent;
            marks.sumLow += m.low;
        }
        GradeData g = readGrades(db, courses);
        for (const ColumnInfo &c : g.columns)
            if (c.name == ClassRankColumn || c.name == GradeRankColumn)
                throw DbError(dberr::TableExists,
                              QStringLiteral("学生成绩表“xscj”中已有“%1”一栏，与分析表的名次栏同名。").arg(c.name));
        BandPlan plan;
        QString bandProblem;
        if (options.bands) {
            try {
                plan = planBands(db, courses);
            } catch (const DbError &e) {
                // The bands cannot be read at all: the rest of the run goes on.
                plan = BandPlan();
                bandProblem = e.description();
            }
        }

        const int C = int(courses.size());
        const qint64 N = effectiveNumber(options.effectiveText);
        result.courses = courses;
        result.students = g.rows;
        result.effectiveN = g.rows == 0 ? 0 : int(std::clamp<qint64>(N, 1, g.rows));

        // ---- grade rank table: rows by total, grade rank
        RankTableRows grade;
        const Sorted byTotal = descendingOrder(g.rows, [&](int r) { return g.total(r); });
        grade.rows = byTotal.order;
        grade.gradeRank = rankRows(
            grade.rows.size(), [&](size_t k) { return byTotal.value[k]; },
            [&](size_t k) { return g.isStat[size_t(grade.rows[k])] != 0; });
        grade.classRank.assign(grade.rows.size(), Blank);

        // ---- single-subject rankings and the grade's values per course
        std::vector<double> effective(size_t(g.nScore), 0.0);
        ScopeValues gradeValues;
        gradeValues.maximum.assign(size_t(g.nScore), 0.0);
        gradeValues.minimum.assign(size_t(g.nScore), 0.0);
        std::vector<Sorted> courseOrder(static_cast<size_t>(C));
        std::vector<std::vector<double>> courseRank(static_cast<size_t>(C));
        auto keepValues = [&](int c, const Sorted &sorted) {
            const int filled = sorted.filled;
            if (filled > 0) {
                gradeValues.maximum[size_t(c)] = sorted.value.front();
                gradeValues.minimum[size_t(c)] = sorted.value[size_t(filled - 1)];
                effective[size_t(c)] = sorted.value[size_t(effectiveIndex(N, filled))];
            }
        };
        for (int c = 0; c < C; ++c) {
            courseOrder[size_t(c)] = descendingOrder(g.rows, [&](int r) { return g.sc(r, c); });
            const Sorted &sorted = courseOrder[size_t(c)];
            // The same rank rule as 级名次: a statistic row copied over from
            // xscj takes a place but gets no rank.
            courseRank[size_t(c)] = rankRows(
                sorted.order.size(), [&](size_t k) { return sorted.value[k]; },
                [&](size_t k) { return g.isStat[size_t(sorted.order[k])] != 0; });
            keepValues(c, sorted);
        }
        keepValues(C, byTotal);
        for (int c = 0; c <= C; ++c)
            result.grade.push_back({c < C ? courses[c] : QStringLiteral("总分"), gradeValues.maximum[size_t(c)],
                                    gradeValues.minimum[size_t(c)], effective[size_t(c)]});

        // ---- grade statistic rows, over every row of xscj
        std::vector<int> all(static_cast<size_t>(g.rows));
        for (int r = 0; r < g.rows; ++r)
            all[size_t(r)] = r;
        grade.extra = statisticRows(g, all, marks, gradeValues, effective, options.rows, options.effectiveText);
        result.statisticRows = int(grade.extra.size());

        // ---- class tables; each class rank also goes to the same row of
        // 级名次 (by its position there, never by its 学号: numbers may be
        // shared or missing)
        struct ClassTable {
            int number;
            RankTableRows t;
            std::vector<int> students;
        };
        // Positions in 级名次 of each class's rows, in 级名次 order.
        std::array<std::vector<size_t>, MaxClasses + 1> members;
        for (size_t k = 0; k < grade.rows.size(); ++k)
            if (const int n = g.classNumber[size_t(grade.rows[k])])
                members[size_t(n)].push_back(k);
        std::vector<ClassTable> classes;
        for (int n = 1; n <= MaxClasses; ++n) {
            if (!options.classPresent[size_t(n)])
                continue;
            ClassTable ct;
            ct.number = n;
            for (size_t k : members[size_t(n)]) {
                const int r = grade.rows[k];
                ct.t.rows.push_back(r);
                ct.t.gradeRank.push_back(grade.gradeRank[k]);
                ct.t.classRank.push_back(grade.classRank[k]);
                if (!g.isStat[size_t(r)])
                    ct.students.push_back(r);
            }
            const std::vector<double> rank = rankRows(
                ct.t.rows.size(), [&](size_t k) { return g.total(ct.t.rows[k]); },
                [&](size_t k) { return g.isStat[size_t(ct.t.rows[k])] != 0; });
            const std::vector<size_t> &inGrade = members[size_t(n)];
            for (size_t k = 0; k < rank.size(); ++k) {
                if (isBlank(rank[k]))
                    continue;
                ct.t.classRank[k] = rank[k];
                grade.classRank[inGrade[k]] = rank[k];
            }
            const ScopeValues mm = maxMin(g, ct.students);
            ct.t.extra = statisticRows(g, ct.students, marks, mm, effective, options.rows, options.effectiveText);
            classes.push_back(std::move(ct));
        }

        // ---- band count rows
        if (options.bands) {
            std::vector<int> students;
            for (int r : grade.rows)
                if (!g.isStat[size_t(r)])
                    students.push_back(r);
            for (OutRow &o : bandRows(g, students, plan))
                grade.extra.push_back(std::move(o));
            for (ClassTable &ct : classes)
                for (OutRow &o : bandRows(g, ct.students, plan))
                    ct.t.extra.push_back(std::move(o));
            result.bandRows = int(plan.rowNames.size());
            if (!bandProblem.isEmpty())
                result.messages << QStringLiteral("分数段分布设置表无法读取，所以没有统计分数段：") + bandProblem;
            if (plan.tableMissing)
                result.messages << QStringLiteral(
                    "数据库中并不存在“分数段分布设置表”，所以没有统计分数段。你可以在“分数段分布”的“设置”中用“复位自动设置”功能建立它。");
            if (!plan.skipped.isEmpty())
                result.messages << QStringLiteral("分数段设置表中有以下%1条设置无法统计，已经跳过，其余的分数段照常统计：\n")
                                           .arg(plan.skipped.size()) +
                                       plan.skipped.join(QLatin1Char('\n'));
        }

        // ---- write everything in one transaction
        Database::Transaction t(db);
        for (const QString &name : analysisTablesToDrop(courses))
            db.dropTableIfExists(name);
        result.rowsWritten += writeRankTable(db, GradeRankTable, g, grade);
        result.tables << GradeRankTable;
        for (int c = 0; c < C; ++c) {
            result.rowsWritten += writeSingleSubject(db, courses[c], g, courseOrder[size_t(c)], courseRank[size_t(c)]);
            result.tables << singleSubjectTableName(courses[c]);
        }
        for (const ClassTable &ct : classes) {
            const QString name = classTableName(ct.number);
            result.rowsWritten += writeRankTable(db, name, g, ct.t);
            result.tables << name;
            result.classes << ct.number;
        }
        t.commit();
        result.ok = true;
    } catch (const DbError &e) {
        AnalysisResult failed;
        failed.error = failureText(e, QStringLiteral("生成统计表没有完成，数据库中原有的分析表都没有改动。"));
        return failed;
    } catch (const std::bad_alloc &) {
        AnalysisResult failed;
        failed.error = QStringLiteral("生成统计表没有完成：内存不足。数据库中原有的分析表都没有改动。");
        return failed;
    }
    return result;
}

}  // namespace qv
