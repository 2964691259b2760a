/*
 * Wraps SQLite for the grade database and turns every engine failure into a DbError that carries a
 * user-facing sentence. fileKind sniffs a file's first block before open() connects, so Access,
 * Office, zip, text and empty files are refused with a sentence naming what they are. Statement
 * owns one prepared statement; BulkInsert buffers rows and writes them through multi-row inserts.
 * Database opens connections with an optional key and registers val and classno on each one.
 * Transaction nests through the shared depth_ counter: the outermost level uses begin/commit,
 * inner levels use savepoints, and a failed inner rollback (innerRollbackFailed_) makes the
 * outermost commit refuse.
 */
#include "state/database.h"

#include "state/staging.h"

#include "state/numbers.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include <sqlite3.h>

namespace qv {

// what() becomes "number:description", so a handler that catches only std::runtime_error still
// sees both; reopened records whether rollbackAll had to reopen the connection after a failed
// commit.
DbError::DbError(int number, const QString &description, bool reopened)
    : std::runtime_error(QString::number(number).toStdString() + ":" + description.toStdString()),
      number_(number), description_(description), reopened_(reopened)
{
}

QString DbError::text() const
{
    // A plain sentence: the engine's number is for the program, not the teacher.
    if (description_.trimmed().isEmpty())
        return QStringLiteral("数据库操作没有完成（数据库错误号 %1）。").arg(number_);
    return description_;
}

QString quoteName(const QString &name)
{
    // Grave accents rather than double quotes: a double-quoted name that
    // names no column would silently be read as a text by the engine.
    QString q = name;
    // Embedded grave accents are doubled, so a`b becomes `a``b` and cannot end the quoted name
    // early.
    q.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + q + QLatin1Char('`');
}

namespace {

// A null pointer, such as the declared type of an expression column, becomes a null QString rather
// than a crash.
QString utf8(const char *s) { return s ? QString::fromUtf8(s) : QString(); }

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// Shared by every connection and read by setup() at open time, so a new value from setBusyTimeout
// only reaches connections opened afterwards, including those made by reopen().
int busyTimeoutMs = 2000;

// Extracts the quoted name out of an SQLite message such as "no such table: x".
QString afterColon(const QString &msg)
{
    // Takes everything after the first ": ", e.g. "no such table: main.x" gives "main.x"; a
    // message without that separator gives an empty name.
    const int i = msg.indexOf(QLatin1String(": "));
    return i < 0 ? QString() : msg.mid(i + 2);
}

DbError wrongPassword()
{
    return DbError(dberr::WrongPassword, QStringLiteral("密码不对，或者这不是成绩数据库文件。"));
}

DbError corrupt()
{
    return DbError(dberr::Corrupt, QStringLiteral("成绩数据库文件已经损坏，无法读取。请使用它的备份"
                                                  "（程序文件夹下 bak 文件夹里的副本）。"));
}

DbError notGradeDatabase(const QString &path, FileKind kind)
{
    QString what;
    switch (kind) {
    case FileKind::Access:
        what = QStringLiteral("是一个 Access 数据库文件，不是本程序的成绩数据库文件");
        break;
    case FileKind::Office:
        what = QStringLiteral("是一个 Excel、Word 等 Office 文件，不是成绩数据库文件");
        break;
    case FileKind::Zip:
        what = QStringLiteral("是一个压缩文件（例如 .xlsx、.docx 或 .zip 文件），不是成绩数据库文件");
        break;
    case FileKind::Empty:
        what = QStringLiteral("是一个空文件，不是成绩数据库文件");
        break;
    default:
        what = QStringLiteral("是一个文本文件，不是成绩数据库文件");
        break;
    }
    return DbError(dberr::NotGradeDatabase,
                   QStringLiteral("“%1”%2。请选择由本程序建立的成绩数据库文件（.mdb）。").arg(shown(path), what));
}

DbError cannotOpen(const QString &path)
{
    return DbError(dberr::CannotOpen,
                   QStringLiteral("无法打开文件“%1”：没有读写它的权限，或者它不是一个普通文件。请检查文件的权限后再试。")
                       .arg(shown(path)));
}

// An engine failure as a sentence the user can act on; the engine's own
// number is given only where no sentence fits.
DbError translate(int rc, const QString &msg)
{
    // These errors all arrive as the generic error code, so they are told apart by the engine's
    // message text before the code is looked at.
    if (msg.startsWith(QLatin1String("no such table")))
        return DbError(dberr::TableMissing,
                       QStringLiteral("找不到输入表或查询“%1”。请确定它存在并且名称拼写正确。").arg(afterColon(msg)));
    if (msg.startsWith(QLatin1String("no such column")))
        return DbError(dberr::FieldMissing, QStringLiteral("在此集合中找不到项目“%1”。").arg(afterColon(msg)));
    if (msg.startsWith(QLatin1String("table ")) && msg.endsWith(QLatin1String("already exists"))) {
        // For "table x already exists", mid(6) drops "table " and chop removes " already exists",
        // leaving x as the engine wrote it.
        QString name = msg.mid(6);
        name.chop(int(strlen(" already exists")));
        return DbError(dberr::TableExists, QStringLiteral("表“%1”已存在。").arg(name));
    }
    // rc may be an extended code; its low byte is the primary code, e.g. SQLITE_IOERR_READ (266) &
    // 0xff = 10 = SQLITE_IOERR.
    const int primary = rc & 0xff;
    switch (primary) {
    case SQLITE_BUSY:
        return DbError(dberr::FileInUse, QStringLiteral("成绩数据库文件正被其他程序使用，请关闭其他程序后再试。"));
    case SQLITE_LOCKED:
        return DbError(dberr::TableInUse, QStringLiteral("表正在使用，暂时不能修改。请稍后再试。"));
    case SQLITE_READONLY:
        return DbError(dberr::ReadOnly, QStringLiteral("成绩数据库文件是只读的，不能写入。请去掉文件的只读属性，"
                                                       "或者把它复制到可以写入的文件夹，再重新打开它。"));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return corrupt();
    case SQLITE_FULL:
        return DbError(dberr::DiskFull, QStringLiteral("磁盘已满，不能写入。请删除不需要的文件，腾出磁盘空间后再试。"));
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return DbError(dberr::CannotOpen, QStringLiteral("无法写入成绩数据库文件：文件或它所在的文件夹可能是只读的，"
                                                         "或者没有权限。请把文件复制到可以写入的文件夹后再打开。"));
    case SQLITE_IOERR:
        return DbError(dberr::IoError, QStringLiteral("读写成绩数据库文件时出错（磁盘或网络故障），操作没有完成。"
                                                      "请检查文件所在的磁盘或网络后再试。"));
    case SQLITE_NOMEM:
        return DbError(dberr::OutOfMemory, QStringLiteral("内存不足，操作没有完成。请关闭其他程序后再试。"));
    default:
        // Any other primary code is numbered 10000 + primary, e.g. SQLITE_CONSTRAINT (19) becomes
        // 10019, while the sentence shows the full extended rc.
        return DbError(10000 + primary,
                       QStringLiteral("数据库引擎出错，操作没有完成（数据库引擎错误号 %1）。").arg(rc));
    }
}

// No control characters but the usual white space in the first block, or a
// byte-order mark: a text file (plain ASCII, UTF-8 and GBK all pass).
bool looksLikeText(const QByteArray &head)
{
    // UTF-8 and UTF-16 byte-order marks count as text at once; UTF-16 contains zero bytes that the
    // loop below would reject.
    if (head.startsWith("\xEF\xBB\xBF") || head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return true;
    for (const char ch : head) {
        const auto c = static_cast<unsigned char>(ch);
        // Any C0 control other than tab, LF, CR, FF and VT, or DEL, marks the block as binary.
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') || c == 0x7f)
            return false;
    }
    return true;
}

// val(text): the program's numeric-value rule, usable in statements.
void sqlVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL gives 0.0, numbers pass through as doubles, and text (or a blob read as text) goes
    // through qv::val, so SQL sees the same numeric rule as the C++ code.
    sqlite3_value *v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_double(ctx, 0.0);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, sqlite3_value_double(v));
        return;
    default: {
        const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
        sqlite3_result_double(ctx, qv::val(QString::fromUtf8(t)));
    }
    }
}

