// The floor for the analysis benchmark: the time it takes merely to write as
// many rows as 生成统计表 writes, with the same tables and row widths, into a
// fresh database, all in one transaction. No reading, sorting or counting.
//
//   bench_floor OUT.mdb --students N --courses C --classes K --extra E [settings]
//
// E is the number of statistic and band rows appended to each rank table.
// Prints the seconds taken and the number of rows written.
//
// Without settings it writes as the program writes: connections without
// their own lock and no count of allocated memory, up to 64 rows per insert
// statement (no more than 999 parameters, and no more than a sixteenth of
// the table's rows), a 256 MiB page cache for the transaction, rollback
// journal, numbers bound as doubles. The settings try out other write paths
// (bench/README.md has the figures):
//   --locks              the library's locks: a lock around every call and a
//                        counted, locked allocator (the program before it dropped them)
//   --rows-per-insert K  up to K rows per insert statement (1: one statement per row)
//   --cache-size KIB     pragma cache_size = -KIB (SQLite's default is 2,000 KiB)
//   --secure-delete V    pragma secure_delete = V (0, 1 or fast; SQLCipher's default is 1)
//   --journal MODE       pragma journal_mode = MODE (delete, truncate, persist, wal, memory)
//   --synchronous V      pragma synchronous = V (for comparison only: off is not crash safe)
//   --cache-spill V      pragma cache_spill = V (off: dirty pages stay in memory until the commit)
//   --single-thread      sqlite3_config(SQLITE_CONFIG_SINGLETHREAD): no locks at all
//   --page-size BYTES    pragma page_size for the new file (SQLite's default is 4,096)
//   --int                bind whole numbers as integers instead of doubles
//   --rerun              build the tables once untimed, then time a second build that
//                        first drops them in the same transaction (as a second 生成统计表)
//   --swap               with --rerun: write the new tables under other names first, then
//                        drop the old ones and rename the new ones, so the new rows go to
//                        pages that were free before the transaction (not journaled)
//   --key PASSWORD       an encrypted database
//   --io                 also print the bytes and calls read and written in the timed part
#include "state/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string q(const char *name) { return qv::quoteName(QString::fromUtf8(name)).toStdString(); }
std::string q(const std::string &name) { return q(name.c_str()); }

[[noreturn]] void fail(sqlite3 *db, const std::string &what)
{
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const std::string &sql)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db, sql);
}

struct Settings {
    int cacheKib = 256 * 1024;
    std::string secureDelete, journal, synchronous, cacheSpill, key;
    bool nomutex = true;
    bool noMemstatus = true;
    bool singleThread = false;
    int pageSize = 0;
    bool integers = false;
    bool rerun = false;
    bool swap = false;
    bool io = false;
    int batch = 64;
};

