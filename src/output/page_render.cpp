// Painting recorded documents on printers and PDF files.
#include "output/page_render.h"

#include "output/page_writer.h"
#include "state/staging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace qv {

namespace {
constexpr double MmPerPoint = 25.4 / 72.0;
// Where the baseline of a line of text sits below its top, in ems.
constexpr double Ascent = 0.86;

// The face a document font is drawn with: the named font where it is
// installed (宋体 and 黑体 on Windows), else the Noto CJK face of its kind.
QFont documentFont(const PageOp &op)
{
    QFont f(op.font);
    const QString noto = op.font == QStringLiteral("黑体") ? QStringLiteral("Noto Sans CJK SC")
                                                          : QStringLiteral("Noto Serif CJK SC");
    f.setFamilies({op.font, noto});
    f.setPointSizeF(op.size);
    f.setBold(op.bold);
    f.setItalic(op.italic);
    return f;
}

void paintOp(QPainter &p, const PageOp &op, double dpmm)
{
    switch (op.kind) {
    case PageOp::Text:
    case PageOp::Box: {
        p.setFont(documentFont(op));
        p.setPen(Qt::black);
        if (op.kind == PageOp::Text) {
            const double baseline = (op.y + Ascent * op.size * MmPerPoint) * dpmm;
            const QStringList pieces = op.pieces();
            for (int i = 0; i < pieces.size() && i < op.pieceX.size(); ++i)
                if (!pieces[i].isEmpty())
                    p.drawText(QPointF(op.pieceX[i] * dpmm, baseline), pieces[i]);
        } else {
            const QRectF r(QPointF(op.x * dpmm, op.y * dpmm), QPointF(op.x2 * dpmm, op.y2 * dpmm));
            p.save();
            p.setClipRect(r);
            p.drawText(r, op.align | Qt::TextSingleLine, op.text);
            p.restore();
        }
        break;
    }
    case PageOp::Line: {
        QPen pen(Qt::black);
        pen.setWidthF(std::max(1.0, op.width * dpmm));
        p.setPen(pen);
        p.drawLine(QPointF(op.x * dpmm, op.y * dpmm), QPointF(op.x2 * dpmm, op.y2 * dpmm));
        break;
    }
    case PageOp::Image: {
        QImage img;
        if (!img.loadFromData(op.image, "PNG") || img.isNull())
            break;
        const QRectF box(QPointF(op.x * dpmm, op.y * dpmm), QPointF(op.x2 * dpmm, op.y2 * dpmm));
        const QSizeF fitted = QSizeF(img.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.topLeft() + QPointF((box.width() - fitted.width()) / 2, 0), fitted);
        p.drawImage(target, img);
        break;
    }
    case PageOp::NewPage:
    case PageOp::End:
        break;
    }
}

// Text maps of saved PDFs.
//
// Qt's PDF writer gives every glyph of an embedded font, for copying and
// searching, the lowest code point that the font maps to that glyph. The
// Noto CJK faces map the Kangxi radicals and the radical supplement to the
// glyphs of the ideographs themselves (⽣ U+2F63 and 生 U+751F share one
// glyph, so do ⻩ U+2EE9 and 黄 U+9EC4), and Qt draws a tab with the glyph of
// the blank, so the text copied out of a saved document read 学⽣ and ⻩敏.
// After writing, each code point of a text map that the document never
// printed but whose glyph a printed character uses is replaced by that
// character.

// For every glyph of a font, the lowest code point of the Basic
// Multilingual Plane that the font draws with it.
QHash<quint32, char16_t> lowestCodePoints(const QRawFont &font)
{
    QString all;
    all.reserve(0x10000);
    for (char32_t u = 1; u < 0x10000; ++u)
        if (u < 0xD800 || u > 0xDFFF)
            all.append(QChar(char16_t(u)));
    const QList<quint32> glyphs = font.glyphIndexesForString(all);
    QHash<quint32, char16_t> lowest;
    for (qsizetype i = 0; i < glyphs.size() && i < all.size(); ++i)
        if (glyphs[i] != 0 && !lowest.contains(glyphs[i]))
            lowest.insert(glyphs[i], all[i].unicode());
    return lowest;
}

// Code points the PDF writer puts in the text maps instead of printed
// characters: the one it writes, and the character printed with that glyph.
QHash<char16_t, char16_t> textMapRepairs(const RecordingPageWriter &doc)
{
    // The characters printed, by the font they are printed with.
    std::map<QString, QSet<char16_t>> printed;
    std::map<QString, QFont> fonts;
    QSet<char16_t> all;
    for (const PageOp &op : doc.ops) {
        if (op.kind != PageOp::Text && op.kind != PageOp::Box)
            continue;
        PageOp face = op;
        face.size = 12;
        const QFont f = documentFont(face);
        const QString key = f.key();
        fonts.emplace(key, f);
        for (QChar c : op.text)
            if (!c.isSurrogate() && c != QLatin1Char('\t') && c != QLatin1Char('\n')) {
                printed[key].insert(c.unicode());
                all.insert(c.unicode());
            }
    }
    QHash<char16_t, char16_t> repairs;
    QHash<QString, QHash<quint32, char16_t>> lowestByFace;
    for (const auto &[key, chars] : printed) {
        for (char16_t c : chars) {
            QTextLayout layout(QString(QChar(c)), fonts.at(key));
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun &run : layout.glyphRuns()) {
                const QRawFont raw = run.rawFont();
                const QString face = raw.familyName() + QLatin1Char('/') + raw.styleName();
                auto it = lowestByFace.find(face);
                if (it == lowestByFace.end())
                    it = lowestByFace.insert(face, lowestCodePoints(raw));
                for (quint32 g : run.glyphIndexes()) {
                    const char16_t written = it->value(g, c);
                    if (written != c && !all.contains(written) && !repairs.contains(written))
                        repairs.insert(written, c);
                }
            }
        }
    }
    return repairs;
}