// classno(班级): the class of a student by the one class rule (qv::classOf).
void sqlClassNo(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL gives class 0; numbers go through the double overload of classOf and everything else
    // through the text overload.
    sqlite3_value *v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_int(ctx, 0);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_int(ctx, qv::classOf(sqlite3_value_double(v)));
        return;
    default: {
        const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
        sqlite3_result_int(ctx, qv::classOf(QString::fromUtf8(t)));
    }
    }
}

QVariant columnValue(sqlite3_stmt *s, int i)
{
    // Follows the storage class of this row's value, not the declared column type, so a column
    // declared numeric can yield a QString for a row that holds text.
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)),
                                          sqlite3_column_bytes(s, i)));
    }
}

}  // namespace

// Reads at most 4096 bytes. The SQLite header is tested first, then the Jet/ACE name, then the
// Office and zip signatures, then text. Any other binary content is classed Encrypted, which
// open() then tries with the password.
FileKind fileKind(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return FileKind::Unreadable;
    const QByteArray head = f.read(4096);
    // An empty read from a file of non-zero size means reading failed (Unreadable); a zero-length
    // file is Empty.
    if (head.isEmpty())
        return f.size() == 0 ? FileKind::Empty : FileKind::Unreadable;
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return FileKind::Plain;
    // Compares the 15 bytes that start at offset 4 with the two Access engine names.
    const QByteArray at4 = head.mid(4, 15);
    if (at4 == "Standard Jet DB" || at4 == "Standard ACE DB")
        return FileKind::Access;
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return FileKind::Office;
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return FileKind::Zip;
    if (looksLikeText(head))
        return FileKind::Text;
    return FileKind::Encrypted;
}