// One prepared insert for a table, reused for every row. With batch > 1 it
// inserts several rows per statement ("values(...),(...),..."), as many as
// the program would for a table of that many rows; the rows of a last,
// shorter batch go through a statement of their own length.
class Insert {
public:
    Insert(sqlite3 *d, const std::string &table, int columns, int expectedRows, const Settings &set)
        // At most 999 parameters in one statement (SQLite's default limit),
        // and a statement used at least 16 times.
        : db_(d), table_(table), columns_(columns),
          batch_(std::max(1, std::min({set.batch, 999 / columns, expectedRows / 16}))), integers_(set.integers)
    {
        full_ = prepare(batch_);
        if (batch_ > 1)
            pending_.resize(size_t(batch_) * size_t(columns_));
    }
    ~Insert()
    {
        sqlite3_finalize(full_);
    }
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    void text(int i, const std::string &s)
    {
        keep(i, {Value::Text, 0, &s});
        sqlite3_bind_text(full_, param(i), s.data(), int(s.size()), SQLITE_STATIC);
    }
    void real(int i, double v)
    {
        // A whole number in a "single" column is stored as an integer either
        // way (numeric affinity); bound as one, SQLite need not convert it.
        keep(i, {Value::Real, v, nullptr});
        if (integers_ && v == std::floor(v) && std::fabs(v) < 9e15)
            sqlite3_bind_int64(full_, param(i), static_cast<sqlite3_int64>(v));
        else
            sqlite3_bind_double(full_, param(i), v);
    }
    void null(int i)
    {
        keep(i, {Value::Null, 0, nullptr});
        sqlite3_bind_null(full_, param(i));
    }
    // The row is complete.
    void step()
    {
        if (++row_ < batch_)
            return;
        run(full_);
        row_ = 0;
    }
    // Writes the rows of a last, shorter batch.
    void finish()
    {
        if (row_ == 0)
            return;
        sqlite3_stmt *part = prepare(row_);
        for (int r = 0; r < row_; ++r)
            for (int c = 0; c < columns_; ++c) {
                const Value &v = pending_[size_t(r) * size_t(columns_) + size_t(c)];
                const int p = r * columns_ + c + 1;
                if (v.kind == Value::Text)
                    sqlite3_bind_text(part, p, v.text->data(), int(v.text->size()), SQLITE_STATIC);
                else if (v.kind == Value::Real)
                    sqlite3_bind_double(part, p, v.number);
                else
                    sqlite3_bind_null(part, p);
            }
        run(part);
        sqlite3_finalize(part);
        row_ = 0;
    }

private:
    struct Value {
        enum Kind { Null, Real, Text } kind;
        double number;
        const std::string *text;
    };
    sqlite3_stmt *prepare(int rows)
    {
        std::string sql = "insert into " + q(table_) + " values";
        for (int r = 0; r < rows; ++r) {
            sql += r ? ",(" : "(";
            for (int i = 0; i < columns_; ++i)
                sql += i ? ",?" : "?";
            sql += ")";
        }
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            fail(db_, "insert into " + table_);
        return stmt;
    }
    int param(int i) const { return row_ * columns_ + i; }
    void keep(int i, const Value &v)
    {
        if (batch_ > 1)
            pending_[size_t(row_) * size_t(columns_) + size_t(i - 1)] = v;
    }
    void run(sqlite3_stmt *stmt)
    {
        if (sqlite3_step(stmt) != SQLITE_DONE)
            fail(db_, "insert into " + table_);
        sqlite3_reset(stmt);
    }

    sqlite3 *db_;
    std::string table_;
    int columns_, batch_;
    bool integers_;
    sqlite3_stmt *full_ = nullptr;
    int row_ = 0;
    std::vector<Value> pending_;
};

// The values a student row carries, made up front so only writing is timed.
struct Row {
    std::string xh, xm, bj;
    std::vector<double> scores;  // courses, then the total
};

struct Shape {
    int students, courses, classes, extra;
};

std::vector<Row> makeRows(const Shape &s)
{
    std::vector<Row> rows(static_cast<size_t>(s.students));
    // Two-character given names out of a few hundred common characters, as UTF-8.
    auto cjk = [](int code) {
        std::string out;
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
        return out;
    };
    for (int i = 0; i < s.students; ++i) {
        Row &r = rows[size_t(i)];
        r.xh = std::to_string(20240001 + i);
        r.xm = cjk(0x738B) + cjk(0x4E00 + i % 2000);
        r.bj = std::to_string(1 + i % s.classes);
        double total = 0;
        for (int c = 0; c < s.courses; ++c) {
            const double v = double((i * 7 + c * 13) % 100);
            r.scores.push_back(v);
            total += v;
        }
        r.scores.push_back(total);
    }
    return rows;
}

// Every table of one 生成统计表, written into an open transaction.
// The names of the tables of one run, in the order they are written.
std::vector<std::string> tableNames(const Shape &s)
{
    std::vector<std::string> names = {"级名次"};
    for (int c = 0; c < s.courses; ++c)
        names.push_back("课程" + std::to_string(c + 1) + "单科成绩排名");
    for (int k = 0; k < s.classes; ++k)
        names.push_back(std::to_string(k + 1));
    return names;
}

// Added to the names of the tables a --swap run writes before the old ones go.
const std::string NewSuffix = "~新";

