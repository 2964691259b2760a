#include "output/sheet_reader.h"

#include "output/sheet_grid.h"
#include "output/sheet_xls.h"
#include "output/sheet_zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <cctype>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

namespace qv {

using sheetread::CellGrid;
using sheetread::ReadFailure;
using sheetread::damaged;

namespace {

// Files larger than this are not read into memory.
constexpr qint64 MaxFileSize = 512ll * 1024 * 1024;

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// ------------------------------------------------------------------ orcus
//
// orcus hands the cells of a file to an import factory as it parses; ours
// keeps their values only (texts, numbers, formula results), which is all a
// sheet read needs.

namespace ss = orcus::spreadsheet;

// The grid of one sheet; the cells of the sheets not asked for are not
// kept. A failure raised while orcus calls us is kept as well: orcus may wrap
// what passes through it. A sheet that is only a candidate (see Factory)
// holds its failure back instead: it stops keeping cells and lets orcus read
// on, and the failure counts only if the sheet is the one chosen in the end.
struct Cells {
    explicit Cells(const QString &name) : grid(name) {}
    CellGrid grid;
    bool keep = false;
    bool holdFailure = false;
    std::optional<ReadFailure> failure;
    void set(ss::row_t row, ss::col_t col, QVariant v)
    {
        if (!keep)
            return;
        try {
            grid.set(row, col, std::move(v));
        } catch (const ReadFailure &f) {
            failure = f;
            if (!holdFailure)
                throw;
            drop();
        }
    }
    // Stops keeping cells and frees those kept so far.
    void drop()
    {
        keep = false;
        grid = CellGrid(grid.name);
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

// Orcus reaches for these parts of a document whether or not the factory
// offers them (an .ods with automatic styles crashes in orcus without a
// styles part): the program needs none of what they carry, so they take it
// and drop it.
class NoStyles : public ss::iface::import_styles {
public:
    void set_font_count(size_t) override {}
    void set_font_bold(bool) override {}
    void set_font_italic(bool) override {}
    void set_font_name(std::string_view) override {}
    void set_font_size(double) override {}
    void set_font_underline(ss::underline_t) override {}
    void set_font_underline_width(ss::underline_width_t) override {}
    void set_font_underline_mode(ss::underline_mode_t) override {}
    void set_font_underline_type(ss::underline_type_t) override {}
    void set_font_underline_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_strikethrough_style(ss::strikethrough_style_t) override {}
    void set_strikethrough_type(ss::strikethrough_type_t) override {}
    void set_strikethrough_width(ss::strikethrough_width_t) override {}
    void set_strikethrough_text(ss::strikethrough_text_t) override {}
    size_t commit_font() override { return fonts_++; }
    void set_fill_count(size_t) override {}
    void set_fill_pattern_type(ss::fill_pattern_t) override {}
    void set_fill_fg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_fill_bg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    size_t commit_fill() override { return fills_++; }
    void set_border_count(size_t) override {}
    void set_border_style(ss::border_direction_t, ss::border_style_t) override {}
    void set_border_color(ss::border_direction_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                          ss::color_elem_t) override {}
    void set_border_width(ss::border_direction_t, double, orcus::length_unit_t) override {}
    size_t commit_border() override { return borders_++; }
    void set_cell_hidden(bool) override {}
    void set_cell_locked(bool) override {}
    void set_cell_print_content(bool) override {}
    void set_cell_formula_hidden(bool) override {}
    size_t commit_cell_protection() override { return protections_++; }
    void set_number_format_count(size_t) override {}
    void set_number_format_identifier(size_t) override {}
    void set_number_format_code(std::string_view) override {}
    size_t commit_number_format() override { return numberFormats_++; }
    void set_cell_xf_count(size_t) override {}
    void set_cell_style_xf_count(size_t) override {}
    void set_dxf_count(size_t) override {}
    void set_xf_font(size_t) override {}
    void set_xf_fill(size_t) override {}
    void set_xf_border(size_t) override {}
    void set_xf_protection(size_t) override {}
    void set_xf_number_format(size_t) override {}
    void set_xf_style_xf(size_t) override {}
    void set_xf_apply_alignment(bool) override {}
    void set_xf_horizontal_alignment(ss::hor_alignment_t) override {}
    void set_xf_vertical_alignment(ss::ver_alignment_t) override {}
    size_t commit_cell_xf() override { return cellXfs_++; }
    size_t commit_cell_style_xf() override { return styleXfs_++; }
    size_t commit_dxf() override { return dxfs_++; }
    void set_cell_style_count(size_t) override {}
    void set_cell_style_name(std::string_view) override {}
    void set_cell_style_xf(size_t) override {}
    void set_cell_style_builtin(size_t) override {}
    void set_cell_style_parent_name(std::string_view) override {}
    size_t commit_cell_style() override { return cellStyles_++; }

private:
    size_t fonts_ = 0, fills_ = 0, borders_ = 0, protections_ = 0, numberFormats_ = 0, cellXfs_ = 0, styleXfs_ = 0,
           dxfs_ = 0, cellStyles_ = 0;
};

class NoSheetProperties : public ss::iface::import_sheet_properties {
public:
    void set_column_width(ss::col_t, double, orcus::length_unit_t) override {}
    void set_column_hidden(ss::col_t, bool) override {}
    void set_row_height(ss::row_t, double, orcus::length_unit_t) override {}
    void set_row_hidden(ss::row_t, bool) override {}
    void set_merge_cell_range(const ss::range_t &) override {}
};

class NoNames : public ss::iface::import_named_expression {
public:
    void set_base_position(const ss::src_address_t &) override {}
    void set_named_expression(std::string_view, std::string_view) override {}
    void set_named_range(std::string_view, std::string_view) override {}
    void commit() override {}
};

// The cached results of an array formula, cell by cell.
class ArrayFormula : public ss::iface::import_array_formula {
public:
    explicit ArrayFormula(Cells &cells) : cells_(cells) {}
    void set_range(const ss::range_t &) override {}
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_result_string(ss::row_t row, ss::col_t col, std::string_view value) override
    {
        cells_.set(row, col, fromView(value));
    }
    void set_result_value(ss::row_t row, ss::col_t col, double value) override { cells_.set(row, col, value); }
    void set_result_bool(ss::row_t row, ss::col_t col, bool value) override { cells_.set(row, col, value ? 1.0 : 0.0); }
    void set_result_empty(ss::row_t, ss::col_t) override {}
    void commit() override {}

private:
    Cells &cells_;
};

class SheetCells : public ss::iface::import_sheet {
public:
    SheetCells(QString name, const Strings &strings)
        : name(std::move(name)), cells(this->name), strings_(strings), formula_(cells), arrayFormula_(cells)
    {
    }
    QString name;
    Cells cells;

    ss::iface::import_formula *get_formula() override { return &formula_; }
    ss::iface::import_array_formula *get_array_formula() override { return &arrayFormula_; }
    ss::iface::import_sheet_properties *get_sheet_properties() override { return &properties_; }
    ss::iface::import_named_expression *get_named_expression() override { return &names_; }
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
        const auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
        QString t = QStringLiteral("%1-%2-%3").arg(QString::number(year).rightJustified(4, QLatin1Char('0')), two(month), two(day));
        if (hour || minute || second > 0)
            t += QStringLiteral(" %1:%2:%3").arg(two(hour), two(minute), two(int(second)));
        cells.set(row, col, t);
    }
    void set_format(ss::row_t, ss::col_t, size_t) override {}
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
    void fill_down_cells(ss::row_t row, ss::col_t col, ss::row_t size) override
    {
        if (!cells.keep)
            return;
        const QVariant v = cells.grid.at(row, col);
        for (ss::row_t r = 1; r <= size; ++r)
            cells.set(row + r, col, v);
    }
    ss::range_size_t get_sheet_size() const override { return {XlsxMaxRows, XlsxMaxColumns}; }

private:
    const Strings &strings_;
    Formula formula_;
    ArrayFormula arrayFormula_;
    NoSheetProperties properties_;
    NoNames names_;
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
    // The sheet whose cells are kept: by position, or else by name.
    int wantedIndex = -1;
    QString wantedName;
    // By name, exactly or else ignoring case: the first sheet of that name
    // and, until one is met, the first whose name differs from it in case
    // only. Their failures are held back (the whole file is read, as a
    // look at its sheet names reads it).
    bool ignoringCase = false;
    std::vector<std::unique_ptr<SheetCells>> sheets;

    ss::iface::import_reference_resolver *get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &resolver_;
    }
    ss::iface::import_shared_strings *get_shared_strings() override { return &strings_; }
    ss::iface::import_styles *get_styles() override { return &styles_; }
    ss::iface::import_named_expression *get_named_expression() override { return &names_; }
    ss::iface::import_sheet *append_sheet(ss::sheet_t index, std::string_view name) override
    {
        if (index != ss::sheet_t(sheets.size()))
            return nullptr;
        sheets.push_back(std::make_unique<SheetCells>(fromView(name), strings_));
        SheetCells &s = *sheets.back();
        if (ignoringCase) {
            choose(s, int(index));
            return &s;
        }
        s.cells.keep = int(index) == wantedIndex || (!wantedName.isNull() && s.name == wantedName && !kept_);
        kept_ = kept_ || s.cells.keep;
        return &s;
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
    void choose(SheetCells &s, int index)
    {
        if (exact_ >= 0)
            return;
        if (s.name == wantedName) {
            exact_ = index;
            if (loose_ >= 0) {
                sheets[size_t(loose_)]->cells.drop();
                sheets[size_t(loose_)]->cells.failure.reset();
            }
            loose_ = -1;
        } else if (loose_ < 0 && s.name.compare(wantedName, Qt::CaseInsensitive) == 0) {
            loose_ = index;
        } else {
            return;
        }
        s.cells.keep = true;
        s.cells.holdFailure = true;
    }

    Strings strings_;
    A1Resolver resolver_;
    NoStyles styles_;
    NoNames names_;
    bool kept_ = false;
    int exact_ = -1;
    int loose_ = -1;
};

// The cells orcus would walk for repeated columns of an .ods sheet: it steps
// through every repeated empty cell, so a few bytes asking for two billion
// of them would keep it busy for minutes. A count beyond the widest sheet
// cannot come from a real program.
void checkOdsRepeats(QByteArrayView content)
{
    static const QByteArray attribute("number-columns-repeated=");
    constexpr qint64 Budget = qint64(1) << 28;
    qint64 total = 0;
    for (qsizetype at = content.indexOf(attribute); at >= 0; at = content.indexOf(attribute, at + 1)) {
        qsizetype i = at + attribute.size() + 1;  // past the quote
        qint64 n = 0;
        for (int digits = 0; i < content.size() && content[i] >= '0' && content[i] <= '9'; ++i, ++digits) {
            if (digits > 12)
                damaged();
            n = n * 10 + (content[i] - '0');
        }
        if (n > XlsxMaxColumns)
            damaged();
        total += n;
        if (total > Budget)
            throw ReadFailure(ReadFailure::TooBig);
    }
}

// ---------------------------------------------------------- inline strings
//
// orcus leaves the cells of inline strings (<c t="inlineStr"><is>…</is></c>)
// empty, and many programs write their texts that way (libxlsxwriter in its
// constant-memory mode among them). So the part of the sheet read from an
// .xlsx file is read once more for those cells. The part is found as orcus
// finds it: the package's relationships name the workbook, the workbook's
// <sheet> elements name the sheets and their relationship ids, the
// workbook's relationships the parts. Anything missing or malformed on that
// way makes the file damaged: the sheet is never read with its texts left out.

// Reads an XML part; the reader's error makes the file damaged.
template <typename F>
void walkXml(QByteArrayView xml, F &&onStart)
{
    QXmlStreamReader x(QByteArray::fromRawData(xml.data(), xml.size()));
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement)
            onStart(x);
    }
    if (x.hasError())
        damaged();
}

// The attribute of that local name in any namespace (relationship ids are
// r:id, with a prefix whose namespace differs between the transitional and
// the strict format).
QString namespacedAttribute(const QXmlStreamReader &x, QStringView name)
{
    for (const QXmlStreamAttribute &a : x.attributes())
        if (a.name() == name && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return {};
}

// A part's name from a relationship's target, relative to the part that has
// the relationships (or absolute in the package).
QString partName(const QString &fromPart, const QString &target)
{
    QString name = target.startsWith(QLatin1Char('/'))
                       ? target.mid(1)
                       : fromPart.left(fromPart.lastIndexOf(QLatin1Char('/')) + 1) + target;
    name = QDir::cleanPath(name);
    if (target.isEmpty() || name.isEmpty() || name.startsWith(QLatin1String("..")) || name.startsWith(QLatin1Char('/')))
        damaged();
    return name;
}

// A relationship as written; its target is resolved (partName) when used.
struct Relationship {
    QString id, type, target;
};

// The relationships of a part ("" for the package's own).
QVector<Relationship> relationships(const sheetread::ZipFile &zip, const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    const QString rels = part.left(slash + 1) + QLatin1String("_rels/") + part.mid(slash + 1) + QLatin1String(".rels");
    QVector<Relationship> out;
    const bool found = zip.withPart(rels, [&](QByteArrayView xml) {
        walkXml(xml, [&](QXmlStreamReader &x) {
            if (x.name() != QLatin1String("Relationship"))
                return;
            const QXmlStreamAttributes a = x.attributes();
            if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
                return;
            out.push_back({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                           a.value(QLatin1String("Target")).toString()});
        });
    });
    if (!found)
        damaged();
    return out;
}

// The part of the `nth` (0-based) sheet named `name` in the workbook.
QString sheetPart(const sheetread::ZipFile &zip, const QString &name, int nth)
{
    QString workbook;
    for (const Relationship &r : relationships(zip, QString()))
        if (r.type.endsWith(QLatin1String("/officeDocument"))) {
            workbook = partName(QString(), r.target);
            break;
        }
    if (workbook.isEmpty())
        damaged();
    QString id;
    int seen = 0;
    const bool found = zip.withPart(workbook, [&](QByteArrayView xml) {
        walkXml(xml, [&](QXmlStreamReader &x) {
            if (x.name() == QLatin1String("sheet") && id.isNull()
                && x.attributes().value(QLatin1String("name")) == name && seen++ == nth)
                id = namespacedAttribute(x, u"id");
        });
    });
    if (!found || id.isEmpty())
        damaged();
    for (const Relationship &r : relationships(zip, workbook))
        if (r.id == id) {
            // orcus looks for such a sheet's part beside the workbook's,
            // does not find it and leaves the sheet empty.
            if (r.target.startsWith(QLatin1Char('/')))
                damaged();
            return partName(workbook, r.target);
        }
    damaged();
}

// "B3" (or "$B$3", "b3", as orcus takes them) as 0-based row 2, column 1.
void cellAddress(QStringView ref, qint64 &row, qint64 &col)
{
    qsizetype i = 0;
    const auto dollar = [&] {
        if (i < ref.size() && ref[i] == QLatin1Char('$'))
            ++i;
    };
    dollar();
    const qsizetype first = i;
    qint64 c = 0;
    for (; i < ref.size() && i - first < 3; ++i) {
        const char16_t ch = ref[i].unicode();
        if (ch >= 'A' && ch <= 'Z')
            c = c * 26 + (ch - 'A' + 1);
        else if (ch >= 'a' && ch <= 'z')
            c = c * 26 + (ch - 'a' + 1);
        else
            break;
    }
    const qsizetype letters = i - first;
    dollar();
    const qsizetype digitsFrom = i;
    qint64 r = 0;
    for (; i < ref.size() && i - digitsFrom < 8 && ref[i] >= QLatin1Char('0') && ref[i] <= QLatin1Char('9'); ++i)
        r = r * 10 + (ref[i].unicode() - '0');
    if (letters == 0 || i == digitsFrom || i != ref.size() || r == 0)
        damaged();
    row = r - 1;
    col = c - 1;
}

// The text of an <is> element: its own <t>, or its runs' <t> joined; the
// phonetic runs (<rPh>) are a reading aid, not the text. Reads on to the end
// of the <c> element; a null string when the cell has no <is>.
QString inlineText(QXmlStreamReader &x)
{
    QString text;
    QVector<QString> open;  // the elements inside <c>
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (open.isEmpty())
                break;  // </c>
            open.removeLast();
        } else if (token == QXmlStreamReader::StartElement) {
            const QString name = x.name().toString();
            if (name == QLatin1String("is") && open.isEmpty() && text.isNull())
                text = QLatin1String("");
            const bool inText = (open.size() == 1 && open[0] == QLatin1String("is"))
                                || (open.size() == 2 && open[0] == QLatin1String("is") && open[1] == QLatin1String("r"));
            if (name == QLatin1String("t") && inText)
                text += x.readElementText();
            else
                open.push_back(name);
        }
    }
    return text;
}