void removeDatabaseFiles(const QString &path)
{
    // Removes the file together with its journal, WAL and shared-memory companions; a companion
    // that does not exist is simply not removed.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Database &db, const QString &sql) : db_(&db), sql_(sql)
{
    const QByteArray text = sql.toUtf8();
    // With no connection (a failed reopen), fail throws the "could not reopen" error from
    // lastError before anything is prepared.
    if (!db.handle())
        db.fail(SQLITE_MISUSE);
    // The tail pointer is null, so only the first statement in sql is compiled and any text after
    // it is ignored.
    const int rc = sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        // stmt_ is cleared so the destructor does not finalize it a second time.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        db.fail(rc);
    }
}

Statement::~Statement()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

Statement::Statement(Statement &&other) noexcept : db_(other.db_), stmt_(other.stmt_), sql_(std::move(other.sql_))
{
    // The source gives up its handle, so only one destructor finalizes the statement.
    other.stmt_ = nullptr;
}

Statement &Statement::bind(int index, const QVariant &v)
{
    int rc;
    if (v.isNull() || !v.isValid()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        // Int, LongLong, UInt and Bool are bound as 64-bit integers (true becomes 1); Double and
        // Float as reals; QByteArray as a blob; every other type goes through toString() as UTF-8
        // text.
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt_, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes the engine copy the bytes, because b and t are destroyed at
            // the end of their scope.
            rc = sqlite3_bind_blob(stmt_, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        db_->fail(rc, sql_);
    return *this;
}

void Statement::check(int rc)
{
    if (rc != SQLITE_OK)
        db_->fail(rc, sql_);
}

Statement &Statement::bindNull(int index)
{
    check(sqlite3_bind_null(stmt_, index));
    return *this;
}

Statement &Statement::bindInt64(int index, qint64 value)
{
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement &Statement::bindDouble(int index, double value)
{
    // NaN is stored as NULL, e.g. bindDouble(2, NAN) binds NULL to ?2.
    check(std::isnan(value) ? sqlite3_bind_null(stmt_, index) : sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement &Statement::bindText(int index, const QString &text)
{
    const QByteArray t = text.toUtf8();
    check(sqlite3_bind_text(stmt_, index, t.constData(), int(t.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bindUtf8(int index, std::string_view utf8)
{
    // SQLITE_STATIC means the engine keeps the pointer without copying, so the caller's bytes must
    // stay alive until the statement has run or the binding is replaced.
    check(sqlite3_bind_text(stmt_, index, utf8.data(), int(utf8.size()), SQLITE_STATIC));
    return *this;
}

Statement &Statement::bindBlob(int index, std::string_view bytes)
{
    check(sqlite3_bind_blob(stmt_, index, bytes.data(), int(bytes.size()), SQLITE_STATIC));
    return *this;
}

void Statement::clearBindings() { sqlite3_clear_bindings(stmt_); }

// Errors never reach Step: next() throws them.
Statement::Step Statement::step() { return next() ? Step::Row : Step::Done; }

ValueType Statement::columnType(int i) const
{
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
        return ValueType::Integer;
    case SQLITE_FLOAT:
        return ValueType::Real;
    case SQLITE_TEXT:
        return ValueType::Text;
    case SQLITE_BLOB:
        return ValueType::Blob;
    default:
        return ValueType::Null;
    }
}

qint64 Statement::columnInt64(int i) const { return sqlite3_column_int64(stmt_, i); }

double Statement::columnDouble(int i) const { return sqlite3_column_double(stmt_, i); }

QString Statement::columnText(int i) const
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, i));
    return QString::fromUtf8(t, sqlite3_column_bytes(stmt_, i));
}

std::string_view Statement::columnUtf8(int i) const
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, i));
    // The view points into the statement's own buffer and is valid only until the next step, reset
    // or type conversion of that column.
    return t ? std::string_view(t, size_t(sqlite3_column_bytes(stmt_, i))) : std::string_view();
}

std::string_view Statement::columnBlob(int i) const
{
    const auto *b = static_cast<const char *>(sqlite3_column_blob(stmt_, i));
    return b ? std::string_view(b, size_t(sqlite3_column_bytes(stmt_, i))) : std::string_view();
}

Statement &Statement::bindAll(const QVariantList &values)
{
    // The reset lets a statement that already ran be bound again; clearing sets any parameter not
    // in values to NULL. values[0] goes to ?1.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    return *this;
}

bool Statement::next()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement is reset before fail throws, so a failed statement does not remain active on
    // the connection.
    sqlite3_reset(stmt_);
    db_->fail(rc, sql_);
}

void Statement::run()
{
    // Result rows are stepped through and discarded; the reset afterwards lets the same statement
    // be bound and run again, as BulkInsert::write and copyTableTo do for each batch or row.
    while (next()) {
    }
    sqlite3_reset(stmt_);
}

void Statement::reset() { sqlite3_reset(stmt_); }

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int i) const { return utf8(sqlite3_column_name(stmt_, i)); }

