#include "output/page_writer.h"

#include <cmath>

namespace qv {

namespace {
constexpr double MmPerPoint = 25.4 / 72.0;
// A tab never lands closer than this behind the text before it.
constexpr double TabGap = 0.5;

bool isWide(QChar c)
{
    const ushort u = c.unicode();
    return u >= 0x1100 && !(u >= 0xFF61 && u <= 0xFFDC);  // half-width forms stay narrow
}
}  // namespace

PageWriter::PageWriter() = default;
PageWriter::~PageWriter() = default;

double PageWriter::lineHeight() const { return size_ * MmPerPoint; }

double PageWriter::textWidth(const QString &text) const
{
    double ems = 0;
    for (QChar c : text)
        ems += isWide(c) ? 1.0 : 0.5;
    return ems * size_ * MmPerPoint;
}

PageOp PageWriter::op(PageOp::Kind kind) const
{
    PageOp o;
    o.kind = kind;
    o.page = page_;
    o.font = font_;
    o.size = size_;
    o.bold = bold_;
    o.italic = italic_;
    o.width = lineWidth_;
    return o;
}

void PageWriter::print(const QString &text)
{
    PageOp o = op(PageOp::Text);
    o.x = x_;
    o.y = y_;
    o.text = text;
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
    x_ = 0;
    y_ += lineHeight();
}

void PageWriter::line(double x1, double y1, double x2, double y2)
{
    PageOp o = op(PageOp::Line);
    o.x = x1;
    o.y = y1;
    o.x2 = x2;
    o.y2 = y2;
    draw(o);
    x_ = x2;
    y_ = y2;
}

void PageWriter::rule() { line(RuleLeft, y_ + 1, RuleRight, y_ + 1); }

void PageWriter::box(const QRectF &mm, const QString &text, int alignment)
{
    PageOp o = op(PageOp::Box);
    o.x = mm.left();
    o.y = mm.top();
    o.x2 = mm.right();
    o.y2 = mm.bottom();
    o.text = text;
    o.align = alignment;
    draw(o);
}

void PageWriter::newPage()
{
    ++page_;
    x_ = 0;
    y_ = 0;
    draw(op(PageOp::NewPage));
}

void PageWriter::endDoc() { draw(op(PageOp::End)); }

void RecordingPageWriter::endDoc()
{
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
