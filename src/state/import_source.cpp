/*
 * Turns a spreadsheet, a CSV file, a database table or an Access table into an ImportTable of
 * column names, types and rows, and writes such a table into a new grade database. Sheet and CSV
 * sources go through shape. It requires a 学号, 姓名 or 班级 header, drops empty rows and columns, makes
 * column names unique, and types each column double or text. CSV bytes are decoded first (UTF-16
 * by its mark, else UTF-8, else GB18030) and split by parseCsv. Database sources keep their
 * declared types once safeType has screened them. writeImport builds the new file under a staging
 * name and moves it into place only when it is complete.
 */
#include "state/import_source.h"

#include "output/excel_workbook.h"
#include "output/sheet_reader.h"
#include "state/access_reader.h"
#include "state/database.h"
#include "state/numbers.h"
#include "state/schema.h"
#include "state/staging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <cmath>
#include <vector>

namespace qv {

namespace {

// Paths in messages use the platform's separators, for example backslashes on Windows.
QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// A .csv bigger than this is refused before it is read.
constexpr qint64 MaxCsvBytes = 256ll * 1024 * 1024;

// Null values, invalid values and all-whitespace strings count as empty cells; a number, including
// 0, never does.
bool blank(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return true;
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().isEmpty();
    return false;
}

// Bool counts as a number, so a column of true/false cells is typed double.
bool isNumberCell(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A text that is a plain decimal number and reads back as the same number:
// no leading zeros ("0012" is a code, kept as text) and at most 15
// significant digits (an 18-digit number would lose its last digits).
bool isPlainNumberText(const QString &raw)
{
    // Two alternatives: digits with an optional fraction, or a bare fraction such as ".5", each
    // with an optional exponent of one to three digits. Captures 1, 3 and 5 hold the whole digits,
    // the fraction digits and the bare-fraction digits.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+)(\\.(\\d*))?([eE][+-]?\\d{1,3})?$|"
                                                      "^[+-]?\\.(\\d+)([eE][+-]?\\d{1,3})?$"));
    const QString t = raw.trimmed();
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch())
        return false;
    const QString whole = m.captured(1);
    // "0" and "0.25" pass, but "007" fails, so codes with leading zeros stay text.
    if (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        return false;
    // Significant digits are counted with leading and trailing zeros removed: "1200.00" leaves
    // "12" and "0.000123" leaves "123".
    QString digits = whole + m.captured(3) + m.captured(5);
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.size() > 15)
        return false;
    bool ok = false;
    // An exponent such as e999 still fits the pattern; this check turns away any text that does
    // not convert to a finite double.
    const double x = t.toDouble(&ok);
    return ok && std::isfinite(x);
}

double numberOf(const QVariant &v)
{
    // Text cells are trimmed before conversion, as isPlainNumberText trims them, so " 85 " in a
    // numeric column becomes 85.
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toDouble();
    return v.toDouble();
}

// A number written as text by the number rules: whole numbers with all their
// digits, others with at most 15 significant digits.
QString numberCellText(double x)
{
    // Whole values below 9e18 in magnitude are printed through qint64 with every digit. Fractions,
    // larger values and non-finite values go to numberText.
    if (std::isfinite(x) && x == std::floor(x) && std::fabs(x) < 9.0e18)
        return QString::number(qint64(x));
    return numberText(x);
}

// Declared types of another database's columns are copied only when they
// look like a type ("text(20)", "single", "double precision"); anything else
// becomes "text".
QString safeType(const QString &declared)
{
    // The pattern is a letter, then up to 40 letters, digits, underscores or spaces, then an
    // optional size such as "(20)" or "(10, 2)".
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z][A-Za-z0-9_ ]{0,40}(\\(\\s*\\d{1,9}\\s*(,\\s*\\d{1,9}\\s*)?\\))?$"));
    const QString t = declared.trimmed();
    if (t.isEmpty())
        return QStringLiteral("text");
    // Any other text falls back to "text", because writeImport places the type into its create
    // table statement as written, unquoted.
    return re.match(t).hasMatch() ? t : QStringLiteral("text");
}