// Sets the cells of the inline strings of a sheet's XML.
void fillInlineStrings(QByteArrayView xml, CellGrid &grid)
{
    if (xml.indexOf(QByteArrayView("inlineStr")) < 0)
        return;
    bool inData = false;
    qint64 row = -1;
    qint64 col = -1;
    QXmlStreamReader x(QByteArray::fromRawData(xml.data(), xml.size()));
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::EndElement && x.name() == QLatin1String("sheetData"))
            inData = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("sheetData")) {
            inData = true;
            continue;
        }
        if (!inData)
            continue;
        const QXmlStreamAttributes a = x.attributes();
        if (x.name() == QLatin1String("row")) {
            // Rows and cells without their address follow the one before.
            const QStringView r = a.value(QLatin1String("r"));
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                row = r.toLongLong(&ok) - 1;
                if (!ok || row < 0)
                    damaged();
            }
            col = -1;
        } else if (x.name() == QLatin1String("c")) {
            const QStringView r = a.value(QLatin1String("r"));
            const bool isInline = a.value(QLatin1String("t")) == QLatin1String("inlineStr");
            if (r.isEmpty())
                ++col;
            else
                cellAddress(r, row, col);
            if (isInline) {
                const QString text = inlineText(x);
                if (!text.isNull())
                    grid.set(row, col, text);
            }
        }
    }
    if (x.hasError())
        damaged();
}

