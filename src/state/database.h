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
constexpr int BadFormat = 3343;      // not a database file we can read
}  // namespace dberr

class DbError : public std::runtime_error {
public:
    DbError(int number, const QString &description);
    int number() const { return number_; }
    QString description() const { return description_; }
    // "number:description", as shown in failure messages.
    QString text() const;

private:
    int number_;
    QString description_;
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

// A prepared statement. Values: null QVariant = Null, numbers, texts.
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
    // Runs a statement that returns no rows, then resets it for reuse.
    void run();
    void run(const QVariantList &values) { bindAll(values); run(); }
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    QString declaredType(int i) const;
    QVariant value(int i) const;
    QVariant value(const QString &name) const;
    int columnIndex(const QString &name) const;

private:
    Database *db_;
    sqlite3_stmt *stmt_ = nullptr;
    QString sql_;
};

class Database {
public:
    // Makes a new, empty grade database file. Fails when the file exists.
    // With a password the file is encrypted from its first page on.
    static std::unique_ptr<Database> create(const QString &path, const QString &password = {});
    // Opens an existing file. A plain file opens whatever password is given;
    // an encrypted one needs the right password (else 3031).
    static std::unique_ptr<Database> open(const QString &path, const QString &password = {});
    ~Database();

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString path() const { return path_; }
    sqlite3 *handle() const { return db_; }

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

    // Runs statements that belong together as one unit: commit() keeps the
    // work, leaving the scope without commit() rolls it all back. Nests.
    class Transaction {
    public:
        explicit Transaction(Database &db);
        ~Transaction();
        void commit();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

    private:
        Database &db_;
        QString name_;
        bool done_ = false;
    };

    // Turns the connection's last error into a DbError.
    [[noreturn]] void fail(int rc, const QString &context = {});

private:
    Database(sqlite3 *db, const QString &path);
    static void setup(sqlite3 *db);
    sqlite3 *db_;
    QString path_;
    int savepoints_ = 0;
};

// True when the file starts like a plain (unencrypted) SQLite database.
bool isPlainDatabaseFile(const QString &path);

}  // namespace qv