QString Statement::declaredType(int i) const { return utf8(sqlite3_column_decltype(stmt_, i)); }

QVariant Statement::value(int i) const { return columnValue(stmt_, i); }

// Exact, case-sensitive match on the result column name; the first match wins and -1 means none.
int Statement::columnIndex(const QString &name) const
{
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        if (columnName(i) == name)
            return i;
    return -1;
}

QVariant Statement::value(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw DbError(dberr::FieldMissing, QStringLiteral("在此集合中找不到项目“%1”。").arg(name));
    return value(i);
}

// ---------------------------------------------------------------- BulkInsert

namespace {

// The most rows one statement carries; beyond this a step hardly gets cheaper per row.
constexpr int MostRowsPerInsert = 64;
// Each row a statement carries makes it dearer to prepare by about what a
// dozen rows save by being written in batches: a statement of n rows pays
// off once it is used some 16 times, so a table expected to get r rows gets
// at most r / 16 rows per statement.
constexpr qint64 UsesPerStatement = 16;

// For table t, 3 columns and 2 rows this gives "insert into `t` values(?,?,?),(?,?,?)".
QString insertSql(const QString &table, int columns, int rows)
{
    QString row = QStringLiteral("(");
    for (int c = 0; c < columns; ++c)
        row += c ? QStringLiteral(",?") : QStringLiteral("?");
    row += QLatin1Char(')');
    QString sql = QStringLiteral("insert into %1 values").arg(quoteName(table));
    sql.reserve(sql.size() + rows * (row.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r)
            sql += QLatin1Char(',');
        sql += row;
    }
    return sql;
}

}  // namespace

// columns_ is at least 1, so the division below never divides by zero.
BulkInsert::BulkInsert(Database &db, const QString &table, int columns, qint64 expectedRows)
    : db_(db), table_(table), columns_(std::max(columns, 1))
{
    // No more rows than the engine's limit on parameters per statement allows.
    const int limit = db.handle() ? sqlite3_limit(db.handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1) : 999;
    // E.g. a limit of 999 and 10 columns gives min(64, 99) = 64. With expectedRows 500 the cap is
    // 500 / 16 = 31. With 10 expected rows the cap is 0, which becomes 1. A negative expectedRows
    // means unknown and adds no cap.
    qint64 rows = std::min(MostRowsPerInsert, limit / columns_);
    if (expectedRows >= 0)
        rows = std::min(rows, expectedRows / UsesPerStatement);
    batch_ = int(std::max<qint64>(rows, 1));
    // One slot per column for each row of a batch, stored row after row.
    values_.resize(size_t(batch_) * size_t(columns_));
}

BulkInsert::~BulkInsert() = default;

void BulkInsert::setInt64(int column, qint64 value)
{
    Value &v = at(column);
    v.type = ValueType::Integer;
    v.i = value;
}

void BulkInsert::setDouble(int column, double value)
{
    Value &v = at(column);
    // A NaN is stored as a Null slot, as bindDouble would.
    v.type = std::isnan(value) ? ValueType::Null : ValueType::Real;
    v.d = value;
}

// Only the view is stored, not the bytes: text and blob data must outlive the row until endRow
// writes a full batch or finish() runs.
void BulkInsert::setUtf8(int column, std::string_view utf8)
{
    Value &v = at(column);
    v.type = ValueType::Text;
    v.bytes = utf8;
}

void BulkInsert::setBlob(int column, std::string_view bytes)
{
    Value &v = at(column);
    v.type = ValueType::Blob;
    v.bytes = bytes;
}

// rows_ counts every row ever ended; pending_ counts rows still in the buffer.
void BulkInsert::endRow()
{
    ++rows_;
    if (++pending_ < batch_) {
        // The next row starts out Null.
        std::fill_n(values_.begin() + qsizetype(pending_) * columns_, columns_, Value());
        return;
    }
    // The full-batch statement is prepared once, at the first full batch, and reused afterwards; a
    // table that never fills a batch never prepares it.
    if (!full_)
        full_ = std::make_unique<Statement>(db_, insertSql(table_, columns_, batch_));
    const int rows = pending_;
    pending_ = 0;
    write(*full_, 0, rows);
    std::fill_n(values_.begin(), columns_, Value());
}