QByteArray hex4(char16_t u) { return QByteArray::number(u, 16).toUpper().rightJustified(4, '0'); }

// The text map with the code points replaced. A range that maps glyphs to
// consecutive code points becomes a list where one of them is replaced.
QByteArray repairedTextMap(const QByteArray &cmap, const QHash<char16_t, char16_t> &repairs)
{
    auto fix = [&](const QByteArray &hex) -> QByteArray {
        bool ok = false;
        const uint u = hex.toUInt(&ok, 16);
        if (!ok || hex.size() != 4 || !repairs.contains(char16_t(u)))
            return hex;
        return hex4(repairs.value(char16_t(u)));
    };
    static const QRegularExpression section(QStringLiteral("begin(bfrange|bfchar)(.*?)end\\1"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)"));
    static const QRegularExpression single(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression code(QStringLiteral("<([0-9A-Fa-f]+)>"));
    const QString text = QString::fromLatin1(cmap);
    QString out;
    qsizetype done = 0;
    auto it = section.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const bool ranges = m.captured(1) == QStringLiteral("bfrange");
        const QString body = m.captured(2);
        QString fixed;
        qsizetype at = 0;
        auto entries = (ranges ? range : single).globalMatch(body);
        while (entries.hasNext()) {
            const QRegularExpressionMatch e = entries.next();
            fixed += body.mid(at, e.capturedStart() - at);
            at = e.capturedEnd();
            if (!ranges) {
                fixed += QStringLiteral("<%1> <%2>").arg(e.captured(1), QString::fromLatin1(fix(e.captured(2).toLatin1())));
                continue;
            }
            const QString target = e.captured(3);
            QStringList codes;
            if (target.startsWith(QLatin1Char('['))) {
                auto c = code.globalMatch(target);
                while (c.hasNext())
                    codes << QStringLiteral("<%1>").arg(QString::fromLatin1(fix(c.next().captured(1).toLatin1())));
            } else {
                const uint first = e.captured(1).toUInt(nullptr, 16), last = e.captured(2).toUInt(nullptr, 16);
                const uint start = target.mid(1, target.size() - 2).toUInt(nullptr, 16);
                bool touched = false;
                for (uint g = first; g <= last && g - first < 0x10000; ++g) {
                    const QByteArray h = hex4(char16_t(start + g - first));
                    const QByteArray f = fix(h);
                    touched = touched || f != h;
                    codes << QStringLiteral("<%1>").arg(QString::fromLatin1(f));
                }
                if (!touched || target.size() != 6) {
                    fixed += e.captured(0);
                    continue;
                }
            }
            fixed += QStringLiteral("<%1> <%2> [%3]").arg(e.captured(1), e.captured(2), codes.join(QLatin1Char(' ')));
        }
        fixed += body.mid(at);
        out += text.mid(done, m.capturedStart(2) - done) + fixed;
        done = m.capturedEnd(2);
    }
    out += text.mid(done);
    return out.toLatin1();
}

// Puts the repaired text maps into a PDF as Qt writes it (uncompressed text
// maps, a classic cross-reference table) and moves the cross-references
// along. False when the file is not laid out like that; it is left as it was.
bool repairTextMaps(QByteArray &pdf, const QHash<char16_t, char16_t> &repairs)
{
    if (repairs.isEmpty())
        return true;
    struct Edit {
        qsizetype at, length;
        QByteArray bytes;
    };
    QVector<Edit> edits;
    static const QRegularExpression ref(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    QSet<QString> seen;
    auto refs = ref.globalMatch(QString::fromLatin1(pdf));
    while (refs.hasNext()) {
        const QString number = refs.next().captured(1);
        if (seen.contains(number))
            continue;
        seen.insert(number);
        const QByteArray head = "\n" + number.toLatin1() + " 0 obj";
        const qsizetype obj = pdf.indexOf(head);
        const qsizetype open = obj < 0 ? -1 : pdf.indexOf("<<", obj);
        const qsizetype close = open < 0 ? -1 : pdf.indexOf(">>", open);
        const qsizetype stream = close < 0 ? -1 : pdf.indexOf("stream", close);
        if (stream < 0)
            return false;
        const QByteArray dict = pdf.mid(open, close + 2 - open);
        static const QRegularExpression lengthRe(QStringLiteral("/Length (\\d+)\\b(?!\\s+\\d+\\s+R)"));
        const QRegularExpressionMatch lm = lengthRe.match(QString::fromLatin1(dict));
        if (dict.contains("/Filter") || !lm.hasMatch())
            return false;
        qsizetype data = stream + 6;
        if (pdf.mid(data, 2) == "\r\n")
            data += 2;
        else if (pdf.mid(data, 1) == "\n")
            data += 1;
        const qsizetype length = lm.captured(1).toLongLong();
        if (data + length > pdf.size())
            return false;
        const QByteArray fixed = repairedTextMap(pdf.mid(data, length), repairs);
        if (fixed == pdf.mid(data, length))
            continue;
        const QByteArray newDict = dict.left(lm.capturedStart(1)) + QByteArray::number(fixed.size()) +
                                   dict.mid(lm.capturedEnd(1));
        edits.push_back({open, dict.size(), newDict});
        edits.push_back({data, length, fixed});
    }
    if (edits.isEmpty())
        return true;
    // The cross-reference table and where it starts.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return false;
    bool ok = false;
    const qsizetype xref = pdf.mid(startxref + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || pdf.mid(xref, 4) != "xref")
        return false;
    for (const Edit &e : edits)
        if (e.at + e.length > xref)
            return false;
    auto moved = [&](qsizetype offset) {
        qsizetype shift = 0;
        for (const Edit &e : edits)
            if (e.at < offset)
                shift += e.bytes.size() - e.length;
        return offset + shift;
    };
    // Rows of the table: "oooooooooo ggggg n" each 20 bytes.
    QByteArray table = pdf.mid(xref, startxref - xref);
    static const QRegularExpression row(QStringLiteral("(\\d{10}) (\\d{5}) n"));
    QString rows = QString::fromLatin1(table);
    auto rit = row.globalMatch(rows);
    QString newRows;
    qsizetype at = 0;
    while (rit.hasNext()) {
        const QRegularExpressionMatch r = rit.next();
        newRows += rows.mid(at, r.capturedStart(1) - at) +
                   QStringLiteral("%1").arg(moved(r.captured(1).toLongLong()), 10, 10, QLatin1Char('0'));
        at = r.capturedEnd(1);
    }
    newRows += rows.mid(at);
    const QByteArray tail = "startxref\n" + QByteArray::number(moved(xref)) + "\n%%EOF\n";
    QByteArray out = pdf.left(xref);
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.at > b.at; });
    for (const Edit &e : edits)
        out.replace(e.at, e.length, e.bytes);
    pdf = out + newRows.toLatin1() + tail;
    return true;
}
}  // namespace