enum class Kind { Xls, Xlsx, Ods };

// A file read and checked, ready for its reader. Of a workbook orcus reads,
// only the cells of the sheet asked for (by position, or else by name,
// exactly or also ignoring case) are kept; none when no sheet is asked for.
class Book {
public:
    explicit Book(const QString &path, int wantedIndex = -1, const QString &wantedName = {}, bool ignoringCase = false)
    {
        factory_.wantedIndex = wantedIndex;
        factory_.wantedName = wantedName;
        factory_.ignoringCase = ignoringCase;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            if (!QFileInfo::exists(path))
                throw ExcelError(QStringLiteral("找不到文件“%1”。请确认文件的位置和名称。").arg(shown(path)));
            throw ExcelError(QStringLiteral("无法打开文件“%1”：它可能正被其他程序使用，或者没有读取它的权限。"
                                            "请关闭使用它的程序后再试。")
                                 .arg(shown(path)));
        }
        if (f.size() > MaxFileSize)
            throw ReadFailure(ReadFailure::TooBig);
        bytes_ = f.readAll();
        if (bytes_.size() != f.size())
            damaged();
        if (bytes_.startsWith("\xD0\xCF\x11\xE0")) {
            kind_ = Kind::Xls;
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
        throw ReadFailure(ReadFailure::NotSpreadsheet);
    }

