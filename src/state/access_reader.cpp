#include "state/access_reader.h"

#include "state/database.h"
#include "state/isolated_read.h"
#include "state/numbers.h"

#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTime>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <mdbtools.h>

// The file is read by libmdb in a child process (see isolated_read.h): a
// damaged or hostile file may crash it there, loop or eat memory until the
// child's limits stop it, and the program only hears that the file could
// not be read. The child runs one of the works registered below and sends
// back one answer: an error number (0 for none) followed by either the
// error's description or the table names / the table.

namespace qv {

namespace {

constexpr qint64 MaxAnswerBytes = qint64(1) << 29;  // what a child may send back
constexpr qint64 MaxCells = 50'000'000;             // rows × columns of one table
constexpr int JetPage = 2048;                       // the smaller of the two page sizes
// Room for one memo's text in UTF-8: the 65,535 characters Access lets a
// user type take at most 196,605 bytes.
constexpr size_t MemoBytes = 256 * 1024;

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

DbError missing(const QString &path)
{
    return DbError(dberr::FileNotFound, QStringLiteral("找不到文件“%1”。").arg(shown(path)));
}

DbError notAccess(const QString &path)
{
    return DbError(dberr::NotGradeDatabase,
                   QStringLiteral("“%1”不是 Access 数据库文件（.mdb 或 .accdb），不能从中读取表。").arg(shown(path)));
}

DbError unreadable(const QString &path)
{
    return DbError(dberr::CannotOpen,
                   QStringLiteral("无法读取 Access 数据库文件“%1”：文件可能已经损坏，或者是加密的 Access 2007 "
                                  "及以后版本的数据库（.accdb）。请在 Access 中撤销数据库密码、另存为 Access 2000-2003 "
                                  "格式的 .mdb 文件后再试。")
                       .arg(shown(path)));
}

DbError noTable(const QString &table)
{
    return DbError(dberr::TableMissing,
                   QStringLiteral("找不到输入表或查询“%1”。请确定它存在并且名称拼写正确。").arg(table));
}

// The first 0x20 bytes of an Access file: a zero byte, then at 4 the name of
// its engine.
bool accessHead(const QByteArray &head)
{
    if (head.size() < 0x20 || head[0] != '\0')
        return false;
    const QByteArray magic = head.mid(4, 16);
    return magic == QByteArray("Standard Jet DB", 16) || magic == QByteArray("Standard ACE DB", 16);
}

enum class Header { Missing, NotAccess, Access, Unreadable };

// What the first bytes say; an Access file is also checked to be long
// enough to hold its first pages and to name a version libmdb knows.
Header header(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Header::Missing;
    QFile f(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        return Header::Unreadable;
    const QByteArray head = f.read(0x20);
    if (!accessHead(head))
        return Header::NotAccess;
    // libmdb goes by the version's low byte: Access 2010 writes 0x103 (ACE 14).
    const quint8 version = quint8(head[0x14]);
    if (version > MDB_VER_ACCDB_2019 || f.size() < 3 * JetPage)
        return Header::Unreadable;
    return Header::Access;
}

void checkHeader(const QString &path)
{
    switch (header(path)) {
    case Header::Missing: throw missing(path);
    case Header::NotAccess: throw notAccess(path);
    case Header::Unreadable: throw unreadable(path);
    case Header::Access: break;
    }
}

// ---- in the child ----

struct Closer {
    void operator()(MdbHandle *m) const { mdb_close(m); }
};
struct TableFree {
    void operator()(MdbTableDef *t) const { mdb_free_tabledef(t); }
};
using Handle = std::unique_ptr<MdbHandle, Closer>;

QString fromUtf8(const char *s) { return QString::fromUtf8(s, qsizetype(strnlen(s, MDB_MAX_OBJ_NAME + 1))); }

// The catalog's user tables (system tables, queries, links left out). Access
// hides every table whose name begins with "MSys" (MSysCompactError of a
// repaired file is not flagged as a system table) and the temporary ones
// ("~TMPCLP…").
QList<MdbCatalogEntry *> userTables(MdbHandle *mdb)
{
    QList<MdbCatalogEntry *> out;
    for (guint i = 0; i < mdb->num_catalog && i < mdb->catalog->len; ++i) {
        auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (!e || e->object_type != MDB_TABLE || !mdb_is_user_table(e))
            continue;
        const QString name = fromUtf8(e->object_name);
        if (name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive) || name.startsWith(QLatin1Char('~')))
            continue;
        out.append(e);
    }
    return out;
}

enum class Kind { Skip, Text, Date, Bool, Byte, Int16, Int32, Money, Single, Double, Numeric };

Kind kindOf(int type)
{
    switch (type) {
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID: return Kind::Text;
    case MDB_DATETIME: return Kind::Date;
    case MDB_BOOL: return Kind::Bool;
    case MDB_BYTE: return Kind::Byte;
    case MDB_INT: return Kind::Int16;
    case MDB_LONGINT: return Kind::Int32;
    case MDB_MONEY: return Kind::Money;
    case MDB_FLOAT: return Kind::Single;
    case MDB_DOUBLE: return Kind::Double;
    case MDB_NUMERIC: return Kind::Numeric;
    default: return Kind::Skip;  // OLE, binary, attachments and the like
    }
}

QString typeName(Kind k)
{
    switch (k) {
    case Kind::Text:
    case Kind::Date: return QStringLiteral("text");
    case Kind::Bool:
    case Kind::Byte:
    case Kind::Int16:
    case Kind::Int32: return QStringLiteral("long");
    default: return QStringLiteral("double");
    }
}

// A Jet date: days since 1899-12-30, the time of day as the fraction (its
// absolute value, also before 1899). Midnight reads as the date alone.
QString dateText(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > 3.0e6)
        return QString();
    const double whole = std::trunc(v);
    qint64 ms = std::llround(std::fabs(v - whole) * 86400000.0);
    qint64 days = qint64(whole);
    if (ms >= 86400000) {
        ms -= 86400000;
        days += v < 0 ? -1 : 1;
    }
    const QDate d = QDate(1899, 12, 30).addDays(days);
    if (ms == 0)
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(ms / 1000 * 1000));
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
}

