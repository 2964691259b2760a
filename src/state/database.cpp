#include "state/database.h"

#include "state/numbers.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace qv {

DbError::DbError(int number, const QString &description)
    : std::runtime_error(QString::number(number).toStdString() + ":" + description.toStdString()),
      number_(number), description_(description)
{
}

QString DbError::text() const
{
    return QString::number(number_) + QLatin1Char(':') + description_;
}

QString quoteName(const QString &name)
{
    // Grave accents rather than double quotes: a double-quoted name that
    // names no column would silently be read as a text by the engine.
    QString q = name;
    q.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + q + QLatin1Char('`');
}

bool isPlainDatabaseFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() == 0)
        return true;  // an empty file is an empty plain database
    const QByteArray head = f.read(16);
    return head == QByteArray("SQLite format 3\0", 16);
}

namespace {

QString utf8(const char *s) { return s ? QString::fromUtf8(s) : QString(); }

// Extracts the quoted name out of an SQLite message such as "no such table: x".
QString afterColon(const QString &msg)
{
    const int i = msg.indexOf(QLatin1String(": "));
    return i < 0 ? QString() : msg.mid(i + 2);
}

DbError translate(int rc, const QString &msg)
{
    const int primary = rc & 0xff;
    if (msg.startsWith(QLatin1String("no such table")))
        return DbError(dberr::TableMissing,
                       QStringLiteral("找不到输入表或查询“%1”。请确定它存在并且名称拼写正确。").arg(afterColon(msg)));
    if (msg.startsWith(QLatin1String("no such column")))
        return DbError(dberr::FieldMissing, QStringLiteral("在此集合中找不到项目“%1”。").arg(afterColon(msg)));
    if (msg.startsWith(QLatin1String("table ")) && msg.endsWith(QLatin1String("already exists"))) {
        QString name = msg.mid(6);
        name.chop(int(strlen(" already exists")));
        return DbError(dberr::TableExists, QStringLiteral("表“%1”已存在。").arg(name));
    }
    if (primary == SQLITE_NOTADB)
        return DbError(dberr::WrongPassword, QStringLiteral("不是有效的密码。"));
    if (primary == SQLITE_LOCKED || primary == SQLITE_BUSY)
        return DbError(dberr::TableInUse, QStringLiteral("数据库或其中的表正被其他用户或程序使用，暂时不能修改。"));
    if (primary == SQLITE_CANTOPEN)
        return DbError(dberr::FileNotFound, QStringLiteral("找不到文件，或者无法打开它。"));
    return DbError(10000 + primary, msg);
}

// val(text): the program's numeric-value rule, usable in statements.
void sqlVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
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

// ---------------------------------------------------------------- Statement

Statement::Statement(Database &db, const QString &sql) : db_(&db), sql_(sql)
{
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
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
    other.stmt_ = nullptr;
}

Statement &Statement::bind(int index, const QVariant &v)
{
    int rc;
    if (v.isNull() || !v.isValid()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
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

Statement &Statement::bindAll(const QVariantList &values)
{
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
    sqlite3_reset(stmt_);
    db_->fail(rc, sql_);
}

void Statement::run()
{
    while (next()) {
    }
    sqlite3_reset(stmt_);
}

void Statement::reset() { sqlite3_reset(stmt_); }

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int i) const { return utf8(sqlite3_column_name(stmt_, i)); }

QString Statement::declaredType(int i) const { return utf8(sqlite3_column_decltype(stmt_, i)); }

QVariant Statement::value(int i) const { return columnValue(stmt_, i); }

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

// ---------------------------------------------------------------- Database

Database::Database(sqlite3 *db, const QString &path) : db_(db), path_(path) {}

Database::~Database()
{
    if (db_)
        sqlite3_close_v2(db_);
}

void Database::fail(int rc, const QString &)
{
    const QString msg = utf8(sqlite3_errmsg(db_));
    throw translate(sqlite3_extended_errcode(db_) ? sqlite3_extended_errcode(db_) : rc, msg);
}

void Database::setup(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "val", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlVal, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "classno", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqlClassNo, nullptr,
                               nullptr, nullptr);
    sqlite3_busy_timeout(db, 2000);
}

std::unique_ptr<Database> Database::create(const QString &path, const QString &password)
{
    if (QFileInfo::exists(path))
        throw DbError(dberr::TableExists, QStringLiteral("文件“%1”已经存在。").arg(path));
    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
    std::unique_ptr<Database> out(new Database(db, path));
    // Write the header now, so the file on disk is a real database at once.
    out->exec(QStringLiteral("pragma user_version = 411"));
    return out;
}

std::unique_ptr<Database> Database::open(const QString &path, const QString &password)
{
    if (!QFileInfo::exists(path))
        throw DbError(dberr::FileNotFound, QStringLiteral("找不到文件“%1”。").arg(path));
    const bool plain = isPlainDatabaseFile(path);
    if (!plain && password.isEmpty())
        throw DbError(dberr::WrongPassword, QStringLiteral("不是有效的密码。"));

    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(path);
    int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = utf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        throw translate(rc, msg);
    }
    if (!plain) {
        const QByteArray key = password.toUtf8();
        sqlite3_key(db, key.constData(), int(key.size()));
    }
    // Touch the schema: a wrong key shows up here as "not a database".
    rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(db);
        const QString msg = utf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        if ((code & 0xff) == SQLITE_NOTADB)
            throw DbError(plain ? dberr::BadFormat : dberr::WrongPassword,
                          plain ? QStringLiteral("无法识别的数据库格式“%1”。").arg(path)
                                : QStringLiteral("不是有效的密码。"));
        throw translate(code, msg);
    }
    setup(db);
    return std::unique_ptr<Database>(new Database(db, path));
}

