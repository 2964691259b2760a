/*
 * Lays out printed documents in millimetres and records what is drawn. PageWriter builds each
 * PageOp from its current state through op(), adds the coordinates, and passes it to the virtual
 * draw(). print(), line() and image() then move the current position. newPart() only advances once
 * something has been drawn, so the first part stays on page 1. RecordingPageWriter keeps every
 * operation in order, and its queries scan that list by page, part or text.
 */
#include "output/page_writer.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {
// 72 points make an inch of 25.4 mm, so a 12-point em is 12 × 25.4 / 72 ≈ 4.23 mm.
constexpr double MmPerPoint = 25.4 / 72.0;
// A tab never lands closer than this behind the text before it.
constexpr double TabGap = 0.5;

bool isWide(QChar c)
{
    const ushort u = c.unicode();
    // Each UTF-16 unit from U+1100 up counts as wide, except the half-width forms. Both surrogate
    // halves also fall in that range, so a character outside the BMP counts as two ems.
    return u >= 0x1100 && !(u >= 0xFF61 && u <= 0xFFDC);  // half-width forms stay narrow
}
// Width of a text in ems: a Chinese (wide) character is one em, any other
// half an em.
double emWidth(const QString &text)
{
    double ems = 0;
    for (QChar c : text)
        ems += isWide(c) ? 1.0 : 0.5;
    return ems;
}
}  // namespace

PageWriter::PageWriter() = default;
PageWriter::~PageWriter() = default;

double PageWriter::lineHeight() const { return size_ * MmPerPoint; }

// For example, "学号12" at 12 points is 1 + 1 + 0.5 + 0.5 = 3 ems, about 12.7 mm.
double PageWriter::textWidth(const QString &text) const { return emWidth(text) * size_ * MmPerPoint; }

double PageWriter::fitWidth(const QString &text, double points)
{
    // The print fonts draw their digits and Latin letters proportionally,
    // about 0.6 em: an 8-digit 学号 counted at half an em would run into the
    // name after it.
    double ems = 0;
    for (QChar c : text)
        ems += isWide(c) ? 1.0 : 0.6;
    // Eight digits at 12 points come to 4.8 ems, about 20.3 mm, where textWidth() gives about 16.9
    // mm.
    return ems * points * MmPerPoint;
}

// Copies only the state that every operation shares; each caller then sets its own coordinates,
// text or picture.
PageOp PageWriter::op(PageOp::Kind kind) const
{
    PageOp o;
    o.kind = kind;
    o.page = page_;
    o.part = part_;
    o.number = number_;
    o.font = font_;
    o.size = size_;
    o.bold = bold_;
    o.italic = italic_;
    o.width = lineWidth_;
    return o;
}

void PageWriter::print(const QString &text)
{
    drawn_ = true;
    PageOp o = op(PageOp::Text);
    o.x = x_;
    o.y = y_;
    o.text = text;
    // The operation keeps the tabs in its text and gets one pieceX entry per piece, so the painter
    // places each piece without redoing the tab logic.
    const QStringList pieces = text.split(QLatin1Char('\t'));
    double at = x_;
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            // The next stop past the text printed so far.
            const double past = at + TabGap;
            double next = -1;
            for (double s : tabStops_)
                if (s > past) {
                    next = s;
                    break;
                }
            // With no set stop beyond the text, regular steps count from the line's start or from
            // the last set stop. With no stops, x = 0 and 15 mm steps: text ending at 10 gives
            // 10.5, so floor(10.5/15) + 1 = 1 step, landing at 15. Text ending at 14.7 gives 15.2,
            // so 2 steps, landing at 30.
            if (next < 0) {
                const double from = tabStops_.isEmpty() ? x_ : std::max(x_, tabStops_.back());
                const double steps = std::floor((past - from) / tabWidth_) + 1;
                next = from + std::max(1.0, steps) * tabWidth_;
            }
            at = next;
        }
        o.pieceX << at;
        at += textWidth(pieces[i]);
    }
    draw(o);
    // The next line starts at x = 0, not at the x this line started from.
    x_ = 0;
    y_ += lineHeight();
}

void PageWriter::line(double x1, double y1, double x2, double y2)
{
    drawn_ = true;
    PageOp o = op(PageOp::Line);
    o.x = x1;
    o.y = y1;
    o.x2 = x2;
    o.y2 = y2;
    draw(o);
    // A later print() starts at the line's end unless the caller moves first.
    x_ = x2;
    y_ = y2;
}

void PageWriter::rule() { line(RuleLeft, y_ + 1, RuleRight, y_ + 1); }

void PageWriter::box(const QRectF &mm, const QString &text, int alignment)
{
    drawn_ = true;
    PageOp o = op(PageOp::Box);
    o.x = mm.left();
    o.y = mm.top();
    o.x2 = mm.right();
    o.y2 = mm.bottom();
    o.text = text;
    o.align = alignment;
    draw(o);
}

