#include "output/sheet_reader.h"

#include "state/numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <freexl.h>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <cctype>
#include <memory>
#include <stdexcept>

namespace qv {

namespace {

enum class Kind { Xls, Xlsx, Ods };

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

Kind kindOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ExcelError(QStringLiteral("无法打开文件“%1”。").arg(shown(path)));
    const QByteArray head = f.read(8);
    if (head.startsWith("\xD0\xCF\x11\xE0"))
        return Kind::Xls;
    if (head.startsWith("PK")) {
        const QString ext = QFileInfo(path).suffix().toLower();
        return ext == QLatin1String("ods") ? Kind::Ods : Kind::Xlsx;
    }
    throw ExcelError(QStringLiteral("文件“%1”不是可以读取的EXCEL文件(*.xls、*.xlsx)或ODS文件。").arg(shown(path)));
}

// The first row becomes the column names: texts as they are, numbers as
// their shortest text.
QStringList namesOf(const QVector<QVariant> &row)
{
    QStringList names;
    for (const QVariant &v : row) {
        if (v.isNull())
            names << QString();
        else if (v.typeId() == QMetaType::Double)
            names << numberText(v.toDouble());
        else
            names << v.toString();
    }
    return names;
}

// Rows read cell by cell; the sheet is cut to its last non-empty row and
// last non-empty column.
Sheet finish(const QString &name, QVector<QVector<QVariant>> grid)
{
    int width = 0;
    int height = 0;
    for (int r = 0; r < grid.size(); ++r)
        for (int c = 0; c < grid[r].size(); ++c)
            if (!grid[r][c].isNull()) {
                width = std::max(width, c + 1);
                height = r + 1;
            }
    grid.resize(height);
    for (auto &row : grid)
        row.resize(width);
    Sheet s;
    s.name = name;
    if (!grid.isEmpty()) {
        s.columns = namesOf(grid.front());
        grid.removeFirst();
    }
    s.rows = std::move(grid);
    return s;
}

// ------------------------------------------------------------------ FreeXL

class XlsFile {
public:
    explicit XlsFile(const QString &path) : path_(path)
    {
        const QByteArray p = QFile::encodeName(path);
        const int rc = freexl_open(p.constData(), &handle_);
        if (rc != FREEXL_OK)
            throw ExcelError(QStringLiteral("无法读取EXCEL文件“%1”（错误%2）。").arg(shown(path)).arg(rc));
    }
    ~XlsFile()
    {
        if (handle_)
            freexl_close(handle_);
    }
    XlsFile(const XlsFile &) = delete;
    XlsFile &operator=(const XlsFile &) = delete;

    QStringList names() const
    {
        unsigned int count = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            throw ExcelError(QStringLiteral("无法读取EXCEL文件“%1”的工作表。").arg(shown(path_)));
        QStringList out;
        for (unsigned int i = 0; i < count; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(handle_, quint16(i), &name) != FREEXL_OK || !name)
                out << QString();
            else
                out << QString::fromUtf8(name);
        }
        return out;
    }

    Sheet read(int index) const
    {
        const QStringList all = names();
        if (index < 0 || index >= all.size())
            throw ExcelError(QStringLiteral("EXCEL文件“%1”中没有第%2张工作表。").arg(shown(path_)).arg(index + 1));
        if (freexl_select_active_worksheet(handle_, quint16(index)) != FREEXL_OK)
            throw ExcelError(QStringLiteral("无法读取EXCEL文件“%1”的工作表。").arg(shown(path_)));
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(handle_, &rows, &cols) != FREEXL_OK)
            throw ExcelError(QStringLiteral("无法读取EXCEL文件“%1”的工作表。").arg(shown(path_)));
        QVector<QVector<QVariant>> grid(rows, QVector<QVariant>(cols));
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle_, r, c, &v) != FREEXL_OK)
                    continue;
                QVariant &cell = grid[int(r)][c];
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell = double(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell = QString::fromUtf8(v.value.text_value);
                    break;
                default:
                    break;
                }
            }
        return finish(all[index], std::move(grid));
    }

private:
    QString path_;
    const void *handle_ = nullptr;
};

// ------------------------------------------------------------------ orcus
//
// orcus hands the cells of a file to an import factory as it parses; ours
// keeps their values only (texts, numbers, formula results), which is all a
// sheet read needs.