int Database::exec(const QString &sql, const QVariantList &params)
{
    Statement s(*this, sql);
    s.bindAll(params);
    s.run();
    return sqlite3_changes(db_);
}

QueryResult Database::query(const QString &sql, const QVariantList &params)
{
    Statement s(*this, sql);
    s.bindAll(params);
    QueryResult r;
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
    if (!s.next())
        return std::nullopt;
    return s.value(0);
}

bool Database::tableExists(const QString &table)
{
    return scalar(QStringLiteral("select 1 from sqlite_master where type='table' and name=?"), {table}).has_value();
}

QStringList Database::tables()
{
    QStringList out;
    Statement s(*this, QStringLiteral("select name from sqlite_master where type='table' order by rowid"));
    while (s.next())
        out << s.value(0).toString();
    return out;
}

QVector<ColumnInfo> Database::columns(const QString &table)
{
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
    if (!tableExists(table))
        return false;
    for (const auto &c : columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

qint64 Database::rowCount(const QString &table)
{
    return scalar(QStringLiteral("select count(*) from ") + quoteName(table))->toLongLong();
}

void Database::dropTable(const QString &table)
{
    if (!tableExists(table))
        throw DbError(dberr::DropMissing, QStringLiteral("表“%1”不存在。").arg(table));
    try {
        exec(QStringLiteral("drop table ") + quoteName(table));
    } catch (const DbError &e) {
        if (e.number() == dberr::TableInUse)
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
    Transaction t(*this);
    {
        Statement s(*this, select);
        QStringList defs;
        QStringList seen;
        for (int i = 0; i < s.columnCount(); ++i) {
            QString name = s.columnName(i);
            // Two source columns of one name: keep the later ones apart, as the engine did.
            QString unique = name;
            for (int k = 1; seen.contains(unique); ++k)
                unique = name + QString::number(k);
            seen << unique;
            const QString type = s.declaredType(i);
            defs << (type.isEmpty() ? quoteName(unique) : quoteName(unique) + QLatin1Char(' ') + type);
        }
        exec(QStringLiteral("create table %1(%2)").arg(quoteName(target), defs.join(QLatin1Char(','))));
    }
    const int n = exec(QStringLiteral("insert into %1 %2").arg(quoteName(target), select), params);
    t.commit();
    return n;
}

// ---------------------------------------------------------------- Transaction

Database::Transaction::Transaction(Database &db) : db_(db)
{
    name_ = QStringLiteral("qv_sp%1").arg(++db_.savepoints_);
    db_.exec(QStringLiteral("savepoint ") + name_);
}

Database::Transaction::~Transaction()
{
    if (!done_) {
        const QByteArray rb = (QStringLiteral("rollback to ") + name_ + QStringLiteral("; release ") + name_).toUtf8();
        sqlite3_exec(db_.db_, rb.constData(), nullptr, nullptr, nullptr);
    }
    --db_.savepoints_;
}

void Database::Transaction::commit()
{
    if (done_)
        return;
    db_.exec(QStringLiteral("release ") + name_);
    done_ = true;
}

}  // namespace qv