// Header and rows of a sheet, as read, shaped into the import table.
// `textNumbers`: cells are texts (a .csv) and a number is recognised in them.
ImportTable shape(const QString &name, const QStringList &header, const QVector<QVector<QVariant>> &rawRows,
                  bool textNumbers)
{
    // The width is the longest of the header and every row, so values standing past the last
    // header name still get a column.
    qsizetype width = header.size();
    for (const auto &r : rawRows)
        width = std::max(width, r.size());

    // Rows with no value at all are left out.
    std::vector<const QVector<QVariant> *> rows;
    rows.reserve(size_t(rawRows.size()));
    for (const auto &r : rawRows) {
        bool any = false;
        for (const QVariant &v : r)
            if (!blank(v)) {
                any = true;
                break;
            }
        if (any)
            rows.push_back(&r);
    }
    // A row shorter than the width reads as empty past its end.
    auto cell = [](const QVector<QVariant> &r, qsizetype c) { return c < r.size() ? r[c] : QVariant(); };

    // The student's own columns tell a sheet of students from any other:
    // without one of them every 学号 would be empty; twice, the second would
    // be taken for a course.
    QHash<QString, qsizetype> fixedAt;
    bool anyKey = false;
    QStringList found;
    // Collects the non-empty header names for the error text and records where each fixed column
    // stands. Empty headers are skipped even though isFixedImportColumn counts them as fixed.
    for (qsizetype c = 0; c < header.size(); ++c) {
        const QString h = header[c].trimmed();
        if (!h.isEmpty())
            found << h;
        if (h.isEmpty() || !isFixedImportColumn(h, ImportKind::Sheet))
            continue;
        // Only 学号, 姓名 or 班级 mark a sheet of students; 考号, 性别 or 总分 alone do not.
        anyKey = anyKey || h == QStringLiteral("学号") || h == QStringLiteral("姓名") || h == QStringLiteral("班级");
        // A second fixed column with the same name is refused, and the message gives both 1-based
        // column numbers, for example columns 2 and 7.
        if (fixedAt.contains(h))
            throw ImportError(ImportError::Unreadable,
                              QStringLiteral("工作表“%1”中有两个“%2”栏目（第%3列和第%4列），无法导入。"
                                             "请删去或改名其中一个，保存后再试。")
                                  .arg(name, h, QString::number(fixedAt.value(h) + 1), QString::number(c + 1)));
        fixedAt.insert(h, c);
    }
    // A header with no names at all passes this check; such a sheet is refused further on only if
    // no column holds a value either.
    if (!anyKey && !found.isEmpty()) {
        // At most twelve header names are listed, followed by an ellipsis when there are more.
        constexpr qsizetype Shown = 12;
        QString list = found.mid(0, Shown).join(QStringLiteral("、"));
        if (found.size() > Shown)
            list += QStringLiteral("……");
        throw ImportError(ImportError::Unreadable,
                          QStringLiteral("工作表“%1”的第一行中没有“学号”、“姓名”或“班级”栏目，无法导入。第一行的栏目是：%2。"
                                         "请确认选对了文件和工作表，并且第一行是栏目名称（学号、姓名、班级和各门课程）。")
                              .arg(name, list.isEmpty() ? QStringLiteral("（无）") : list));
    }

    ImportTable out;
    out.name = name;
    std::vector<qsizetype> kept;
    std::vector<bool> numeric;
    // Names in lower case (the engine's column names ignore case): every
    // header as written is reserved, so a repeated name never takes the
    // name of a later column.
    QSet<QString> used, given;
    for (const QString &h : header)
        given.insert(h.trimmed().toLower());
    // A column is double only when every non-blank cell is a number. A named column whose cells
    // are all blank is double too, because allNumbers starts true. In a .csv only plain number
    // texts count as numbers, so "0012" makes its column text.
    for (qsizetype c = 0; c < width; ++c) {
        QString title = c < header.size() ? header[c].trimmed() : QString();
        bool any = false, allNumbers = true;
        for (const auto *r : rows) {
            const QVariant v = cell(*r, c);
            if (blank(v))
                continue;
            any = true;
            const bool number = isNumberCell(v) || (textNumbers && v.typeId() == QMetaType::QString &&
                                                    isPlainNumberText(v.toString()));
            if (!number) {
                allNumbers = false;
                break;
            }
        }
        // A column with neither a name nor a value is only the sheet's
        // formatting reaching further: nothing to import.
        if (title.isEmpty() && !any)
            continue;
        const bool unnamed = title.isEmpty();
        // An unnamed column is named after its 1-based position, so the third column becomes F3.
        if (unnamed)
            title = QStringLiteral("F%1").arg(c + 1);
        QString unique = title;
        // The first candidate is the title itself; later tries append _2, _3 and so on, skipping
        // names that another header holds, all compared in lower case. Headers "A", "A", "A_2"
        // give "A", "A_3", "A_2": the second "A" passes over "A_2" because the third header holds
        // it.
        for (int k = 2; used.contains(unique.toLower()) || (k > 2 && given.contains(unique.toLower())); ++k)
            unique = title + QStringLiteral("_%1").arg(k);
        used.insert(unique.toLower());
        out.columns.push_back({unique, allNumbers ? QStringLiteral("double") : QStringLiteral("text"), unnamed});
        kept.push_back(c);
        numeric.push_back(allNumbers);
    }
    // Reached when no column has either a name or a value, for example an empty sheet or an empty
    // .csv.
    if (out.columns.isEmpty())
        throw ImportError(ImportError::Unreadable,
                          QStringLiteral("工作表“%1”是空的，没有可以导入的数据。请确认选对了文件和工作表。").arg(name));

    out.rows.reserve(qsizetype(rows.size()));
    for (const auto *r : rows) {
        QVariantList row;
        row.reserve(qsizetype(kept.size()));
        for (size_t k = 0; k < kept.size(); ++k) {
            const QVariant v = cell(*r, kept[k]);
            // Blank cells become null and numeric columns hold doubles. In a text column a number
            // cell becomes its text (85 becomes "85"), so the column holds text only.
            if (blank(v))
                row << QVariant();
            else if (numeric[k])
                row << numberOf(v);
            else if (isNumberCell(v))
                row << numberCellText(v.toDouble());
            else
                row << v.toString();
        }
        out.rows << row;
    }
    return out;
}