quint32 le(const unsigned char *p, int n)
{
    Q_ASSERT(p && n >= 1 && n <= 4);
    quint32 v = 0;
    for (int i = 0; i < n; ++i)
        v |= quint32(p[i]) << (8 * i);
    return v;
}

struct Answer {
    int error = 0;
    QString description;
};

// Reads one table; the answer is an error, or the table in `out`.
Answer readTable(MdbHandle *mdb, MdbCatalogEntry *entry, ForeignTable &out)
{
    std::unique_ptr<MdbTableDef, TableFree> table(mdb_read_table(entry));
    if (!table || !mdb_read_columns(table.get()) || !table->columns)
        return {dberr::CannotOpen, {}};
    out.name = fromUtf8(entry->object_name);
    const guint n = table->num_cols;
    if (n == 0 || n > MDB_MAX_COLS || table->columns->len < n)
        return {dberr::CannotOpen, {}};
    std::vector<Kind> kinds(n);
    std::vector<std::vector<char>> bound(n);
    std::vector<int> lengths(n, 0);
    QList<int> kept;
    bool longValues = false, memos = false;
    for (guint i = 0; i < n; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        longValues = longValues || col->col_type == MDB_MEMO || col->col_type == MDB_OLE;
        memos = memos || col->col_type == MDB_MEMO;
    }
    // libmdb copies at most its bind size of a value: room for a whole memo.
    if (memos && mdb->bind_size < MemoBytes)
        mdb_set_bind_size(mdb, MemoBytes);
    for (guint i = 0; i < n; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        kinds[i] = kindOf(col->col_type);
        if (kinds[i] == Kind::Skip) {
            out.skipped.append(fromUtf8(col->name));
            continue;
        }
        kept.append(int(i));
        out.columns.append({fromUtf8(col->name), typeName(kinds[i])});
        if (kinds[i] == Kind::Text || kinds[i] == Kind::Numeric || kinds[i] == Kind::Bool) {
            bound[i].assign(mdb->bind_size + 1, '\0');
            if (mdb_bind_column(table.get(), int(i) + 1, bound[i].data(), &lengths[i]) < 0)
                return {dberr::CannotOpen, {}};
        }
    }
    if (kept.isEmpty())
        return {};
    Q_ASSERT(kept.size() == out.columns.size());
    mdb_rewind_table(table.get());
    std::vector<MdbField> fields(n + 1);
    qint64 cells = 0;
    while (mdb_fetch_row(table.get())) {
        cells += kept.size();
        if (cells > MaxCells)
            return {dberr::CannotOpen, {}};
        // The raw values of the row just fetched; a long value may have
        // read another page into the buffer, so the row's page comes back.
        if (longValues && mdb_read_pg(mdb, table->cur_phys_pg) != mdb->fmt->pg_size)
            return {dberr::CannotOpen, {}};
        int start = 0;
        size_t size = 0;
        if (table->cur_row == 0 || mdb_find_row(mdb, int(table->cur_row) - 1, &start, &size) != 0)
            return {dberr::CannotOpen, {}};
        // The offset's top bits are flags: a row moved here from another
        // page after an edit (an overflow row) carries one.
        start &= 0x1FFF;
        if (start < 0 || size_t(start) + size > size_t(mdb->fmt->pg_size))
            return {dberr::CannotOpen, {}};
        // The row lies on its page: the cracking reads nothing beyond it.
        Q_ASSERT(start >= 0 && size_t(start) + size <= size_t(mdb->fmt->pg_size));
        const int cracked = mdb_crack_row(table.get(), start, size, fields.data());
        if (cracked < int(n))
            return {dberr::CannotOpen, {}};
        QVariantList row;
        row.reserve(kept.size());
        for (int i : kept) {
            const MdbField &f = fields[size_t(i)];
            const Kind k = kinds[size_t(i)];
            if (k == Kind::Bool) {
                row.append(qint64(bound[size_t(i)][0] == '1' ? -1 : 0));
                continue;
            }
            if (f.is_null) {
                row.append(QVariant());
                continue;
            }
            const auto *p = static_cast<const unsigned char *>(f.value);
            auto need = [&](int bytes) {
                return p && f.siz >= bytes && f.start >= 0 && f.start + bytes <= int(mdb->fmt->pg_size);
            };
            switch (k) {
            case Kind::Text:
            case Kind::Numeric: {
                if (size_t(lengths[size_t(i)]) + 1 >= mdb->bind_size) {
                    // Filled to the brim: the value may be cut; never read it in part.
                    auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, guint(i)));
                    return {dberr::CannotOpen,
                            QStringLiteral("表“%1”的字段“%2”里有一项内容太长（超过 %3 个字），无法读取。")
                                .arg(out.name, fromUtf8(col->name), QString::number(MemoBytes / 4))};
                }
                const QString s = QString::fromUtf8(bound[size_t(i)].data(), qMax(0, qMin(lengths[size_t(i)], int(mdb->bind_size))));
                if (k == Kind::Text) {
                    row.append(s);
                } else {
                    bool ok = false;
                    const double d = s.toDouble(&ok);
                    row.append(ok ? QVariant(d) : QVariant());
                }
                break;
            }
            case Kind::Byte: row.append(need(1) ? QVariant(qint64(p[0])) : QVariant()); break;
            case Kind::Int16: row.append(need(2) ? QVariant(qint64(qint16(le(p, 2)))) : QVariant()); break;
            case Kind::Int32: row.append(need(4) ? QVariant(qint64(qint32(le(p, 4)))) : QVariant()); break;
            case Kind::Single:
                if (need(4)) {
                    const quint32 u = le(p, 4);
                    float fl;
                    std::memcpy(&fl, &u, 4);
                    row.append(std::isfinite(fl) ? QVariant(storeSingle(fl)) : QVariant());
                } else {
                    row.append(QVariant());
                }
                break;
            case Kind::Double:
            case Kind::Money:
            case Kind::Date:
                if (need(8)) {
                    const quint64 u = quint64(le(p, 4)) | quint64(le(p + 4, 4)) << 32;
                    if (k == Kind::Money) {
                        row.append(double(qint64(u)) / 10000.0);
                        break;
                    }
                    double d;
                    std::memcpy(&d, &u, 8);
                    if (k == Kind::Date) {
                        const QString t = dateText(d);
                        row.append(t.isEmpty() ? QVariant() : QVariant(t));
                    } else {
                        row.append(std::isfinite(d) ? QVariant(d) : QVariant());
                    }
                } else {
                    row.append(QVariant());
                }
                break;
            default: row.append(QVariant()); break;
            }
        }
        out.rows.append(row);
    }
    return {};
}