void PageWriter::image(const QRectF &mm, const QByteArray &png)
{
    drawn_ = true;
    PageOp o = op(PageOp::Image);
    o.x = mm.left();
    o.y = mm.top();
    o.x2 = mm.right();
    o.y2 = mm.bottom();
    o.image = png;
    draw(o);
    x_ = 0;
    y_ = mm.bottom();
}

void PageWriter::newPage()
{
    // Sets drawn_ as well, so a newPart() after an empty page still opens a new part.
    ++page_;
    ++number_;
    x_ = 0;
    y_ = 0;
    drawn_ = true;
    draw(op(PageOp::NewPage));
}

void PageWriter::newPart()
{
    // Nothing drawn yet: the document stays on part 1, page 1, and records no NewPage.
    if (!drawn_)
        return;
    ++part_;
    ++page_;
    number_ = 1;
    x_ = 0;
    y_ = 0;
    draw(op(PageOp::NewPage));
}

QString PageWriter::printDateText() const
{
    // "M" and "d" print without leading zeros.
    return QLocale(QLocale::Chinese, QLocale::China).toString(printDate(), QStringLiteral("yyyy/M/d"));
}

QVector<double> PageWriter::fitTabStops(double left, const QVector<QStringList> &lines, double points, double right,
                                        double minColumn)
{
    // Fewer than two columns in every line means no stops are needed.
    int columns = 0;
    for (const QStringList &l : lines)
        columns = std::max(columns, int(l.size()));
    if (columns < 2)
        return {};
    constexpr double Gap = 2.0;
    // The widest piece standing in a column on its own, and the pieces that
    // run on over empty columns after them.
    std::vector<double> widest(size_t(columns), 0.0);
    struct Span {
        int first, last;
        double width;
    };
    std::vector<Span> spans;
    const QString runOn(QLatin1Char('\t'));
    for (const QStringList &l : lines)
        for (int i = 0; i < l.size(); ++i) {
            if (l[i].isEmpty() || l[i] == runOn)
                continue;
            const double w = fitWidth(l[i], points);
            int last = i;
            // {"班级名次", "\t", "年级名次"} gives a span from column 0 to column 1 carrying the header's
            // width.
            while (last + 1 < l.size() && l[last + 1] == runOn)
                ++last;
            if (last == i)
                widest[size_t(i)] = std::max(widest[size_t(i)], w);
            else
                spans.push_back({i, last, w});
        }
    auto fit = [&](double least) {
        std::vector<double> width(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i)
            width[size_t(i)] = std::max(least, widest[size_t(i)] + Gap);
        for (const Span &s : spans) {
            double have = 0;
            for (int i = s.first; i < s.last; ++i)
                have += width[size_t(i)];
            // One tab after the piece must pass the stops it runs over.
            if (have >= s.width + TabGap) {
                const size_t k = size_t(s.last - 1);
                const double narrowed = std::max(widest[k] + Gap, width[k] - (have - s.width));
                have -= width[k] - narrowed;
                width[k] = narrowed;
            }
            // Otherwise the last column it runs over widens until the whole span holds the piece
            // and a Gap.
            const double need = s.width + Gap - have;
            if (need > width[size_t(s.last)])
                width[size_t(s.last)] = need;
        }
        return width;
    };
    std::vector<double> width = fit(minColumn);
    double total = 0;
    for (double v : width)
        total += v;
    // If the minimum widths overrun `right`, the columns are refitted to their contents alone.
    if (left + total > right)
        width = fit(0.0);
    QVector<double> stops;
    double at = left;
    // Column 0 starts at `left` itself, so n columns yield n − 1 stops.
    for (int i = 0; i + 1 < columns; ++i) {
        at += width[size_t(i)];
        stops << at;
    }
    return stops;
}

void PageWriter::endDoc() { draw(op(PageOp::End)); }

void RecordingPageWriter::endDoc()
{
    // Repeated calls record only one End operation.
    if (ended)
        return;
    PageWriter::endDoc();
    ended = true;
}

QVector<PageOp> RecordingPageWriter::pageOps(int page) const
{
    QVector<PageOp> out;
    for (const PageOp &o : ops)
        if (o.page == page && o.kind != PageOp::NewPage)
            out << o;
    return out;
}

QVector<int> RecordingPageWriter::partPages(int part) const
{
    QVector<int> out;
    for (const PageOp &o : ops)
        if (o.part == part && (out.isEmpty() || out.back() != o.page))
            out << o.page;
    return out;
}

QStringList RecordingPageWriter::texts(int page) const
{
    QStringList out;
    for (const PageOp &o : ops)
        if ((o.kind == PageOp::Text || o.kind == PageOp::Box) && (page == 0 || o.page == page))
            out << o.text;
    return out;
}

const PageOp *RecordingPageWriter::find(const QString &start) const
{
    for (const PageOp &o : ops)
        if ((o.kind == PageOp::Text || o.kind == PageOp::Box) && o.text.startsWith(start))
            return &o;
    return nullptr;
}

}  // namespace qv