QString noSheetText(const QString &sheet)
{
    return QStringLiteral("所选EXCEL文件中没有表 “") + sheet +
           QStringLiteral("”，请用EXCEL打开刚才的EXCEL文件，确定这表名(如：sheet1)是不是填错了？然后重新导入！");
}

QString noTableText(const QString &table)
{
    return QStringLiteral("所选Access文件中没有表 “") + table +
           QStringLiteral("”，请用Access打开刚才的Access文件，确定这表名是不是填错了？然后重新导入！");
}

ImportTable readCsvSource(const QString &path, const QString &sheetName)
{
    // The one sheet of a .csv is named like the file, as a spreadsheet
    // program shows it; the usual default answer "Sheet1" finds it too.
    const QString own = QFileInfo(path).completeBaseName();
    // indexOfName matches the sheet name against the file's base name and "Sheet1", so for
    // scores.csv both "scores" and "Sheet1" are accepted.
    if (indexOfName({own, QStringLiteral("Sheet1")}, sheetName) < 0)
        throw ImportError(ImportError::NoSheet, noSheetText(sheetName));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // When the file cannot be opened, a missing file and an unreadable one get different
        // messages.
        if (!f.exists())
            throw ImportError(ImportError::Unreadable,
                              QStringLiteral("找不到文件“%1”。请确认文件的位置和名称。").arg(shown(path)));
        throw ImportError(ImportError::Unreadable,
                          QStringLiteral("无法打开文件“%1”：它可能正被其他程序使用，或者没有读取它的权限。"
                                         "请关闭使用它的程序后再试。")
                              .arg(shown(path)));
    }
    // The size is checked after opening and before readAll, so a file over 256 MiB is never loaded
    // into memory.
    if (f.size() > MaxCsvBytes)
        throw ImportError(ImportError::Unreadable,
                          QStringLiteral("文件“%1”太大，无法读取。请只把要用的数据复制到一个新文件中，保存后再试。")
                              .arg(shown(path)));
    const QByteArray bytes = f.readAll();
    // NUL bytes are accepted only after a UTF-16 byte order mark, where they are part of ordinary
    // characters; otherwise the file is refused as not being text.
    if (bytes.contains('\0') && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF"))
        throw ImportError(ImportError::Unreadable,
                          QStringLiteral("文件“%1”不是文本格式的CSV文件，无法读取。").arg(shown(path)));
    CsvFault fault;
    // At most MaxSheetCells cells are parsed. Encoding, size and long-text faults come back
    // through fault instead of an exception, and each one gets its own message with the line
    // number.
    QList<QStringList> lines = parseCsv(bytes, MaxSheetCells, nullptr, &fault);
    switch (fault.kind) {
    case CsvFault::None:
        break;
    case CsvFault::TooMany:
        throw ImportError(ImportError::Unreadable,
                          QStringLiteral("文件“%1”的数据太多，无法读取。请只把要用的数据复制到一个新文件中，保存后再试。")
                              .arg(shown(path)));
    case CsvFault::BadEncoding:
        throw ImportError(ImportError::Unreadable,
                          QStringLiteral("文件“%1”第%2行有无法识别的文字（既不是UTF-8编码，也不是GB18030编码），"
                                         "文件可能已损坏或不完整，无法读取。请用EXCEL或记事本打开它，检查这一行后"
                                         "另存为“CSV UTF-8(逗号分隔)”文件再试。")
                              .arg(shown(path), QString::number(fault.line)));
    case CsvFault::LongText:
        throw ImportError(ImportError::Unreadable,
                          QStringLiteral("文件“%1”第%2行有文字超过%3个字符（EXCEL单元格的上限），无法读取。"
                                         "请删去过长的文字，保存后再试。")
                              .arg(shown(path), QString::number(fault.line), QString::number(MaxCellText)));
    }
    // The first record is the header. An empty file gives an empty header and no rows, which shape
    // then refuses as empty.
    const QStringList header = lines.isEmpty() ? QStringList() : lines.takeFirst();
    QVector<QVector<QVariant>> rows;
    rows.reserve(lines.size());
    for (const QStringList &l : lines) {
        QVector<QVariant> r;
        r.reserve(l.size());
        for (const QString &s : l)
            r << (s.isEmpty() ? QVariant() : QVariant(s));
        rows << r;
    }
    lines.clear();
    // textNumbers is set because every CSV cell arrives as text.
    return shape(own, header, rows, true);
}

}  // namespace