// finish() must be called, because the default destructor does not write buffered rows. E.g. 100
// rows with a batch of 31 give three 31-row inserts from endRow and seven single-row inserts here.
void BulkInsert::finish()
{
    const int rows = pending_;
    pending_ = 0;
    if (rows > 0 && !one_)
        one_ = std::make_unique<Statement>(db_, insertSql(table_, columns_, 1));
    for (int r = 0; r < rows; ++r)
        write(*one_, r, 1);
    std::fill_n(values_.begin(), columns_, Value());
}

void BulkInsert::write(Statement &s, int first, int rows)
{
    // Row first of the buffer starts at first × columns_, e.g. first 2 with 3 columns binds
    // values_[6..8] to ?1..?3.
    const size_t begin = size_t(first) * size_t(columns_);
    const size_t count = size_t(rows) * size_t(columns_);
    for (size_t k = 0; k < count; ++k) {
        const Value &v = values_[begin + k];
        const int index = int(k) + 1;
        switch (v.type) {
        case ValueType::Null:
            s.bindNull(index);
            break;
        case ValueType::Integer:
            s.bindInt64(index, v.i);
            break;
        case ValueType::Real:
            s.bindDouble(index, v.d);
            break;
        case ValueType::Text:
            s.bindUtf8(index, v.bytes);
            break;
        case ValueType::Blob:
            s.bindBlob(index, v.bytes);
            break;
        }
    }
    // run() resets the statement, so the next batch overwrites every binding before it runs again.
    s.run();
}

// ---------------------------------------------------------------- Database

Database::Database(sqlite3 *db, const QString &path, const QString &key) : db_(db), path_(path), key_(key) {}

Database::~Database()
{
    if (db_)
        sqlite3_close_v2(db_);
}

// The connection's extended code is preferred; when it is 0, the rc passed in is used.
DbError Database::lastError(int rc) const
{
    if (!db_)
        return DbError(dberr::CannotOpen, QStringLiteral("成绩数据库文件没能重新打开，请关闭这个窗口后再试。"));
    const int code = sqlite3_extended_errcode(db_);
    return translate(code ? code : rc, utf8(sqlite3_errmsg(db_)));
}

// Always throws, so no caller continues past a call to fail.
void Database::fail(int rc, const QString &) { throw lastError(rc); }

void Database::setBusyTimeout(int milliseconds) { busyTimeoutMs = milliseconds; }

void Database::setAuthorizerForTest(TestAuthorizer callback, void *data)
{
    // Without a connection there is nothing to install the authorizer on.
    if (db_)
        sqlite3_set_authorizer(db_, callback, data);
}

// Runs on every new connection, from create() and connect(), before its first query: it registers
// val and classno as deterministic one-argument UTF-8 functions and applies the shared busy
// timeout.
void Database::setup(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "val", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlVal, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "classno", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlClassNo, nullptr,
                               nullptr, nullptr);
    sqlite3_busy_timeout(db, busyTimeoutMs);
}

namespace {

// How every connection is opened. The engine itself is set up once, before
// the first connection: no count of allocated memory (nothing here asks for
// it, and it takes a global lock around every allocation). A connection is
// only ever used by the thread that opened it, so it needs no lock of its
// own around every call either (SQLITE_OPEN_NOMUTEX).
int openFlags()
{
    // The static local runs its initializer once, before the first open; sqlite3_config only takes
    // effect before the library has initialized.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
    // No SQLITE_OPEN_CREATE here, so opening a path that is not there fails instead of making a
    // new file; create() adds the flag itself.
    return SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
}

// Opens an existing file with the given key (none for a plain file) and reads
// its schema once, so that a wrong key or a busy file shows up here.
sqlite3 *connect(const QString &path, const QString &key, void (*setup)(sqlite3 *))
{
    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(path);
    int rc = sqlite3_open_v2(p.constData(), &db, openFlags(), nullptr);
    if (rc != SQLITE_OK) {
        // The handle is closed even after a failed open, because the engine may have allocated it
        // anyway.
        sqlite3_close_v2(db);
        throw cannotOpen(path);
    }
    // The key must be given before anything is read, because the schema read below is what tests
    // it.
    if (!key.isEmpty()) {
        const QByteArray k = key.toUtf8();
        sqlite3_key(db, k.constData(), int(k.size()));
    }
    setup(db);
    // Reading the schema forces the first page to be read. The error code then tells a wrong key
    // (with a key) from a damaged file (without one), and a busy file shows up here through
    // translate.
    rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(db);
        const QString msg = utf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        if ((code & 0xff) == SQLITE_NOTADB)
            throw key.isEmpty() ? corrupt() : wrongPassword();
        if ((code & 0xff) == SQLITE_CANTOPEN)
            throw cannotOpen(path);
        throw translate(code, msg);
    }
    return db;
}

}  // namespace