namespace ss = orcus::spreadsheet;

struct Cells {
    QVector<QVector<QVariant>> grid;
    void set(ss::row_t row, ss::col_t col, QVariant v)
    {
        if (row < 0 || col < 0)
            return;
        if (row >= grid.size())
            grid.resize(row + 1);
        auto &r = grid[row];
        if (col >= r.size())
            r.resize(col + 1);
        r[col] = std::move(v);
    }
};

QString fromView(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

class Strings : public ss::iface::import_shared_strings {
public:
    QStringList list;
    size_t append(std::string_view s) override
    {
        list << fromView(s);
        return size_t(list.size() - 1);
    }
    size_t add(std::string_view s) override
    {
        const QString q = fromView(s);
        auto it = index_.constFind(q);
        if (it != index_.constEnd())
            return *it;
        list << q;
        index_.insert(q, size_t(list.size() - 1));
        return size_t(list.size() - 1);
    }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void append_segment(std::string_view s) override { segments_ += fromView(s); }
    size_t commit_segments() override
    {
        list << segments_;
        segments_.clear();
        return size_t(list.size() - 1);
    }
    QString at(size_t i) const { return i < size_t(list.size()) ? list[qsizetype(i)] : QString(); }

private:
    QHash<QString, size_t> index_;
    QString segments_;
};

class Formula : public ss::iface::import_formula {
public:
    explicit Formula(Cells &cells) : cells_(cells) {}
    void set_position(ss::row_t row, ss::col_t col) override
    {
        row_ = row;
        col_ = col;
        result_ = {};
    }
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override { result_ = fromView(value); }
    void set_result_value(double value) override { result_ = value; }
    void set_result_bool(bool value) override { result_ = value ? 1.0 : 0.0; }
    void set_result_empty() override { result_ = {}; }
    void commit() override { cells_.set(row_, col_, result_); }

private:
    Cells &cells_;
    ss::row_t row_ = 0;
    ss::col_t col_ = 0;
    QVariant result_;
};

class SheetCells : public ss::iface::import_sheet {
public:
    SheetCells(QString name, const Strings &strings) : name(std::move(name)), strings_(strings), formula_(cells) {}
    QString name;
    Cells cells;

    ss::iface::import_formula *get_formula() override { return &formula_; }
    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override
    {
        const QString text = fromView(s);
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        cells.set(row, col, ok ? QVariant(d) : QVariant(text));
    }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override
    {
        cells.set(row, col, strings_.at(sindex));
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override { cells.set(row, col, value); }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override { cells.set(row, col, value ? 1.0 : 0.0); }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute,
                       double second) override
    {
        QString t = QStringLiteral("%1-%2-%3").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
        if (hour || minute || second > 0)
            t += QStringLiteral(" %1:%2:%3")
                     .arg(hour, 2, 10, QLatin1Char('0'))
                     .arg(minute, 2, 10, QLatin1Char('0'))
                     .arg(int(second), 2, 10, QLatin1Char('0'));
        cells.set(row, col, t);
    }
    void set_format(ss::row_t, ss::col_t, size_t) override {}
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
    void fill_down_cells(ss::row_t row, ss::col_t col, ss::row_t size) override
    {
        QVariant v;
        if (row < cells.grid.size() && col < cells.grid[row].size())
            v = cells.grid[row][col];
        for (ss::row_t r = 1; r <= size; ++r)
            cells.set(row + r, col, v);
    }
    ss::range_size_t get_sheet_size() const override { return {XlsxMaxRows, XlsxMaxColumns}; }

private:
    const Strings &strings_;
    Formula formula_;
};

// Cell addresses in the A1 style ("B7", "$B$7", "Sheet!B7"), as the xlsx
// reader asks them to be resolved.
class A1Resolver : public ss::iface::import_reference_resolver {
public:
    ss::src_address_t resolve_address(std::string_view address) override
    {
        std::string_view a = address;
        if (const auto bang = a.rfind('!'); bang != std::string_view::npos)
            a = a.substr(bang + 1);
        ss::src_address_t out{0, 0, 0};
        size_t i = 0;
        if (i < a.size() && a[i] == '$')
            ++i;
        int col = 0;
        const size_t letters = i;
        for (; i < a.size() && std::isalpha(static_cast<unsigned char>(a[i])); ++i)
            col = col * 26 + (std::toupper(static_cast<unsigned char>(a[i])) - 'A' + 1);
        if (i == letters)
            throw std::invalid_argument("bad cell address");
        if (i < a.size() && a[i] == '$')
            ++i;
        int row = 0;
        const size_t digits = i;
        for (; i < a.size() && std::isdigit(static_cast<unsigned char>(a[i])); ++i)
            row = row * 10 + (a[i] - '0');
        if (i == digits || i != a.size())
            throw std::invalid_argument("bad cell address");
        out.row = row - 1;
        out.column = col - 1;
        return out;
    }
    ss::src_range_t resolve_range(std::string_view range) override
    {
        const auto colon = range.find(':');
        if (colon == std::string_view::npos) {
            const ss::src_address_t a = resolve_address(range);
            return {a, a};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

class Factory : public ss::iface::import_factory {
public:
    std::vector<std::unique_ptr<SheetCells>> sheets;

    ss::iface::import_reference_resolver *get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &resolver_;
    }
    ss::iface::import_shared_strings *get_shared_strings() override { return &strings_; }
    ss::iface::import_sheet *append_sheet(ss::sheet_t index, std::string_view name) override
    {
        if (index != ss::sheet_t(sheets.size()))
            return nullptr;
        sheets.push_back(std::make_unique<SheetCells>(fromView(name), strings_));
        return sheets.back().get();
    }
    ss::iface::import_sheet *get_sheet(std::string_view name) override
    {
        const QString n = fromView(name);
        for (auto &s : sheets)
            if (s->name == n)
                return s.get();
        return nullptr;
    }
    ss::iface::import_sheet *get_sheet(ss::sheet_t index) override
    {
        return index >= 0 && size_t(index) < sheets.size() ? sheets[size_t(index)].get() : nullptr;
    }
    void finalize() override {}

private:
    Strings strings_;
    A1Resolver resolver_;
};

class OrcusFile {
public:
    OrcusFile(const QString &path, Kind kind) : path_(path)
    {
        try {
            const std::string p = QFile::encodeName(path).toStdString();
            if (kind == Kind::Ods) {
                orcus::orcus_ods app(&factory_);
                app.read_file(p);
            } else {
                orcus::orcus_xlsx app(&factory_);
                app.read_file(p);
            }
        } catch (const std::exception &e) {
            throw ExcelError(QStringLiteral("无法读取文件“%1”：%2").arg(shown(path), QString::fromUtf8(e.what())));
        }
    }

    QStringList names() const
    {
        QStringList out;
        for (const auto &s : factory_.sheets)
            out << s->name;
        return out;
    }

    Sheet read(int index)
    {
        if (index < 0 || size_t(index) >= factory_.sheets.size())
            throw ExcelError(QStringLiteral("文件“%1”中没有第%2张工作表。").arg(shown(path_)).arg(index + 1));
        SheetCells &s = *factory_.sheets[size_t(index)];
        return finish(s.name, std::move(s.cells.grid));
    }

private:
    QString path_;
    Factory factory_;
};

}  // namespace

QStringList SheetReader::sheetNames(const QString &path)
{
    const Kind kind = kindOf(path);
    if (kind == Kind::Xls)
        return XlsFile(path).names();
    return OrcusFile(path, kind).names();
}

Sheet SheetReader::read(const QString &path, int index)
{
    const Kind kind = kindOf(path);
    if (kind == Kind::Xls)
        return XlsFile(path).read(index);
    return OrcusFile(path, kind).read(index);
}

Sheet SheetReader::read(const QString &path, const QString &sheetName)
{
    const Kind kind = kindOf(path);
    if (kind == Kind::Xls) {
        XlsFile f(path);
        const int i = int(f.names().indexOf(sheetName));
        if (i < 0)
            throw ExcelError(QStringLiteral("EXCEL文件“%1”中没有名为“%2”的工作表。").arg(shown(path), sheetName));
        return f.read(i);
    }
    OrcusFile f(path, kind);
    const int i = int(f.names().indexOf(sheetName));
    if (i < 0)
        throw ExcelError(QStringLiteral("文件“%1”中没有名为“%2”的工作表。").arg(shown(path), sheetName));
    return f.read(i);
}

}  // namespace qv