// The message is kept both as the std::runtime_error text, in UTF-8, and as a QString.
ImportError::ImportError(Kind kind, const QString &text)
    : std::runtime_error(text.toStdString()), kind_(kind), text_(text)
{
}

QStringList ImportTable::columnNames() const
{
    QStringList out;
    for (const ImportColumn &c : columns)
        out << c.name;
    return out;
}

QStringList ImportTable::sourceNames() const
{
    // Unnamed columns give an empty entry, so the list lines up with columns while holding only
    // the names that the source had.
    QStringList out;
    for (const ImportColumn &c : columns)
        out << (c.unnamed ? QString() : c.name);
    return out;
}

namespace {

// The length of the valid UTF-8 sequence at `i` (shortest form, no
// surrogates, at most U+10FFFF); 0 when there is none.
int utf8Length(const QByteArray &b, qsizetype i)
{
    // Reading past the end yields 0, which is never a continuation byte, so a sequence cut off by
    // the end of the data is invalid.
    const auto at = [&](qsizetype k) { return k < b.size() ? quint8(b[k]) : quint8(0); };
    const quint8 c = at(i);
    const auto cont = [&](qsizetype k) { return (at(k) & 0xC0) == 0x80; };
    if (c < 0x80)
        return 1;
    // C0 and C1 are not accepted as lead bytes, since they could only encode overlong forms of
    // ASCII.
    if (c >= 0xC2 && c <= 0xDF)
        return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const quint8 d = at(i + 1);
        // After E0 the second byte must be at least A0, which rules out overlong forms. After ED
        // it must be at most 9F, which rules out the surrogates U+D800 to U+DFFF.
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F))
            return 0;
        return cont(i + 1) && cont(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const quint8 d = at(i + 1);
        // After F0 the second byte must be at least 90, which rules out overlong forms. After F4
        // it must be at most 8F, which rules out anything above U+10FFFF.
        if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F))
            return 0;
        return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    // Bytes 80 to BF, C0, C1 and F5 to FF cannot begin a sequence.
    return 0;
}