// Opens the file and reads its catalog; null when libmdb cannot.
Handle openFile(const QString &path)
{
    // An Access 97 file's texts are read in the code page its header names
    // (936 on a Chinese system): libmdb does that itself.
    Handle mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb || !mdb->fmt || !mdb->f)
        return nullptr;
    mdb_set_boolean_fmt_numbers(mdb.get());
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE) || !mdb->catalog)
        return nullptr;
    return mdb;
}

QByteArray answer(const Answer &a, const std::function<void(QDataStream &)> &body = {})
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << qint32(a.error);
    if (a.error != 0)
        s << a.description;
    else if (body)
        body(s);
    return bytes;
}

QDataStream &operator<<(QDataStream &s, const ForeignTable &t)
{
    s << t.name << qint32(t.columns.size());
    for (const ForeignColumn &c : t.columns)
        s << c.name << c.type;
    s << t.rows << t.skipped;
    return s;
}

QDataStream &operator>>(QDataStream &s, ForeignTable &t)
{
    qint32 columns = 0;
    s >> t.name >> columns;
    for (qint32 i = 0; i < columns && s.status() == QDataStream::Ok; ++i) {
        ForeignColumn c;
        s >> c.name >> c.type;
        t.columns.append(c);
    }
    s >> t.rows >> t.skipped;
    return s;
}

