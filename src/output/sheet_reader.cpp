/*
 * Opens a spreadsheet file for the public SheetReader calls and turns every failure into an
 * ExcelError with a message for the user. Book reads the whole file and checks its size. It picks
 * a reader from the leading bytes and, for a zip, from the parts it holds. It then answers names
 * and read through whichever reader it built. Each public call runs inside guarded and builds a
 * fresh Book, so every call reads the file anew, and guarded maps ReadFailure kinds, out-of-memory
 * and any other exception to texts.
 */
#include "output/sheet_reader.h"

#include "output/sheet_grid.h"
#include "output/sheet_ods.h"
#include "output/sheet_xls.h"
#include "output/sheet_xlsx.h"
#include "output/sheet_zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <new>
#include <optional>

namespace qv {

using sheetread::ReadFailure;
using sheetread::damaged;

namespace {

// Files larger than this are not read into memory.
constexpr qint64 MaxFileSize = 512ll * 1024 * 1024;

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// A file read and checked, ready for its reader.
class Book {
public:
    explicit Book(const QString &path)
    {
        QFile f(path);
        // A failed open is told apart by whether the path exists. A missing file gets its own
        // message; any other failure is reported as the file being in use or unreadable.
        if (!f.open(QIODevice::ReadOnly)) {
            if (!QFileInfo::exists(path))
                throw ExcelError(QStringLiteral("找不到文件“%1”。请确认文件的位置和名称。").arg(shown(path)));
            throw ExcelError(QStringLiteral("无法打开文件“%1”：它可能正被其他程序使用，或者没有读取它的权限。"
                                            "请关闭使用它的程序后再试。")
                                 .arg(shown(path)));
        }
        // The size is checked before reading, so a file over MaxFileSize is never loaded. It
        // reports TooBig with no sheet, which gives the whole-file message.
        if (f.size() > MaxFileSize)
            throw ReadFailure(ReadFailure::TooBig);
        bytes_ = f.readAll();
        // Getting fewer bytes than the reported size, through a short read or a file that changed
        // meanwhile, counts as Damaged.
        if (bytes_.size() != f.size())
            damaged();
        // The reader is chosen by the leading bytes, not by the file's extension.
        if (bytes_.startsWith("\xD0\xCF\x11\xE0")) {
            xls_ = std::make_unique<sheetread::XlsBook>(bytes_);
            return;
        }
        if (bytes_.startsWith("PK")) {
            open();
            return;
        }
        // Excel 2.1 to 4.0 wrote their records without a compound file.
        if (bytes_.size() >= 4 && bytes_[0] == 0x09 && (bytes_[1] == 0x00 || bytes_[1] == 0x02 || bytes_[1] == 0x04))
            throw ReadFailure(ReadFailure::OldFormat);
        // Any other leading bytes give NotSpreadsheet.
        throw ReadFailure(ReadFailure::NotSpreadsheet);
    }

    QStringList names() const
    {
        // After construction exactly one of xls_, xlsx_ and ods_ is set, because the constructor
        // either builds one or throws. When neither of the first two is set, ods_ is the one.
        if (xls_)
            return xls_->sheetNames();
        if (xlsx_)
            return xlsx_->sheetNames();
        return ods_->sheetNames();
    }

    // index: a valid position.
    Sheet read(int index)
    {
        if (xls_)
            return xls_->read(index);
        if (xlsx_)
            return xlsx_->read(index);
        return ods_->read(index);
    }

private:
    void open()
    {
        // The zip is kept as a member, so it lives as long as the Book and its readers.
        zip_ = std::make_unique<sheetread::ZipFile>(bytes_);
        const sheetread::ZipFile &zip = *zip_;
        // The kind goes by the parts, not the file's extension: an Excel
        // workbook keeps its parts under xl/ (a Word document under word/).
        bool excelParts = false;
        for (const auto &e : zip.entries())
            excelParts = excelParts || e.name.startsWith(QLatin1String("xl/"), Qt::CaseInsensitive);
        const bool ods = zip.contains(QStringLiteral("content.xml")) && !excelParts;
        if (!ods && !(zip.contains(QStringLiteral("[Content_Types].xml")) && excelParts))
            throw ReadFailure(ReadFailure::NotSpreadsheet);
        // The parts are checked before either reader parses any of them.
        zip.checkParts({});
        if (ods)
            ods_ = std::make_unique<sheetread::OdsBook>(zip.part(QStringLiteral("content.xml")));
        else
            xlsx_ = std::make_unique<sheetread::XlsxBook>(zip);
    }