long long writeTables(sqlite3 *db, const Shape &s, const std::vector<Row> &rows, const Settings &set,
                      const std::string &suffix)
{
    long long written = 0;
    const std::string mark = "******", statName = "科人平分", statClass = "共100人";
    std::string rankCols = "`学号` text(20),`姓名` text(10),`班级` text(12)";
    for (int c = 0; c < s.courses; ++c)
        rankCols += ",`课程" + std::to_string(c + 1) + "` single";
    rankCols += ",`总分` single,`班名次` single,`级名次` single";
    const int width = s.courses + 6;

    auto rankTable = [&](const std::string &table, int from, int step) {
        const std::string name = table + suffix;
        exec(db, "create table " + q(name) + "(" + rankCols + ")");
        Insert ins(db, name, width, (s.students - from + step - 1) / step + s.extra, set);
        for (int i = from; i < s.students; i += step) {
            const Row &r = rows[size_t(i)];
            ins.text(1, r.xh);
            ins.text(2, r.xm);
            ins.text(3, r.bj);
            for (int c = 0; c <= s.courses; ++c)
                ins.real(4 + c, r.scores[size_t(c)]);
            ins.real(width - 1, 1 + i / step);
            ins.real(width, 1 + i);
            ins.step();
            ++written;
        }
        for (int e = 0; e < s.extra; ++e) {
            ins.text(1, mark);
            ins.text(2, statName);
            ins.text(3, statClass);
            for (int c = 0; c <= s.courses; ++c)
                ins.real(4 + c, 62.5);
            ins.null(width - 1);
            ins.null(width);
            ins.step();
            ++written;
        }
        ins.finish();
    };
    rankTable("级名次", 0, 1);
    for (int c = 0; c < s.courses; ++c) {
        const std::string course = "课程" + std::to_string(c + 1);
        const std::string name = course + "单科成绩排名" + suffix;
        exec(db, "create table " + q(name) + "(`学号` text(20),`姓名` text(10),`班级` text(12)," + q(course) +
                     " single,`级名次` single)");
        Insert ins(db, name, 5, s.students, set);
        for (int i = 0; i < s.students; ++i) {
            const Row &r = rows[size_t(i)];
            ins.text(1, r.xh);
            ins.text(2, r.xm);
            ins.text(3, r.bj);
            ins.real(4, r.scores[size_t(c)]);
            ins.real(5, 1 + i);
            ins.step();
            ++written;
        }
        ins.finish();
    }
    for (int k = 0; k < s.classes; ++k)
        rankTable(std::to_string(k + 1), k, s.classes);
    return written;
}

void dropTables(sqlite3 *db, const Shape &s, const std::string &suffix)
{
    for (const std::string &name : tableNames(s))
        exec(db, "drop table if exists " + q(name + suffix));
}

void renameTables(sqlite3 *db, const Shape &s)
{
    for (const std::string &name : tableNames(s))
        exec(db, "alter table " + q(name + NewSuffix) + " rename to " + q(name));
}