void setupA4(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                                     QPageLayout::Millimeter));
}

bool renderDocument(const RecordingPageWriter &doc, QPagedPaintDevice &device)
{
    QPainter p;
    if (!p.begin(&device))
        return false;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Device pixels per millimetre: the painter's origin is the top left
    // corner of the printable area.
    const double dpmm = device.logicalDpiX() / 25.4;
    int page = 1;
    for (const PageOp &op : doc.ops) {
        if (op.kind == PageOp::NewPage) {
            device.newPage();
            page = op.page;
            continue;
        }
        if (op.page == page)
            paintOp(p, op, dpmm);
    }
    return p.end();
}

QImage renderPage(const RecordingPageWriter &doc, int page, double dotsPerMm)
{
    // The sheet, with the printable area 5 mm in from its edges as setupA4()
    // sets the printers.
    constexpr double Margin = 5.0;
    const QSize size(int(std::ceil(210.0 * dotsPerMm)), int(std::ceil(297.0 * dotsPerMm)));
    QImage img(size, QImage::Format_RGB32);
    // Point sizes on the picture are those of a page at this resolution.
    img.setDotsPerMeterX(int(std::lround(dotsPerMm * 1000)));
    img.setDotsPerMeterY(int(std::lround(dotsPerMm * 1000)));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.translate(Margin * dotsPerMm, Margin * dotsPerMm);
    for (const PageOp &op : doc.ops)
        if (op.page == page && op.kind != PageOp::NewPage)
            paintOp(p, op, dotsPerMm);
    p.end();
    return img;
}

bool renderToPdf(const RecordingPageWriter &doc, const QString &path)
{
    // Written to a staging file beside the target first (state/staging.h),
    // its text maps repaired, then renamed into place: a file that was there
    // stays whole when the writing fails, and a killed writing leaves only
    // what the next writing of that name removes. A symbolic link keeps
    // pointing at its file, which is the one replaced, with its permissions.
    const QFileInfo info(path);
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    removeLeftovers(target);
    const std::unique_ptr<StagingFile> draft = StagingFile::create(target, info.exists() ? target : QString());
    if (!draft)
        return false;
    {
        QPdfWriter writer(draft->path());
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Qorvane"));
        setupA4(writer);
        if (!renderDocument(doc, writer))
            return false;
    }
    QFile in(draft->path());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray pdf = in.readAll();
    in.close();
    if (!pdf.startsWith("%PDF"))
        return false;
    repairTextMaps(pdf, textMapRepairs(doc));
    QFile out(draft->path());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(pdf) != pdf.size() || !out.flush())
        return false;
    out.close();
    return out.error() == QFileDevice::NoError && draft->moveTo(target, true);
}

}  // namespace qv
