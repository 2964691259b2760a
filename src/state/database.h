// The grade database adapter: one connection to one grade database file,
// on SQLite through SQLCipher (real page encryption when a password is set).
//
// Rules every caller keeps:
//  - values always go in as bound parameters ("?"), never pasted into SQL;
//  - table and column names always go through quoteName();
//  - "table order" is rowid order: read it with "order by rowid".
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qv {

// Error numbers the windows test for (same meaning as in the original engine).
namespace dberr {
constexpr int FileNotFound = 3024;   // the database file does not exist
constexpr int WrongPassword = 3031;  // wrong or missing password
constexpr int TableMissing = 3078;   // table or query not found
constexpr int TableExists = 3010;    // table already exists
constexpr int TableInUse = 3211;     // table in use, cannot be dropped
constexpr int FieldMissing = 3265;   // no such column
constexpr int NoCurrentRow = 3021;   // no current row
constexpr int DropMissing = 3376;    // dropped table does not exist
constexpr int NotGradeDatabase = 3343;  // an Access, Office, zip, text or empty file
constexpr int FileInUse = 3045;      // another program holds the file (busy after waiting)
constexpr int OutOfMemory = 3035;    // not enough memory
constexpr int IoError = 3043;        // disk or network error while reading or writing
constexpr int Corrupt = 3049;        // the file is damaged
constexpr int CannotOpen = 3051;     // no permission, or its folder cannot be written
constexpr int ReadOnly = 3027;       // the file can only be read
constexpr int DiskFull = 3026;       // no space left on the disk
}  // namespace dberr

class DbError : public std::runtime_error {
public:
    DbError(int number, const QString &description, bool reopened = false);
    int number() const { return number_; }
    QString description() const { return description_; }
    // The description as shown in failure messages: a sentence, no number.
    QString text() const;
    // True when the connection had to be closed and opened again because a
    // failed unit of work could not be rolled back (the description says so).
    bool reopened() const { return reopened_; }

private:
    int number_;
    QString description_;
    bool reopened_ = false;
};

// Wraps a table or column name so it can stand anywhere in a statement:
// `name` with embedded grave accents doubled. The one place that turns
// outside text into SQL names.
QString quoteName(const QString &name);

struct ColumnInfo {
    QString name;
    QString type;  // declared type as written at create time: "text(20)", "single" ...
};

// Result of a query read in full.
struct QueryResult {
    QStringList columns;
    QVector<QVector<QVariant>> rows;
    int columnIndex(const QString &name) const { return columns.indexOf(name); }
    int size() const { return rows.size(); }
};

class Database;

// What a column of the current row holds, as the engine stored it.
enum class ValueType { Null, Integer, Real, Text, Blob };

// A prepared statement. Values: null QVariant = Null, numbers, texts.
//
// Loops over many rows (生成统计表 writes millions) use the typed binds and
// reads below instead of QVariant: bindDouble / bindInt64 / bindText /
// bindNull, step(), columnDouble / columnInt64 / columnText / isNull. A
// statement is prepared once and reused for every row: bind, run() (or
// step() ... reset()), bind again.
class Statement {
public:
    Statement(Database &db, const QString &sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, const QVariant &value);  // 1-based
    Statement &bindAll(const QVariantList &values);
    // Advances to the next row; false at the end. Throws DbError on failure.
    bool next();
    // Runs a statement that returns no rows, then resets it for reuse (the
    // bound values stay bound).
    void run();
    void run(const QVariantList &values) { bindAll(values); run(); }
    // Makes the statement ready to run again from its start; the bound values stay.
    void reset();
    // Sets every parameter back to Null.
    void clearBindings();

    // Typed binds, 1-based like bind().
    Statement &bindNull(int index);
    Statement &bindInt64(int index, qint64 value);
    // A NaN (a blank value in the engine's arrays) is bound as Null.
    Statement &bindDouble(int index, double value);
    // The text is copied.
    Statement &bindText(int index, const QString &text);
    // UTF-8 bytes bound as a text without a copy: they must stay alive and
    // unchanged until the statement has run and is bound again or reset.
    Statement &bindUtf8(int index, std::string_view utf8);
    // Bytes bound as a blob, without a copy (same rule as bindUtf8).
    Statement &bindBlob(int index, std::string_view bytes);

    // One step: Row when a row of a query is ready to read, Done when the
    // statement has finished. On failure the statement is reset and DbError
    // thrown.
    enum class Step { Row, Done };
    Step step();

    int columnCount() const;
    QString columnName(int i) const;
    QString declaredType(int i) const;
    QVariant value(int i) const;
    QVariant value(const QString &name) const;
    int columnIndex(const QString &name) const;

    // Typed reads of the current row, 0-based. A read of another type
    // converts as SQLite converts; Null reads as 0 or an empty text.
    ValueType columnType(int i) const;
    bool isNull(int i) const { return columnType(i) == ValueType::Null; }
    qint64 columnInt64(int i) const;
    double columnDouble(int i) const;
    QString columnText(int i) const;
    // The UTF-8 bytes of a text (or the bytes of a blob), valid until the
    // next step or reset.
    std::string_view columnUtf8(int i) const;
    std::string_view columnBlob(int i) const;

private:
    void check(int rc);
    Database *db_;
    sqlite3_stmt *stmt_ = nullptr;
    QString sql_;
};

// Writes many rows into one table, in the order they are given (table
// order), several rows per statement: "insert into t values(...),(...),...".
// One engine step then writes up to 64 rows, which costs far less per row
// than one step per row (生成统计表 writes millions of rows). A statement of
// many rows takes longer to prepare, so a table of few rows (`expectedRows`,
// when known) gets fewer rows per statement; the last rows that do not fill
// a statement are written one by one.
//
// Set the values of a row with the typed setters (1-based columns; a column
// not set is Null), close it with endRow(), and call finish() after the last
// row. Texts and blobs are not copied: they must stay alive and unchanged
// until finish() has run. Rows not yet written when the writer is destroyed
// without finish() (after a failure) are dropped.
class BulkInsert {
public:
    BulkInsert(Database &db, const QString &table, int columns, qint64 expectedRows = -1);
    ~BulkInsert();
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    void setNull(int column) { at(column) = Value(); }
    void setInt64(int column, qint64 value);
    // A NaN (a blank value in the engine's arrays) is written as Null.
    void setDouble(int column, double value);
    void setUtf8(int column, std::string_view utf8);
    void setBlob(int column, std::string_view bytes);
    // The current row is complete; a full batch of rows is written.
    void endRow();
    // Writes the rows still waiting. Throws DbError on failure.
    void finish();
    // Rows handed over with endRow() so far.
    qint64 rows() const { return rows_; }

private:
    struct Value {
        ValueType type = ValueType::Null;
        qint64 i = 0;
        double d = 0;
        std::string_view bytes;
    };
    Value &at(int column) { return values_[size_t(pending_) * size_t(columns_) + size_t(column - 1)]; }
    // Binds `rows` waiting rows from `first` on into a statement of that many rows and runs it.
    void write(Statement &s, int first, int rows);
    Database &db_;
    QString table_;
    int columns_;
    int batch_;    // rows per full statement
    int pending_ = 0;  // complete rows waiting to be written
    qint64 rows_ = 0;
    std::vector<Value> values_;  // batch_ rows of columns_ values
    std::unique_ptr<Statement> full_;  // batch_ rows
    std::unique_ptr<Statement> one_;   // a single row
};

class Database {
public:
    // Makes a new, empty grade database file. Fails when the file exists
    // (unless `intoEmptyFile`: then `path` is an empty file made for it, a
    // staging file of state/staging.h). With a password the file is
    // encrypted from its first page on.
    static std::unique_ptr<Database> create(const QString &path, const QString &password = {},
                                            bool intoEmptyFile = false);
    // Opens an existing file by its kind (see fileKind): a plain file opens
    // whatever password is given; a file that may be encrypted needs the right
    // password (else 3031); any other kind is refused as not a grade database
    // (3343). A file another program holds is 3045 after the busy wait.
    static std::unique_ptr<Database> open(const QString &path, const QString &password = {});
    // How long a statement waits for another program to let go of the file
    // before it fails with 3045; applies to connections opened afterwards.
    static void setBusyTimeout(int milliseconds);
    ~Database();

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString path() const { return path_; }

    // Runs one statement; returns the number of rows it changed.
    int exec(const QString &sql, const QVariantList &params = {});
    // Runs a query and reads all of its rows.
    QueryResult query(const QString &sql, const QVariantList &params = {});
    // First column of the first row, or nullopt when there is no row.
    std::optional<QVariant> scalar(const QString &sql, const QVariantList &params = {});
    Statement prepare(const QString &sql) { return Statement(*this, sql); }

    bool tableExists(const QString &table);
    QStringList tables();
    // Columns of a table in their order with declared types; 3078 when missing.
    QVector<ColumnInfo> columns(const QString &table);
    QStringList columnNames(const QString &table);
    bool hasColumn(const QString &table, const QString &column);
    // Number of rows of a table; 3078 when missing.
    qint64 rowCount(const QString &table);

    // Drops a table; 3376 when it does not exist, 3211 when it is in use.
    void dropTable(const QString &table);
    // Drops a table when it exists; true when something was dropped.
    bool dropTableIfExists(const QString &table);

    // "select * into target from ...": a new table with the declared column
    // types of the select's source columns, filled in the select's row order.
    // 3010 when the target exists. Returns the number of rows copied.
    int selectInto(const QString &target, const QString &select, const QVariantList &params = {});

    // Copies a table of this database into another open database as the new
    // table `targetTable`: the same columns with their declared types, every
    // row in table order with its values as stored. Runs as one unit of work
    // in the target. 3078 when the table is missing here, 3010 when the target
    // table exists. Returns the number of rows copied.
    int copyTableTo(const QString &table, Database &target, const QString &targetTable);

    // A larger page cache for one large unit of work while the scope lives:
    // the pages it writes (about 90 MB when 生成统计表 runs on 100,000
    // students) stay in memory until the commit instead of being written out,
    // and the journal synced, part by part. The cache grows only as pages are
    // used, so a small database takes no more memory; the previous size comes
    // back when the scope ends.
    class LargeCache {
    public:
        LargeCache(Database &db, int kib);
        ~LargeCache();
        LargeCache(const LargeCache &) = delete;
        LargeCache &operator=(const LargeCache &) = delete;

    private:
        Database &db_;
        std::optional<qint64> previous_;
    };

    // Runs statements that belong together as one unit: commit() keeps the
    // work, leaving the scope without commit() rolls it all back. Nests: the
    // outermost unit is a real transaction (begin immediate ... commit, or a
    // plain rollback), inner ones are savepoints. When the commit fails (the
    // file is busy, the disk is full) commit() rolls everything back and throws;
    // when even the rollback fails, the connection is closed and opened again,
    // so that no later work lands in a transaction nobody ends.
    class Transaction {
    public:
        explicit Transaction(Database &db);
        ~Transaction();
        void commit();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

    private:
        Database &db_;
        QString name_;  // the savepoint of an inner unit; empty for the outermost
        bool done_ = false;
    };

    // Changes the key of an encrypted file in place (the engine's rekey, in
    // one transaction); the connection goes on with the new key. Only for a
    // file opened with a password: a plain file gets its password through a
    // keyed copy (see state/password.h).
    void rekey(const QString &password);

    // Turns the connection's last error into a DbError.
    [[noreturn]] void fail(int rc, const QString &context = {});
    DbError lastError(int rc) const;

    // For tests only: installs an engine authorizer callback (the callback
    // of sqlite3_set_authorizer, with its action codes) on this connection,
    // so that a test can refuse chosen statements, for example the rollback
    // of a failed save. A reopened connection does not keep it. The program
    // itself never calls this.
    using TestAuthorizer = int (*)(void *data, int action, const char *, const char *, const char *, const char *);
    void setAuthorizerForTest(TestAuthorizer callback, void *data);

private:
    friend class Statement;
    friend class BulkInsert;
    sqlite3 *handle() const { return db_; }
    Database(sqlite3 *db, const QString &path, const QString &key);
    static void setup(sqlite3 *db);
    // Closes the connection and opens the same file with the same key again.
    // Throws DbError when it cannot be opened again.
    void reopen();
    // Ends whatever transaction the connection is in with a plain rollback;
    // reopens the connection when that does not end it. True when reopened.
    bool rollbackAll();
    sqlite3 *db_;
    QString path_;
    QString key_;  // empty for a plain file
    int depth_ = 0;  // open Transaction levels
    bool innerRollbackFailed_ = false;
};

// What a file is, from its first bytes.
enum class FileKind {
    Plain,      // "SQLite format 3": a grade database without password
    Access,     // "Standard Jet DB" / "Standard ACE DB": a legacy Access file
    Office,     // OLE2 compound file: .xls, .doc, ...
    Zip,        // .xlsx, .docx, .zip, ...
    Empty,
    Text,
    Encrypted,  // anything else: possibly a grade database with a password
    Unreadable  // the file cannot be read at all
};
FileKind fileKind(const QString &path);

// Removes a database file together with the engine's files beside it
// (-journal, -wal, -shm), so that a new database that was not finished
// leaves nothing behind.
void removeDatabaseFiles(const QString &path);

}  // namespace qv