sqlite3 *openDatabase(const std::string &path, const Settings &set)
{
    sqlite3 *db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (set.nomutex)
        flags |= SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        throw std::runtime_error("open " + path + ": " + why);
    }
    try {
        if (!set.key.empty())
            sqlite3_key(db, set.key.data(), int(set.key.size()));
        sqlite3_busy_timeout(db, 2000);
        if (set.pageSize > 0)
            exec(db, "pragma page_size = " + std::to_string(set.pageSize));
        if (set.cacheKib > 0)
            exec(db, "pragma cache_size = -" + std::to_string(set.cacheKib));
        if (!set.cacheSpill.empty())
            exec(db, "pragma cache_spill = " + set.cacheSpill);
        if (!set.secureDelete.empty())
            exec(db, "pragma secure_delete = " + set.secureDelete);
        if (!set.journal.empty())
            exec(db, "pragma journal_mode = " + set.journal);
        if (!set.synchronous.empty())
            exec(db, "pragma synchronous = " + set.synchronous);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

// Bytes and calls of this process's reads and writes so far (/proc/self/io).
struct Io {
    long long rchar = 0, wchar = 0, syscr = 0, syscw = 0;
};

Io readIo()
{
    Io io;
    if (FILE *f = std::fopen("/proc/self/io", "r")) {
        char key[32];
        long long value;
        while (std::fscanf(f, "%31[^:]: %lld\n", key, &value) == 2) {
            const std::string k = key;
            if (k == "rchar")
                io.rchar = value;
            else if (k == "wchar")
                io.wchar = value;
            else if (k == "syscr")
                io.syscr = value;
            else if (k == "syscw")
                io.syscw = value;
        }
        std::fclose(f);
    }
    return io;
}

int intOption(int argc, char **argv, const char *name, int fallback)
{
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

std::string textOption(int argc, char **argv, const char *name)
{
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return {};
}

bool flag(int argc, char **argv, const char *name)
{
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        std::fputs("用法: bench_floor OUT.mdb --students N --courses C --classes K --extra E\n"
                   "       [--cache-size KIB] [--secure-delete 0|1|fast] [--journal MODE] [--synchronous V]\n"
                   "       [--cache-spill V] [--locks] [--single-thread]\n"
                   "       [--page-size BYTES] [--rows-per-insert K] [--int] [--rerun [--swap]] [--key PASSWORD] [--io]\n",
                   stderr);
        return 1;
    }
    const std::string path = argv[1];
    const Shape shape{intOption(argc, argv, "--students", 3000), intOption(argc, argv, "--courses", 9),
                      intOption(argc, argv, "--classes", 30), intOption(argc, argv, "--extra", 10)};
    Settings set;
    set.cacheKib = intOption(argc, argv, "--cache-size", set.cacheKib);
    set.secureDelete = textOption(argc, argv, "--secure-delete");
    set.journal = textOption(argc, argv, "--journal");
    set.synchronous = textOption(argc, argv, "--synchronous");
    set.key = textOption(argc, argv, "--key");
    set.cacheSpill = textOption(argc, argv, "--cache-spill");
    set.nomutex = set.noMemstatus = !flag(argc, argv, "--locks");
    set.singleThread = flag(argc, argv, "--single-thread");
    set.pageSize = intOption(argc, argv, "--page-size", 0);
    set.integers = flag(argc, argv, "--int");
    set.rerun = flag(argc, argv, "--rerun");
    set.swap = flag(argc, argv, "--swap");
    set.io = flag(argc, argv, "--io");
    set.batch = intOption(argc, argv, "--rows-per-insert", set.batch);
    std::remove(path.c_str());
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        std::remove((path + suffix).c_str());

    const std::vector<Row> rows = makeRows(shape);
    if (set.noMemstatus)
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    if (set.singleThread)
        sqlite3_config(SQLITE_CONFIG_SINGLETHREAD);
    sqlite3 *db = nullptr;
    double seconds = 0;
    long long written = 0;
    Io io;
    try {
        if (set.rerun) {
            // The tables of an earlier run, written and closed by another connection.
            db = openDatabase(path, set);
            exec(db, "pragma user_version = 411");
            exec(db, "begin");
            if (set.swap) {
                // Pages left free by the run before, as a --swap run leaves them.
                writeTables(db, shape, rows, set, "~旧");
                dropTables(db, shape, "~旧");
            }
            writeTables(db, shape, rows, set, {});
            exec(db, "commit");
            sqlite3_close_v2(db);
            db = nullptr;
        }
        db = openDatabase(path, set);
        if (!set.rerun)
            exec(db, "pragma user_version = 411");
        const Io before = readIo();
        const auto start = std::chrono::steady_clock::now();
        // A savepoint, as the program's outermost transaction.
        exec(db, "savepoint floor");
        if (set.rerun && !set.swap)
            dropTables(db, shape, {});
        written = writeTables(db, shape, rows, set, set.swap ? NewSuffix : std::string());
        if (set.rerun && set.swap) {
            dropTables(db, shape, {});
            renameTables(db, shape);
        }
        exec(db, "release floor");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Io after = readIo();
        io.rchar = after.rchar - before.rchar;
        io.wchar = after.wchar - before.wchar;
        io.syscr = after.syscr - before.syscr;
        io.syscw = after.syscw - before.syscw;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        sqlite3_close_v2(db);
        return 2;
    }
    sqlite3_close_v2(db);
    if (set.io)
        std::printf("%.3f %lld  写 %.1f MB（%lld 次） 读 %.1f MB（%lld 次）\n", seconds, written, double(io.wchar) / 1e6,
                    io.syscw, double(io.rchar) / 1e6, io.syscr);
    else
        std::printf("%.3f %lld\n", seconds, written);
    return 0;
}