// In the child: opens the file named first in `args` and runs `work` on it;
// any failure of libmdb is "cannot be read".
QByteArray onOpenedFile(const QStringList &args, QByteArray (*work)(MdbHandle *, const QStringList &))
{
    try {
        Handle mdb = openFile(args.value(0));
        if (!mdb)
            return answer({dberr::CannotOpen, {}});
        return work(mdb.get(), args);
    } catch (...) {
        return answer({dberr::CannotOpen, {}});
    }
}

// Runs the registered work `work` in the child on `args` (the file's path
// first) and reads its answer; any failure of the child is "cannot be read".
template <typename Result>
Result inChild(const char *work, const QStringList &args)
{
    const QString path = args.value(0);
    const std::optional<QByteArray> got = runIsolated(work, args, MaxAnswerBytes);
    if (!got)
        throw unreadable(path);
    QDataStream s(*got);
    qint32 error = -1;
    s >> error;
    if (error != 0) {
        QString description;
        s >> description;
        // The child's own words where it has them (a missing table, a value
        // too long to read); otherwise the file could not be read.
        if (s.status() == QDataStream::Ok && !description.isEmpty())
            throw DbError(error, description);
        throw unreadable(path);
    }
    Result r;
    s >> r;
    if (s.status() != QDataStream::Ok)
        throw unreadable(path);
    return r;
}

// ---- the works of the child: args are the path, then the table's name ----

constexpr char TableNamesWork[] = "access-table-names";
constexpr char TableWork[] = "access-table";

QByteArray tableNamesIn(MdbHandle *mdb, const QStringList &)
{
    QStringList names;
    for (MdbCatalogEntry *e : userTables(mdb))
        names.append(fromUtf8(e->object_name));
    return answer({}, [&](QDataStream &s) { s << names; });
}

QByteArray tableIn(MdbHandle *mdb, const QStringList &args)
{
    const QString table = args.value(1);
    const QList<MdbCatalogEntry *> tables = userTables(mdb);
    MdbCatalogEntry *found = nullptr;
    for (MdbCatalogEntry *e : tables)
        if (!found && fromUtf8(e->object_name) == table)
            found = e;
    for (MdbCatalogEntry *e : tables)
        if (!found && fromUtf8(e->object_name).compare(table, Qt::CaseInsensitive) == 0)
            found = e;
    if (!found)
        return answer({dberr::TableMissing, noTable(table).description()});
    ForeignTable out;
    const Answer a = readTable(mdb, found, out);
    return answer(a, [&](QDataStream &s) { s << out; });
}

[[maybe_unused]] const bool worksRegistered =
    registerIsolatedWork(TableNamesWork, [](const QStringList &args) { return onOpenedFile(args, tableNamesIn); }) &&
    registerIsolatedWork(TableWork, [](const QStringList &args) { return onOpenedFile(args, tableIn); });

}  // namespace

bool isAccessFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return accessHead(f.read(0x20));
}

QStringList accessTableNames(const QString &path)
{
    checkHeader(path);
    return inChild<QStringList>(TableNamesWork, {path});
}

ForeignTable readAccessTable(const QString &path, const QString &table)
{
    checkHeader(path);
    return inChild<ForeignTable>(TableWork, {path, table});
}

}  // namespace qv

namespace qv::fuzzing {

void walkAccessFile(const QString &path)
{
    checkHeader(path);
    Handle mdb = openFile(path);
    if (!mdb)
        return;
    for (MdbCatalogEntry *e : userTables(mdb.get())) {
        ForeignTable out;
        readTable(mdb.get(), e, out);
    }
}

}  // namespace qv::fuzzing
