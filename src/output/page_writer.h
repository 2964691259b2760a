// Printed documents laid out by the program (grade notices, exam documents,
// grid prints): written on A4 portrait pages in millimetres from the top
// left corner of the printable area, the way a printer page is driven: a
// current position, a font, lines of text with tab stops, straight lines,
// new pages, page numbers.
//
// PageWriter keeps the position and lays the text out; what it draws goes
// to drawing operations. RecordingPageWriter keeps them (tests look at
// positions, fonts and texts); the program's QtPageWriter (ui/page_writer_qt.h)
// keeps them too and, at the end of the document, shows them in the print
// preview, from which the user prints or saves a PDF. The painting
// (output/page_render.h) needs QtGui only; the preview needs the widgets.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace qv {

struct PageOp {
    enum Kind { Text, Box, Line, NewPage, End, Image };
    Kind kind = Text;
    int page = 1;              // 1-based sheet of the whole document the operation is on
    int part = 1;              // 1-based part of the document (a notice, a course's mark sheet)
    int number = 1;            // the page number printed on that sheet: from 1 in each part
    double x = 0, y = 0;       // Text: start of the line, y its top; Box, Line: first corner / start
    double x2 = 0, y2 = 0;     // Box: opposite corner; Line: end
    QString text;              // Text: the printed text, tabs included; Box: its text
    QVector<double> pieceX;    // Text: x of each tab-separated piece
    QString font;
    double size = 12;          // points
    bool bold = false, italic = false;
    int align = 0;             // Box: Qt::Alignment of the text
    double width = 0.25;       // Line: pen width in mm
    QByteArray image;          // Image: the picture as PNG, drawn into the box (x, y)-(x2, y2)

    // The tab-separated pieces of a Text operation.
    QStringList pieces() const { return text.split(QLatin1Char('\t')); }
};

class PageWriter {
public:
    PageWriter();
    virtual ~PageWriter();

    // The printable area of an A4 portrait page (5 mm margins).
    static constexpr double PageWidth = 200.0;
    static constexpr double PageHeight = 287.0;
    // A rule runs from here to there.
    static constexpr double RuleLeft = 20.0;
    static constexpr double RuleRight = 185.0;

    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double mm) { x_ = mm; }
    void setY(double mm) { y_ = mm; }
    void moveTo(double x, double y) { x_ = x, y_ = y; }

    void setFontName(const QString &name) { font_ = name; }
    void setFontSize(double points) { size_ = points; }
    void setFont(const QString &name, double points) { font_ = name, size_ = points; }
    void setBold(bool on) { bold_ = on; }
    void setItalic(bool on) { italic_ = on; }
    QString fontName() const { return font_; }
    double fontSize() const { return size_; }
    bool bold() const { return bold_; }
    bool italic() const { return italic_; }

    // Height of one text line in the current font (one em).
    double lineHeight() const;
    // Width of a text in the current font: a Chinese (wide) character is one
    // em, any other half an em, as in 宋体 and 黑体.
    double textWidth(const QString &text) const;

    // Tab stops: every `tabWidth` millimetres from the x where the printed
    // line starts (15 mm unless set), or at the given x positions, after
    // which the regular steps go on from the last one.
    void setTabWidth(double mm) { tabWidth_ = mm; }
    double tabWidth() const { return tabWidth_; }
    void setTabStops(const QVector<double> &stops) { tabStops_ = stops; }
    QVector<double> tabStops() const { return tabStops_; }

    // Tab stops fitted to lines whose pieces stand in columns, each line
    // starting at `left` and given as its pieces by column. A piece followed
    // by pieces that are a single tab runs on over those columns (a header
    // over two columns of values: {"班级名次", "\t", "年级名次"} over the
    // class rank, an empty column and the grade rank), and the columns it
    // runs over stay narrower than it, so that the one tab printed after it
    // reaches the column after them. Every column is at least
    // `minColumn` wide when all of them then fit before `right`, else as
    // wide as its widest piece and a small gap. Widths are those of
    // textWidth() at `points`. Returns the x of the stops of columns 1 on.
    static QVector<double> fitTabStops(double left, const QVector<QStringList> &lines, double points,
                                       double right = RuleRight, double minColumn = 15.0);
    // The width fitTabStops() gives a text at `points`: wider than
    // textWidth() for digits and Latin letters, as the print fonts draw them.
    static double fitWidth(const QString &text, double points);

    // Prints a line: the text at the current position, each tab moving on
    // to the next tab stop; then the position goes to the start of the next
    // line (x = 0, y one line lower).
    void print(const QString &text = {});
    // A straight line; the position ends at its end.
    void line(double x1, double y1, double x2, double y2);
    // A rule under the current line: from x = 20 to x = 185 at y + 1; the
    // position ends at (185, y + 1).
    void rule();
    // Adds `mm` to y.
    void stepDown(double mm = 1.0) { y_ += mm; }
    // A text inside a box (clipped to it), aligned by Qt::Alignment flags;
    // the position does not move.
    void box(const QRectF &mm, const QString &text, int alignment);
    // A picture (PNG bytes: charts) drawn into a box, keeping its
    // proportions; the position goes to the left edge below the box.
    void image(const QRectF &mm, const QByteArray &png);
    // Pen width of the following lines, in mm.
    void setLineWidth(double mm) { lineWidth_ = mm; }

    // Starts a new page at its top left corner.
    void newPage();
    // Starts a new part of the document (the notice of the next student, the
    // mark sheet of the next course) on a new page whose number is 1; at the
    // very start of the document it only begins part 1.
    void newPart();
    int part() const { return part_; }
    // Ends the document.
    virtual void endDoc();
    // The current sheet of the whole document, from 1.
    int page() const { return page_; }
    // The page number printed on it: from 1 in each part.
    int pageNumber() const { return number_; }
    // The page number as printed: the number after one blank.
    QString pageText() const { return QStringLiteral(" ") + QString::number(number_); }

    // The date printed as 打印时间 (today unless set), and its printed form:
    // the short Chinese date, "2026/12/13".
    void setPrintDate(const QDate &date) { printDate_ = date; }
    QDate printDate() const { return printDate_.isValid() ? printDate_ : QDate::currentDate(); }
    QString printDateText() const;

protected:
    virtual void draw(const PageOp &op) = 0;

private:
    PageOp op(PageOp::Kind kind) const;
    double x_ = 0, y_ = 0;
    QString font_ = QStringLiteral("宋体");
    double size_ = 12;
    bool bold_ = false, italic_ = false;
    double tabWidth_ = 15.0;
    QVector<double> tabStops_;
    double lineWidth_ = 0.25;
    int page_ = 1;
    int part_ = 1;
    int number_ = 1;
    bool drawn_ = false;  // anything drawn since the document began
    QDate printDate_;
};

class RecordingPageWriter : public PageWriter {
public:
    QVector<PageOp> ops;
    bool ended = false;

    void endDoc() override;
    int pageCount() const { return page(); }
    int partCount() const { return part(); }
    // The sheets of one part, in order.
    QVector<int> partPages(int part) const;
    // The operations of one page.
    QVector<PageOp> pageOps(int page) const;
    // The texts printed (Text and Box), on one page or (0) on all pages.
    QStringList texts(int page = 0) const;
    // The first Text or Box operation whose text starts with `start`, or nullptr.
    const PageOp *find(const QString &start) const;

protected:
    void draw(const PageOp &op) override { ops.push_back(op); }
};

}  // namespace qv