    QStringList names() const
    {
        if (xls_)
            return xls_->sheetNames();
        QStringList out;
        for (const auto &s : factory_.sheets)
            out << s->name;
        return out;
    }

    // The position of the sheet asked for by name with ignoringCase; -1 when none.
    int matched() const { return int(indexOfName(names(), factory_.wantedName)); }

    // index: a valid position.
    Sheet read(int index)
    {
        if (xls_)
            return xls_->read(index);
        SheetCells &sheet = *factory_.sheets[size_t(index)];
        if (kind_ == Kind::Xlsx) {
            int nth = 0;
            for (int i = 0; i < index; ++i)
                nth += factory_.sheets[size_t(i)]->name == sheet.name ? 1 : 0;
            if (!zip_->withPart(sheetPart(*zip_, sheet.name, nth),
                                [&](QByteArrayView xml) { fillInlineStrings(xml, sheet.cells.grid); }))
                damaged();
        }
        return std::move(sheet.cells.grid).finish();
    }

private:
    void open()
    {
        zip_ = std::make_unique<sheetread::ZipFile>(bytes_);
        const sheetread::ZipFile &zip = *zip_;
        // The kind goes by the parts, not the file's extension: an Excel
        // workbook keeps its parts under xl/ (a Word document under word/).
        bool excelParts = false;
        for (const auto &e : zip.entries())
            excelParts = excelParts || e.name.startsWith(QLatin1String("xl/"));
        if (zip.contains(QStringLiteral("content.xml")) && !excelParts)
            kind_ = Kind::Ods;
        else if (zip.contains(QStringLiteral("[Content_Types].xml")) && excelParts)
            kind_ = Kind::Xlsx;
        else
            throw ReadFailure(ReadFailure::NotSpreadsheet);
        zip.checkParts([this](const sheetread::ZipFile::Entry &e, QByteArrayView data) {
            if (kind_ == Kind::Ods && e.name == QLatin1String("content.xml"))
                checkOdsRepeats(data);
        });

        const std::string_view stream(bytes_.constData(), size_t(bytes_.size()));
        try {
            if (kind_ == Kind::Ods) {
                orcus::orcus_ods app(&factory_);
                app.read_stream(stream);
            } else {
                orcus::orcus_xlsx app(&factory_);
                app.read_stream(stream);
            }
        } catch (const std::bad_alloc &) {
            throw;
        } catch (...) {
            for (const auto &s : factory_.sheets)
                if (s->cells.failure && !s->cells.holdFailure)
                    throw *s->cells.failure;
            damaged();
        }
        for (const auto &s : factory_.sheets)
            if (s->cells.failure)
                throw *s->cells.failure;
        // A workbook has at least one sheet; none means orcus passed over a
        // part it could not find.
        if (factory_.sheets.empty())
            damaged();
    }