// With intoEmptyFile the path must be an existing zero-length file; otherwise any existing path is
// refused. Both refusals carry the TableExists number.
std::unique_ptr<Database> Database::create(const QString &path, const QString &password, bool intoEmptyFile)
{
    if (intoEmptyFile ? fileKind(path) != FileKind::Empty : QFileInfo::exists(path))
        throw DbError(dberr::TableExists, QStringLiteral("文件“%1”已经存在。").arg(shown(path)));
    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(p.constData(), &db, openFlags() | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = utf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        throw translate(rc, msg);
    }
    if (!password.isEmpty()) {
        const QByteArray key = password.toUtf8();
        sqlite3_key(db, key.constData(), int(key.size()));
    }
    setup(db);
    std::unique_ptr<Database> out(new Database(db, path, password));
    // Write the header now, so the file on disk is a real database at once.
    out->exec(QStringLiteral("pragma user_version = 411"));
    return out;
}

std::unique_ptr<Database> Database::open(const QString &path, const QString &password)
{
    if (!QFileInfo::exists(path))
        throw DbError(dberr::FileNotFound, QStringLiteral("找不到文件“%1”。").arg(shown(path)));
    // What a command killed while it rewrote this file left beside it goes
    // first (see state/staging.h).
    removeLeftovers(QFileInfo(path).canonicalFilePath());
    const FileKind kind = fileKind(path);
    switch (kind) {
    // A plain file is opened without a key even when a password was given; an encrypted-looking
    // file needs one; every other kind is refused with a sentence naming what the file is.
    case FileKind::Plain:
        break;
    case FileKind::Encrypted:
        if (password.isEmpty())
            throw wrongPassword();
        break;
    case FileKind::Unreadable:
        throw cannotOpen(path);
    default:
        throw notGradeDatabase(path, kind);
    }
    // The key is dropped for a plain file, so key_ stays empty and rekey() refuses later.
    const QString key = kind == FileKind::Plain ? QString() : password;
    return std::unique_ptr<Database>(new Database(connect(path, key, &Database::setup), path, key));
}

void Database::rekey(const QString &password)
{
    // Only changes an existing password: it neither adds one to a plain file nor removes one by
    // passing an empty text.
    if (key_.isEmpty() || password.isEmpty())
        throw DbError(dberr::WrongPassword, QStringLiteral("只能更改已有的密码。"));
    const QByteArray k = password.toUtf8();
    const int rc = sqlite3_rekey(db_, k.constData(), int(k.size()));
    if (rc != SQLITE_OK)
        fail(rc);
    // key_ changes only after the engine accepted the new key, so reopen() uses the key the file
    // really has.
    key_ = password;
}

void Database::reopen()
{
    // If connect() below throws, db_ stays null; later calls then get the "could not reopen" error
    // from lastError instead of using a closed handle.
    if (db_) {
        // Statements left running would keep the old connection (and its
        // transaction) alive after the close.
        for (sqlite3_stmt *s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s))
            sqlite3_reset(s);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    // A fresh connection carries no transaction, so no earlier inner rollback failure still
    // applies.
    innerRollbackFailed_ = false;
    db_ = connect(path_, key_, &Database::setup);
}

bool Database::rollbackAll()
{
    // Returns false when there is no connection, no open transaction, or the rollback ended it.
    // Returns true only when the transaction survived the rollback and the connection was reopened
    // to drop it.
    if (!db_ || sqlite3_get_autocommit(db_))
        return false;
    sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
    if (sqlite3_get_autocommit(db_))
        return false;
    try {
        reopen();
    } catch (const DbError &) {
        // Later work fails with a message instead of landing in a lost transaction.
    }
    return true;
}

int Database::exec(const QString &sql, const QVariantList &params)
{
    Statement s(*this, sql);
    s.bindAll(params);
    s.run();
    // sqlite3_changes counts the rows of the most recent insert, update or delete on this
    // connection; a statement of another kind leaves the earlier count in place.
    return sqlite3_changes(db_);
}

QueryResult Database::query(const QString &sql, const QVariantList &params)
{
    Statement s(*this, sql);
    s.bindAll(params);
    QueryResult r;
    // Column names are read before any step, so a query without rows still reports its columns.
    const int n = s.columnCount();
    for (int i = 0; i < n; ++i)
        r.columns << s.columnName(i);
    while (s.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = s.value(i);
        r.rows.push_back(std::move(row));
    }
    return r;
}

std::optional<QVariant> Database::scalar(const QString &sql, const QVariantList &params)
{
    Statement s(*this, sql);
    s.bindAll(params);
    // No row gives nullopt, while a row whose value is NULL gives a present but null QVariant;
    // tableExists relies on that difference.
    if (!s.next())
        return std::nullopt;
    return s.value(0);
}

bool Database::tableExists(const QString &table)
{
    // Matches only tables (not views or indexes), comparing the name case-sensitively.
    return scalar(QStringLiteral("select 1 from sqlite_master where type='table' and name=?"), {table}).has_value();
}