    QByteArray bytes_;
    std::unique_ptr<sheetread::XlsBook> xls_;
    std::unique_ptr<sheetread::ZipFile> zip_;  // an .xlsx or .ods file's
    std::unique_ptr<sheetread::XlsxBook> xlsx_;
    std::unique_ptr<sheetread::OdsBook> ods_;
};

ExcelError failureText(const QString &path, const ReadFailure &f)
{
    const QString p = shown(path);
    switch (f.kind) {
    // Damaged leaves the switch and falls through to the general damaged-file message at the end.
    case ReadFailure::Damaged:
        break;
    case ReadFailure::TooBig:
        // rows is above 0 only when CellGrid reported the sheet and its used area. A whole-file or
        // file-part TooBig carries 0.
        if (f.rows > 0)
            return ExcelError(QStringLiteral("文件“%1”中的工作表“%2”数据区域太大（%3行、%4列），无法读取。"
                                             "请在EXCEL中删除不用的行和列，或者只把要用的数据复制到一个新文件中，保存后再试。")
                                  .arg(p, f.sheet, QString::number(f.rows), QString::number(f.columns)));
        return ExcelError(QStringLiteral("文件“%1”太大，无法读取。请只把要用的数据复制到一个新的EXCEL文件中，保存后再试。").arg(p));
    case ReadFailure::Encrypted:
        return ExcelError(QStringLiteral("文件“%1”设有打开密码，无法读取。请在EXCEL中取消它的密码，保存后再试。").arg(p));
    case ReadFailure::NotSpreadsheet:
        return ExcelError(QStringLiteral("文件“%1”不是EXCEL文件(*.xls、*.xlsx)或ODS文件，无法读取。").arg(p));
    case ReadFailure::LongText:
        // Here rows and columns are CellGrid's 1-based cell position. A LongText raised while
        // scanning raw bytes or parsing has none and gets the file-wide text.
        if (f.rows > 0)
            return ExcelError(QStringLiteral("文件“%1”的工作表“%2”中第%3行第%4列的文字超过%5个字符（EXCEL单元格的上限），无法读取。"
                                             "请删去过长的文字，保存后再试。")
                                  .arg(p, f.sheet, QString::number(f.rows), QString::number(f.columns),
                                       QString::number(MaxCellText)));
        return ExcelError(QStringLiteral("文件“%1”中有文字超过%2个字符（EXCEL单元格的上限），无法读取。"
                                         "请删去过长的文字，保存后再试。")
                              .arg(p, QString::number(MaxCellText)));
    case ReadFailure::OldFormat:
        return ExcelError(QStringLiteral("文件“%1”是EXCEL 4.0或更早的格式，无法读取。请用EXCEL把它另存为"
                                         "“Excel 97-2003 工作簿(*.xls)”或“Excel 工作簿(*.xlsx)”后再试。")
                              .arg(p));
    }
    return ExcelError(QStringLiteral("文件已损坏，无法读取：“%1”。如果EXCEL还能打开它，请用EXCEL另存为一个新文件后再试。").arg(p));
}

// Runs a read; every way it can fail becomes an ExcelError.
template <typename F>
auto guarded(const QString &path, F &&work) -> decltype(work())
{
    // ExcelError is caught first and rethrown unchanged, so messages already written, such as a
    // missing file or a missing sheet, are not replaced by a damaged-file text.
    try {
        return work();
    } catch (const ExcelError &) {
        throw;
    } catch (const ReadFailure &f) {
        throw failureText(path, f);
    } catch (const std::bad_alloc &) {
        throw ExcelError(QStringLiteral("内存不足，无法读取文件“%1”。请关闭其他程序，或者只把要用的数据复制到一个新文件中后再试。")
                             .arg(shown(path)));
    } catch (...) {
        throw failureText(path, ReadFailure(ReadFailure::Damaged));
    }
}

}  // namespace

qsizetype indexOfName(const QStringList &names, const QString &wanted)
{
    // The exact match is tried over the whole list first. With "Sheet1" and "sheet1" both present,
    // asking for "sheet1" finds the second, not the first case-insensitive match.
    const qsizetype exact = names.indexOf(wanted);
    if (exact >= 0)
        return exact;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList SheetReader::sheetNames(const QString &path)
{
    return guarded(path, [&] { return Book(path).names(); });
}

Sheet SheetReader::read(const QString &path, int index)
{
    return guarded(path, [&] {
        Book book(path);
        // An index out of range is the caller's error rather than damage, so it gets its own
        // message with a 1-based number.
        if (index < 0 || index >= book.names().size())
            throw ExcelError(QStringLiteral("文件“%1”中没有第%2张工作表。").arg(shown(path), QString::number(index + 1)));
        return book.read(index);
    });
}

Sheet SheetReader::read(const QString &path, const QString &sheetName)
{
    return guarded(path, [&] {
        Book book(path);
        // This overload matches the name exactly, while find also accepts a difference in case.
        const int i = int(book.names().indexOf(sheetName));
        if (i < 0)
            throw ExcelError(QStringLiteral("文件“%1”中没有名为“%2”的工作表。").arg(shown(path), sheetName));
        return book.read(i);
    });
}

std::optional<Sheet> SheetReader::find(const QString &path, const QString &sheetName)
{
    return guarded(path, [&]() -> std::optional<Sheet> {
        Book book(path);
        // The names and the sheet come from the same Book, so the file is read once. No match
        // gives nullopt rather than an error.
        const int i = int(indexOfName(book.names(), sheetName));
        if (i < 0)
            return std::nullopt;
        return book.read(i);
    });
}

}  // namespace qv