    QByteArray bytes_;
    Kind kind_ = Kind::Xls;
    std::unique_ptr<sheetread::XlsBook> xls_;
    std::unique_ptr<sheetread::ZipFile> zip_;  // an .xlsx or .ods file's
    Factory factory_;
};

ExcelError failureText(const QString &path, const ReadFailure &f)
{
    const QString p = shown(path);
    switch (f.kind) {
    case ReadFailure::Damaged:
        break;
    case ReadFailure::TooBig:
        if (f.rows > 0)
            return ExcelError(QStringLiteral("文件“%1”中的工作表“%2”数据区域太大（%3行、%4列），无法读取。"
                                             "请在EXCEL中删除不用的行和列，或者只把要用的数据复制到一个新文件中，保存后再试。")
                                  .arg(p, f.sheet, QString::number(f.rows), QString::number(f.columns)));
        return ExcelError(QStringLiteral("文件“%1”太大，无法读取。请只把要用的数据复制到一个新的EXCEL文件中，保存后再试。").arg(p));
    case ReadFailure::Encrypted:
        return ExcelError(QStringLiteral("文件“%1”设有打开密码，无法读取。请在EXCEL中取消它的密码，保存后再试。").arg(p));
    case ReadFailure::NotSpreadsheet:
        return ExcelError(QStringLiteral("文件“%1”不是EXCEL文件(*.xls、*.xlsx)或ODS文件，无法读取。").arg(p));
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
        Book book(path, index);
        if (index < 0 || index >= book.names().size())
            throw ExcelError(QStringLiteral("文件“%1”中没有第%2张工作表。").arg(shown(path), QString::number(index + 1)));
        return book.read(index);
    });
}

Sheet SheetReader::read(const QString &path, const QString &sheetName)
{
    return guarded(path, [&] {
        Book book(path, -1, sheetName.isNull() ? QString(QLatin1String("")) : sheetName);
        const int i = int(book.names().indexOf(sheetName));
        if (i < 0)
            throw ExcelError(QStringLiteral("文件“%1”中没有名为“%2”的工作表。").arg(shown(path), sheetName));
        return book.read(i);
    });
}

std::optional<Sheet> SheetReader::find(const QString &path, const QString &sheetName)
{
    return guarded(path, [&]() -> std::optional<Sheet> {
        Book book(path, -1, sheetName.isNull() ? QString(QLatin1String("")) : sheetName, true);
        const int i = book.matched();
        if (i < 0)
            return std::nullopt;
        return book.read(i);
    });
}

}  // namespace qv