// The length of the valid GB18030 sequence at `i`; 0 when there is none.
int gb18030Length(const QByteArray &b, qsizetype i)
{
    const auto at = [&](qsizetype k) { return k < b.size() ? quint8(b[k]) : quint8(0); };
    const quint8 c = at(i);
    if (c < 0x80)
        return 1;
    if (c == 0x80 || c == 0xFF)
        return 0;
    // With a lead byte of 81 to FE, a second byte of 40 to 7E or 80 to FE makes a two-byte
    // character. A second byte of 30 to 39, followed by 81 to FE and then 30 to 39, makes a
    // four-byte one. A byte past the end reads as 0, which fits neither.
    const quint8 d = at(i + 1);
    if ((d >= 0x40 && d <= 0x7E) || (d >= 0x80 && d <= 0xFE))
        return 2;
    if (d >= 0x30 && d <= 0x39 && at(i + 2) >= 0x81 && at(i + 2) <= 0xFE && at(i + 3) >= 0x30 && at(i + 3) <= 0x39)
        return 4;
    return 0;
}

qint64 lineAt(const QByteArray &b, qsizetype offset)
{
    // Counts the newlines before the offset, so an offset within the first line gives 1.
    return qint64(QByteArrayView(b.constData(), offset).count('\n')) + 1;
}

// Decodes CSV bytes as parseCsv tells; a null string and `badLine` set when
// they are in no encoding we take.
QString decodeCsv(const QByteArray &bytes, qint64 *badLine)
{
    // A UTF-16 byte order mark chooses the byte order and is dropped; such text is not checked any
    // further.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return d.decode(bytes.mid(2));
    }
    // A UTF-8 byte order mark is skipped. The whole text is then scanned, counting invalid bytes
    // and valid multi-byte characters, and keeping the first invalid offset.
    const qsizetype from = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype firstBad = -1;
    qint64 bad = 0, multibyte = 0;
    for (qsizetype i = from; i < bytes.size();) {
        const int n = utf8Length(bytes, i);
        if (n == 0) {
            if (firstBad < 0)
                firstBad = i;
            ++bad;
            ++i;
        } else {
            multibyte += n > 1 ? 1 : 0;
            i += n;
        }
    }
    if (firstBad < 0)
        return QString::fromUtf8(bytes.constData() + from, bytes.size() - from);
    // Chinese GB18030 text breaks UTF-8 at nearly every character; a file
    // whose characters are mostly good UTF-8 is UTF-8 with a few broken ones
    // (a stray byte, or cut in the middle of a character), and read as
    // GB18030 it would be nonsense.
    if (from == 0 && multibyte < 4 * bad) {
        qsizetype gbBad = -1;
        for (qsizetype i = 0; i < bytes.size();) {
            const int n = gb18030Length(bytes, i);
            if (n == 0) {
                gbBad = i;
                break;
            }
            i += n;
        }
        if (gbBad < 0) {
            QStringDecoder gb("GB18030");
            return gb.decode(bytes);
        }
        // When GB18030 fails too, the later of the two first failures is reported, that is, the
        // point where one of the readings got furthest.
        firstBad = std::max(firstBad, gbBad);
    }
    *badLine = lineAt(bytes, firstBad);
    return {};
}

}  // namespace