QStringList Database::tables()
{
    QStringList out;
    // Names come in rowid order of sqlite_master.
    Statement s(*this, QStringLiteral("select name from sqlite_master where type='table' order by rowid"));
    while (s.next())
        out << s.value(0).toString();
    return out;
}

QVector<ColumnInfo> Database::columns(const QString &table)
{
    // Checked first because table_info on a missing table yields no rows instead of an error.
    if (!tableExists(table))
        throw DbError(dberr::TableMissing,
                      QStringLiteral("找不到输入表或查询“%1”。请确定它存在并且名称拼写正确。").arg(table));
    QVector<ColumnInfo> out;
    Statement s(*this, QStringLiteral("pragma table_info(%1)").arg(quoteName(table)));
    while (s.next())
        out.push_back({s.value(QStringLiteral("name")).toString(), s.value(QStringLiteral("type")).toString()});
    return out;
}

QStringList Database::columnNames(const QString &table)
{
    QStringList out;
    for (const auto &c : columns(table))
        out << c.name;
    return out;
}

bool Database::hasColumn(const QString &table, const QString &column)
{
    // Unlike columns(), a missing table gives false here, and the column name is compared ignoring
    // case.
    if (!tableExists(table))
        return false;
    for (const auto &c : columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

qint64 Database::rowCount(const QString &table)
{
    // count(*) always returns one row, so the optional is always filled; a missing table throws
    // TableMissing from the prepare.
    return scalar(QStringLiteral("select count(*) from ") + quoteName(table))->toLongLong();
}

void Database::dropTable(const QString &table)
{
    if (!tableExists(table))
        throw DbError(dberr::DropMissing, QStringLiteral("表“%1”不存在。").arg(table));
    try {
        exec(QStringLiteral("drop table ") + quoteName(table));
    } catch (const DbError &e) {
        // A busy file or locked table is reported as TableInUse naming the table; every other
        // error passes through unchanged.
        if (e.number() == dberr::TableInUse || e.number() == dberr::FileInUse)
            throw DbError(dberr::TableInUse,
                          QStringLiteral("表“%1”正被其他用户或程序使用，不能删除。").arg(table));
        throw;
    }
}

bool Database::dropTableIfExists(const QString &table)
{
    if (!tableExists(table))
        return false;
    dropTable(table);
    return true;
}

int Database::selectInto(const QString &target, const QString &select, const QVariantList &params)
{
    if (tableExists(target))
        throw DbError(dberr::TableExists, QStringLiteral("表“%1”已存在。").arg(target));
    // The create and the insert commit together; if anything throws, the transaction's destructor
    // rolls back, so no half-filled target remains.
    Transaction t(*this);
    {
        // The select is only prepared, never stepped, to read its result column names and declared
        // types; the inner scope finalizes it before the table is created.
        Statement s(*this, select);
        QStringList defs;
        QStringList seen;
        for (int i = 0; i < s.columnCount(); ++i) {
            QString name = s.columnName(i);
            // Two source columns of one name: keep the later ones apart, as the engine did.
            QString unique = name;
            // E.g. columns a, a, a become a, a1, a2; with a and a1 already taken, a further a
            // becomes a2.
            for (int k = 1; seen.contains(unique); ++k)
                unique = name + QString::number(k);
            seen << unique;
            const QString type = s.declaredType(i);
            // An expression column has no declared type and gets a typeless column.
            defs << (type.isEmpty() ? quoteName(unique) : quoteName(unique) + QLatin1Char(' ') + type);
        }
        exec(QStringLiteral("create table %1(%2)").arg(quoteName(target), defs.join(QLatin1Char(','))));
    }
    // The select text is reused verbatim, so params bind to the same positions; the result is the
    // number of rows inserted.
    const int n = exec(QStringLiteral("insert into %1 %2").arg(quoteName(target), select), params);
    t.commit();
    return n;
}

int Database::copyTableTo(const QString &table, Database &target, const QString &targetTable)
{
    // columns() throws TableMissing for a missing source before anything is created in the target.
    const QVector<ColumnInfo> cols = columns(table);
    if (target.tableExists(targetTable))
        throw DbError(dberr::TableExists, QStringLiteral("表“%1”已存在。").arg(targetTable));
    QStringList defs, marks;
    for (const ColumnInfo &c : cols) {
        defs << (c.type.isEmpty() ? quoteName(c.name) : quoteName(c.name) + QLatin1Char(' ') + c.type);
        marks << QStringLiteral("?");
    }
    // Only the target connection is in a transaction; the source is read outside one.
    Transaction t(target);
    target.exec(QStringLiteral("create table %1(%2)").arg(quoteName(targetTable), defs.join(QLatin1Char(','))));
    QStringList names;
    for (const ColumnInfo &c : cols)
        names << quoteName(c.name);
    Statement read(*this, QStringLiteral("select %1 from %2 order by rowid").arg(names.join(QLatin1Char(',')), quoteName(table)));
    Statement write(target, QStringLiteral("insert into %1 values(%2)").arg(quoteName(targetTable), marks.join(QLatin1Char(','))));
    int rows = 0;
    while (read.step() == Statement::Step::Row) {
        for (int i = 0; i < int(cols.size()); ++i) {
            // Each value keeps its storage class from the source row, whatever the column's
            // declared type.
            switch (read.columnType(i)) {
            case ValueType::Null:
                write.bindNull(i + 1);
                break;
            case ValueType::Integer:
                write.bindInt64(i + 1, read.columnInt64(i));
                break;
            case ValueType::Real:
                write.bindDouble(i + 1, read.columnDouble(i));
                break;
            case ValueType::Text:
                // The view from read stays valid until read steps again, and write.run() comes
                // before that, so the binding without a copy is sound.
                write.bindUtf8(i + 1, read.columnUtf8(i));
                break;
            case ValueType::Blob:
                write.bindBlob(i + 1, read.columnBlob(i));
                break;
            }
        }
        write.run();
        ++rows;
    }
    t.commit();
    return rows;
}

// ---------------------------------------------------------------- LargeCache

Database::LargeCache::LargeCache(Database &db, int kib) : db_(db)
{
    const std::optional<QVariant> size = db_.scalar(QStringLiteral("pragma cache_size"));
    if (!size)
        return;
    previous_ = size->toLongLong();
    // A negative size counts KiB rather than pages.
    db_.exec(QStringLiteral("pragma cache_size = %1").arg(-qint64(kib)));
}

Database::LargeCache::~LargeCache()
{
    // Nothing is restored when the constructor returned early or the connection is gone after a
    // failed reopen.
    if (!previous_ || !db_.db_)
        return;
    try {
        db_.exec(QStringLiteral("pragma cache_size = %1").arg(*previous_));
    } catch (const DbError &) {
        // The connection keeps the larger cache; nothing is lost.
    }
}

// ---------------------------------------------------------------- Transaction

Database::Transaction::Transaction(Database &db) : db_(db)
{
    // The outermost level first ends any transaction left open, then begin immediate takes the
    // write lock at once, so a busy file fails here and not midway through the work.
    if (db_.depth_ == 0) {
        // Work must never land in a transaction that nobody will end.
        db_.rollbackAll();
        db_.innerRollbackFailed_ = false;
        db_.exec(QStringLiteral("begin immediate"));
    } else {
        // Savepoint names follow the depth, e.g. the first nested level is qv_sp1 and the next
        // qv_sp2.
        name_ = QStringLiteral("qv_sp%1").arg(db_.depth_);
        db_.exec(QStringLiteral("savepoint ") + name_);
    }
    // The depth is raised only after begin or savepoint succeeded; if they throw, the object never
    // exists and its destructor never runs.
    ++db_.depth_;
}

Database::Transaction::~Transaction()
{
    --db_.depth_;
    if (done_)
        return;
    // An uncommitted outermost level rolls back everything; an uncommitted inner level rolls back
    // to its savepoint and releases it, so the outer transaction goes on without the inner work.
    if (name_.isEmpty()) {
        db_.rollbackAll();
        return;
    }
    const QByteArray rb = (QStringLiteral("rollback to ") + name_ + QStringLiteral("; release ") + name_).toUtf8();
    if (!db_.db_ || sqlite3_exec(db_.db_, rb.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        db_.innerRollbackFailed_ = true;  // the outermost unit must not keep it
}

void Database::Transaction::commit()
{
    if (done_)
        return;
    if (!name_.isEmpty()) {
        // Releasing merges the inner work into the enclosing transaction; nothing reaches the file
        // until the outermost commit.
        db_.exec(QStringLiteral("release ") + name_);
        done_ = true;
        return;
    }
    // Whatever happens now, leaving the scope has nothing left to undo.
    done_ = true;
    int number = dberr::IoError;
    QString description = QStringLiteral("操作中途出错，而且没能撤回出错的那一部分。");
    // After a failed inner rollback no commit is tried, and the error keeps the IoError number
    // with the preset sentence.
    if (!db_.innerRollbackFailed_) {
        const int rc = db_.db_ ? sqlite3_exec(db_.db_, "commit", nullptr, nullptr, nullptr) : SQLITE_MISUSE;
        if (rc == SQLITE_OK)
            return;
        const DbError e = db_.lastError(rc);
        number = e.number();
        description = e.description();
    }
    description = QStringLiteral("这次的修改没有保存：") + description;
    // The thrown error records whether the connection had to be reopened, so the caller knows
    // earlier statements on it are gone.
    const bool reopened = db_.rollbackAll();
    if (reopened)
        description += QStringLiteral("为了不影响以后的修改，程序已经重新打开了成绩数据库文件。");
    throw DbError(number, description, reopened);
}

}  // namespace qv