// Splits the decoded text into records of fields on commas and on CR, LF or CRLF. Double quotes
// may wrap a field, with "" standing for a quote inside it. The first fault found (bad encoding,
// too many cells, or a field longer than MaxCellText) empties the result and is reported through
// fault with its line. tooMany is set only for the cell limit, and a negative maxCells sets no
// limit.
QList<QStringList> parseCsv(const QByteArray &bytes, qint64 maxCells, bool *tooMany, CsvFault *fault)
{
    if (tooMany)
        *tooMany = false;
    CsvFault ignored;
    // Lets a caller pass no fault while the code below always writes one.
    CsvFault &why = fault ? *fault : ignored;
    why = {};
    qint64 badLine = 0;
    const QString text = decodeCsv(bytes, &badLine);
    if (badLine > 0) {
        why = {CsvFault::BadEncoding, badLine};
        return {};
    }
    // Counts the LF characters seen so far, including those inside quoted fields, so a fault names
    // the line where it was found.
    qint64 line = 1;

    QList<QStringList> out;
    QStringList record;
    QString field;
    bool quoted = false;      // inside a quoted field
    bool wasQuoted = false;   // the field began with a quote
    bool fieldStarted = false;
    qint64 cells = 0;
    const qsizetype n = text.size();
    // Every finished field counts as a cell. The first field over MaxCellText is recorded with its
    // line without stopping at once; the loop below stops on it.
    auto endField = [&] {
        ++cells;
        if (field.size() > MaxCellText && why.kind == CsvFault::None)
            why = {CsvFault::LongText, line};
        record << field;
        field.clear();
        wasQuoted = false;
        fieldStarted = false;
    };
    auto endRecord = [&] {
        endField();
        out << record;
        record.clear();
    };
    for (qsizetype i = 0; i < n; ++i) {
        // The cell limit is checked before each character, so parsing stops soon after the limit
        // is passed instead of reading the whole text.
        if (maxCells >= 0 && cells > maxCells) {
            if (tooMany)
                *tooMany = true;
            why = {CsvFault::TooMany, line};
            return {};
        }
        // This also catches a field that grows past the limit before it ends, such as an unclosed
        // quote running on to the end of the text.
        if (field.size() > MaxCellText)
            why = {CsvFault::LongText, line};
        if (why.kind != CsvFault::None)
            return {};
        const QChar ch = text[i];
        if (ch == u'\n')
            ++line;
        // Inside quotes, commas and line breaks stay in the field. "" gives one quote, and a lone
        // quote ends the quoting, after which more text may follow in the same field, so "ab"c
        // reads as abc.
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == u',') {
            endField();
        } else if (ch == u'\r' || ch == u'\n') {
            // CRLF ends one record, and so does a lone CR or LF. An empty line gives a record with
            // one empty field.
            if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRecord();
        } else if (ch == u'"' && !fieldStarted && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
            fieldStarted = true;
        } else {
            field += ch;
            fieldStarted = true;
        }
    }
    // Text without a final line break still ends its last record. A trailing line break adds no
    // empty record, but a final "" field does.
    if (!field.isEmpty() || !record.isEmpty() || wasQuoted)
        endRecord();
    // The last field is counted only after the loop, so the limit is checked once more here;
    // exactly maxCells cells still pass.
    if (maxCells >= 0 && cells > maxCells) {
        if (tooMany)
            *tooMany = true;
        why = {CsvFault::TooMany, line};
        return {};
    }
    if (why.kind != CsvFault::None)
        return {};
    return out;
}

// Workbook cells already carry their types, so textNumbers is off and a text cell stays text even
// when it looks like a number.
ImportTable tableFromSheet(const Sheet &sheet) { return shape(sheet.name, sheet.columns, sheet.rows, false); }

ImportTable readSheetSource(const QString &path, const QString &sheetName)
{
    // The reader is chosen by extension alone, in any letter case: .csv or .CSV is read as text,
    // and anything else goes to SheetReader.
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return readCsvSource(path, sheetName);
    try {
        const std::optional<Sheet> sheet = SheetReader::find(path, sheetName);
        if (!sheet)
            throw ImportError(ImportError::NoSheet, noSheetText(sheetName));
        return tableFromSheet(*sheet);
    } catch (const ExcelError &e) {
        // Workbook errors are passed on as Unreadable with their own text.
        throw ImportError(ImportError::Unreadable, e.text());
    }
}

std::unique_ptr<Database> openSourceDatabase(const QString &path, const QString &password)
{
    auto db = Database::open(path, password);
    // Nothing this connection runs may change the source.
    db->exec(QStringLiteral("pragma query_only = 1"));
    return db;
}

QStringList sourceTables(Database &source)
{
    QStringList out;
    for (const QString &t : source.tables())
        if (!t.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            out << t;
    return out;
}

ImportTable readDatabaseTable(Database &source, const QString &table)
{
    const QStringList tables = sourceTables(source);
    const qsizetype i = indexOfName(tables, table);
    if (i < 0)
        throw ImportError(ImportError::NoTable, noTableText(table));
    ImportTable out;
    // The table name is taken from the source's list, not from the name that was asked for.
    out.name = tables[i];
    try {
        for (const ColumnInfo &c : source.columns(out.name))
            out.columns.push_back({c.name, safeType(c.type)});
        // Rows are read in rowid order, so the import keeps the order in which the table is
        // stored.
        Statement s = source.prepare(QStringLiteral("select * from %1 order by rowid").arg(quoteName(out.name)));
        const int n = s.columnCount();
        while (s.next()) {
            QVariantList row;
            row.reserve(n);
            for (int c = 0; c < n; ++c) {
                QVariant v = s.value(c);
                if (v.typeId() == QMetaType::QByteArray)
                    v = QVariant();  // pictures and other binary data are not student data
                row << v;
            }
            out.rows << row;
        }
    } catch (const DbError &e) {
        throw ImportError(ImportError::Unreadable,
                          QStringLiteral("没有能读出表“%1”：%2").arg(out.name, e.description()));
    }
    // Only a table without columns is refused; a table with columns but no rows gives an empty
    // ImportTable.
    if (out.columns.isEmpty())
        throw ImportError(ImportError::Unreadable, QStringLiteral("表“%1”没有任何栏目，没有可以导入的数据。").arg(out.name));
    return out;
}

ImportTable readAccessSource(const QString &path, const QString &table)
{
    ForeignTable t;
    try {
        t = readAccessTable(path, table);
    } catch (const DbError &e) {
        // A missing table is told apart by its error number, so it gets the same message as a
        // missing table in a database source.
        if (e.number() == dberr::TableMissing)
            throw ImportError(ImportError::NoTable, noTableText(table));
        throw ImportError(ImportError::Unreadable, e.description());
    }
    ImportTable out;
    out.name = t.name;
    for (const ForeignColumn &c : t.columns)
        out.columns.push_back({c.name, safeType(c.type)});
    if (out.columns.isEmpty())
        throw ImportError(ImportError::Unreadable, QStringLiteral("表“%1”没有可以导入的栏目。").arg(t.name));
    out.rows = std::move(t.rows);
    out.skipped = t.skipped;
    return out;
}

// Writes the table as tbl::TestTable into a new database at newPath, with all rows in one
// transaction. finish then works on the still-open database before it is closed and moved into
// place. Failures end in an ImportError: TargetExists when the name is taken before or during the
// move, and NotWritten otherwise.
void writeImport(const QString &newPath, const ImportTable &table, const std::function<void(Database &)> &finish)
{
    // A dangling symbolic link also counts as taken, because QFileInfo::exists follows links and
    // would miss it.
    const auto exists = [&] { return QFileInfo::exists(newPath) || QFileInfo(newPath).isSymLink(); };
    const auto existsError = [] {
        return ImportError(ImportError::TargetExists, QStringLiteral("你新建的文件已经存在，请更换一个新的！"));
    };
    if (exists())
        throw existsError();
    // The new database is made under a hidden name beside its own and takes
    // its name only when it is complete: a killed import leaves no file of
    // that name, and what it left the next import of the name removes.
    removeLeftovers(newPath);
    std::unique_ptr<StagingFile> staged = StagingFile::create(newPath);
    if (!staged)
        throw ImportError(ImportError::NotWritten,
                          QStringLiteral("新的成绩数据库没有建成：无法在文件夹“%1”中写入文件，请换一个文件夹。")
                              .arg(QDir::toNativeSeparators(QFileInfo(newPath).absolutePath())));
    std::unique_ptr<Database> db;
    auto removeNew = [&] {
        db.reset();
        staged.reset();
    };
    try {
        // The database is created at the staging path, not at newPath.
        db = Database::create(staged->path(), QString(), true);
        QStringList defs;
        for (const ImportColumn &c : table.columns)
            defs << quoteName(c.name) + QLatin1Char(' ') + safeType(c.type);
        {
            // The transaction and the bulk writer end here, before the
            // connection they hold is closed below.
            Database::Transaction t(*db);
            db->exec(QStringLiteral("create table %1(%2)").arg(quoteName(tbl::TestTable), defs.join(QLatin1Char(','))));
            const int n = int(table.columns.size());
            // The bulk writer keeps pointers to the texts until it has written them.
            std::vector<QByteArray> texts;
            BulkInsert ins(*db, tbl::TestTable, n, table.rows.size());
            for (const QVariantList &row : table.rows) {
                for (int c = 0; c < n; ++c) {
                    // Rows shorter than the columns are padded with nulls; bound columns are
                    // numbered from 1, hence c + 1.
                    const QVariant v = c < row.size() ? row[c] : QVariant();
                    switch (v.typeId()) {
                    case QMetaType::UnknownType:
                    case QMetaType::Nullptr:
                        ins.setNull(c + 1);
                        break;
                    case QMetaType::Int:
                    case QMetaType::UInt:
                    case QMetaType::LongLong:
                    // Integer kinds and Bool are stored as 64-bit integers. ULongLong goes with
                    // the doubles, since it may not fit a signed 64-bit value.
                    case QMetaType::Bool:
                        ins.setInt64(c + 1, v.toLongLong());
                        break;
                    case QMetaType::Double:
                    case QMetaType::Float:
                    case QMetaType::ULongLong:
                        ins.setDouble(c + 1, v.toDouble());
                        break;
                    default:
                        // Strings and other types are written as UTF-8 text, and a null of any
                        // such type is written as null.
                        if (v.isNull()) {
                            ins.setNull(c + 1);
                        } else {
                            texts.push_back(v.toString().toUtf8());
                            ins.setUtf8(c + 1, std::string_view(texts.back().constData(), size_t(texts.back().size())));
                        }
                    }
                }
                ins.endRow();
            }
            ins.finish();
            t.commit();
        }
        // finish runs after the commit on the open connection. A DbError or bad_alloc that it
        // throws discards the new file like any other failure.
        if (finish)
            finish(*db);
        // The connection is closed before the move, so the file that takes the name is complete.
        db.reset();
    } catch (const DbError &e) {
        removeNew();
        throw ImportError(ImportError::NotWritten, QStringLiteral("新的成绩数据库没有建成：") + e.description());
    } catch (const std::bad_alloc &) {
        removeNew();
        throw ImportError(ImportError::NotWritten, QStringLiteral("内存不足，新的成绩数据库没有建成。"));
    }
    if (!staged->moveTo(newPath, false)) {
        // Checked before removeNew: when the move fails because another file took the name
        // meanwhile, TargetExists is reported instead of NotWritten.
        const bool taken = exists();
        removeNew();
        if (taken)
            throw existsError();
        throw ImportError(ImportError::NotWritten,
                          QStringLiteral("新的成绩数据库没有建成：无法把它保存为“%1”，请换一个文件名或文件夹后再试。")
                              .arg(QDir::toNativeSeparators(newPath)));
    }
}

bool isFixedImportColumn(const QString &name, ImportKind kind)
{
    static const QStringList sheetFixed = {QStringLiteral("学号"), QStringLiteral("考号"), QStringLiteral("姓名"),
                                           QStringLiteral("性别"), QStringLiteral("班级"), QStringLiteral("总分")};
    static const QStringList databaseFixed = {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"),
                                              QStringLiteral("总分"), QStringLiteral("名次")};
    // For a sheet an empty name counts as fixed, so an unnamed header is never taken for a course.
    // Sheets also fix 考号 and 性别, while databases fix 名次.
    if (kind == ImportKind::Sheet)
        return name.isEmpty() || sheetFixed.contains(name);
    return databaseFixed.contains(name);
}

std::array<QString, MaxImportColumns + 1> importColumnEntries(const QStringList &columns, ImportKind kind)
{
    // Fills slots 1 to 25 from the first 25 columns, leaving fixed and empty names as empty
    // strings so that each slot keeps its column's position. ["学号","语文"] puts 语文 in slot 2;
    // columns past the 25th are dropped.
    std::array<QString, MaxImportColumns + 1> out;
    for (int k = 1; k <= MaxImportColumns && k <= columns.size(); ++k) {
        const QString &name = columns[k - 1];
        if (!isFixedImportColumn(name, kind) && !name.isEmpty())
            out[size_t(k)] = name;
    }
    return out;
}

QVariant importedText(const QVariant &value)
{
    // Turns a stored value into text for a text field. Integer kinds become whole-number text,
    // doubles go through numberCellText so 85.0 gives "85", and nulls and binary data give null.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QVariant();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return numberCellText(value.toDouble());
    case QMetaType::QByteArray:
        return QVariant();
    default:
        return value.isNull() ? QVariant() : QVariant(value.toString());
    }
}

}  // namespace qv
