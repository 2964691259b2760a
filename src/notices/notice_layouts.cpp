// The two notice layouts on the page writer: concise notices, several to an
// A4 sheet with cut lines between them, and detailed notices, one sheet per
// student with room for the teacher's comment and the parents' feedback.
#include "notices/notices.h"

#include "output/page_writer.h"

#include <QRegularExpression>

#include <algorithm>

namespace qv::notices {

namespace {

const QString Hei = QStringLiteral("黑体");
const QString Song = QStringLiteral("宋体");
const QString Tab = QStringLiteral("\t");

// The lines every notice of a document shares, and the tab stops fitted to
// the whole class so that all notices line up.
struct Layout {
    bool ranks = true;
    bool positionLine = false;   // real and position scores
    bool positionOnly = false;
    QString firstHeader, secondHeader;
    QVector<double> identityStops, scoreStops;
    double scoreSize = 12;  // points of the second header and the score lines
};

QStringList identityPieces(const NoticeStudent &s, bool ranks)
{
    QStringList p{s.number, s.name, s.klass};
    if (ranks)
        p << s.classRank << QString() << s.gradeRank;  // two tabs before the grade rank
    return p;
}

// A list of values, one per course, padded so every course has its column.
QStringList perCourse(const QStringList &values, int courses)
{
    QStringList out = values.mid(0, courses);
    while (out.size() < courses)
        out << QString();
    return out;
}

QStringList scorePieces(const NoticeStudent &s, int courses, bool positionOnly)
{
    QStringList p{positionOnly ? QStringLiteral("位置分") : QString()};
    p << perCourse(s.scores, courses) << s.total;
    return p;
}

QStringList positionPieces(const NoticeStudent &s, int courses)
{
    QStringList p{QStringLiteral("位置分")};
    p << perCourse(s.positionScores, courses) << s.positionTotal;
    return p;
}

Layout layoutOf(const NoticeClass &data, bool ranks)
{
    Layout l;
    l.ranks = ranks;
    l.positionLine = data.content == Content::RealAndPosition;
    l.positionOnly = data.content == Content::Position;
    const int n = int(data.courses.size());

    QStringList first{QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级")};
    QVector<QStringList> identity{first};  // the header and every identity line, as fitted
    if (ranks) {
        identity.first() << QStringLiteral("班级名次") << Tab << QStringLiteral("年级名次");
        first << QStringLiteral("班级名次") << QStringLiteral("年级名次");
    }
    l.firstHeader = first.join(Tab);

    QStringList second{QString()};
    second << data.courses << QStringLiteral("总分");
    l.secondHeader = second.join(Tab);
    QVector<QStringList> scores{second};

    for (const NoticeStudent &s : data.students) {
        identity << identityPieces(s, ranks);
        scores << scorePieces(s, n, l.positionOnly);
        if (l.positionLine)
            scores << positionPieces(s, n);
    }
    l.identityStops = PageWriter::fitTabStops(PageWriter::RuleLeft, identity, 12);
    // Nine courses with long names do not fit at 12 points however the
    // columns are fitted: their lines are printed smaller, never past the
    // printable width.
    for (double size : {12.0, 10.5, 9.0, 7.5}) {
        l.scoreSize = size;
        l.scoreStops = PageWriter::fitTabStops(PageWriter::RuleLeft, scores, size);
        double last = 0;
        for (const QStringList &line : scores)
            last = std::max(last, PageWriter::fitWidth(line.back(), size));
        const double from = l.scoreStops.isEmpty() ? PageWriter::RuleLeft : l.scoreStops.back();
        if (from + last <= PageWriter::PageWidth)
            break;
    }
    return l;
}

// The first header and the identity line, from x = 20 at the current y.
void printIdentity(PageWriter &w, const Layout &l, const NoticeStudent &s)
{
    w.setTabStops(l.identityStops);
    w.setFont(Hei, 12);
    w.setX(PageWriter::RuleLeft);
    w.print(l.firstHeader);
    w.setFont(Song, 12);
    w.setX(PageWriter::RuleLeft);
    w.print(identityPieces(s, l.ranks).join(Tab));
}

// The second header, the score line and, with real and position scores, the
// position line.
void printScores(PageWriter &w, const Layout &l, const NoticeStudent &s, int courses)
{
    w.setTabStops(l.scoreStops);
    w.setFont(Hei, l.scoreSize);
    w.setX(PageWriter::RuleLeft);
    w.print(l.secondHeader);
    w.setFont(Song, l.scoreSize);
    w.setX(PageWriter::RuleLeft);
    w.print(scorePieces(s, courses, l.positionOnly).join(Tab));
    if (l.positionLine) {
        w.setX(PageWriter::RuleLeft);
        w.print(positionPieces(s, courses).join(Tab));
    }
}

// A typed text (note, comment) as the parts printed: trimmed, split at its
// line breaks, each part trimmed.
QStringList textParts(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList parts = text.trimmed().split(breaks);
    for (QString &p : parts)
        p = p.trimmed();
    return parts;
}

void printParts(PageWriter &w, const QStringList &parts)
{
    for (const QString &p : parts)
        printSingleLine(w, p, 25, 35);
}

const QString CutLine = QStringLiteral(
    "* * * * * * * * * * * * * * * * * * * * *  请沿此线剪开  * * * * * * * * * * * * * * * * * * * * *");

// A rule at the current line, then x and one step down.
void ruleThenStep(PageWriter &w, double x)
{
    w.rule();
    w.setX(x);
    w.stepDown();
}

// One concise notice from the current y: its rules, lines, note and cut line.
void conciseNotice(PageWriter &w, const Layout &l, const NoticeStudent &s, int courses, const QStringList &note)
{
    ruleThenStep(w, PageWriter::RuleLeft);
    w.setFont(Song, 12);
    printIdentity(w, l, s);

    ruleThenStep(w, PageWriter::RuleLeft);
    printScores(w, l, s, courses);

    ruleThenStep(w, 22);
    w.setFont(Song, 12);
    w.print(QStringLiteral("附言："));
    printParts(w, note);

    w.print();
    w.setX(PageWriter::RuleLeft);
    w.setFont(Song, 9);
    w.print(CutLine);
    w.setFont(Song, 12);
    w.print();
}

// The footer line at x = 30 one step below a rule at the current line.
void footer(PageWriter &w, const QString &text, double points)
{
    ruleThenStep(w, 30);
    w.setFont(Song, points);
    w.setTabStops({});
    w.print(text + w.printDateText() + QStringLiteral("\t页号：") + w.pageText());
}

const QString ConciseFooter =
    QStringLiteral("* 此表由“Qorvane”自动生成。请将此通知单剪开后分发给每个学生。   打印时间：");
const QString DetailedFooter = QStringLiteral("* 此表由“Qorvane”自动生成。   打印时间：");

// One detailed notice page on the current sheet.
void detailedPage(PageWriter &w, const Layout &l, const NoticeClass &data, const NoticeStudent &s,
                  const QString &title, const DetailedOptions &o, double footerPoints)
{
    const int courses = int(data.courses.size());
    if (!title.isEmpty()) {
        w.setFont(Hei, 16);
        w.moveTo(50, 12);
        w.print(title);
    }
    w.setY(18);
    w.rule();
    w.setY(20);
    w.rule();

    w.moveTo(PageWriter::RuleLeft, 22);
    printIdentity(w, l, s);
    ruleThenStep(w, PageWriter::RuleLeft);
    printScores(w, l, s, courses);

    ruleThenStep(w, 22);
    w.setFont(Song, 12);
    w.print(QStringLiteral("教师评语："));
    w.print();
    w.stepDown();
    printParts(w, textParts(o.comment));

    // The areas between the rules stay where they are, whatever the texts.
    w.setY(119);
    w.rule();
    w.moveTo(22, 121);
    w.setFont(Song, 12);
    w.print(QStringLiteral("附言："));
    w.print();
    w.stepDown();
    printParts(w, textParts(o.note));

    w.stepDown();
    w.setY(189);
    w.rule();
    w.moveTo(22, 191);
    w.setFont(Song, 12);
    w.print(QStringLiteral("家长意见反馈："));
    w.print();

    w.setY(270);
    footer(w, DetailedFooter, footerPoints);
}

}  // namespace

void printSingleLine(PageWriter &w, const QString &text, double x, int pieceLength)
{
    if (text.isEmpty() || pieceLength <= 0) {
        w.setX(x);
        w.print(text);
        return;
    }
    int start = 0;
    while (start < text.size()) {
        int end = start;
        for (int count = 0; count < pieceLength && end < text.size(); ++count) {
            // A character outside the basic plane is one character of two halves.
            if (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate())
                end += 2;
            else
                ++end;
        }
        w.setX(x);
        w.print(text.mid(start, end - start));
        start = end;
    }
}

void printConcise(PageWriter &w, const NoticeClass &data, const ConciseOptions &options)
{
    const Layout l = layoutOf(data, options.ranks);
    const int courses = int(data.courses.size());
    const QStringList note = textParts(options.note);
    const QString title = options.title.trimmed();
    if (!title.isEmpty()) {
        w.setFont(Hei, 16);
        w.moveTo(50, 12);
        w.print(title);
    }
    w.setFont(Song, 12);
    w.setX(PageWriter::RuleLeft);
    w.stepDown(2);

    // Every notice of the document is as high as the first.
    double height = 0;
    if (!data.students.isEmpty()) {
        RecordingPageWriter scratch;
        conciseNotice(scratch, l, data.students.first(), courses, note);
        height = scratch.y();
    }
    const int perPage = l.positionLine ? 5 : 6;
    const auto newSheet = [&w] {
        w.newPage();
        w.moveTo(PageWriter::RuleLeft, 18);
    };
    int onPage = 0;
    for (int i = 0; i < data.students.size(); ++i) {
        conciseNotice(w, l, data.students[i], courses, note);
        if (i + 1 == data.students.size())
            break;
        w.stepDown();
        ++onPage;
        // A new sheet when this one is full, or the next notice would run
        // past its bottom.
        if (onPage >= perPage || w.y() >= 270 || w.y() + height > PageWriter::PageHeight) {
            newSheet();
            onPage = 0;
        }
    }
    // The footer goes on the last sheet, or a new one when it has no room.
    w.setFont(Song, 9);
    if (w.y() + 2 + w.lineHeight() > PageWriter::PageHeight)
        newSheet();
    footer(w, ConciseFooter, 9);
    w.endDoc();
}

void printDetailedClass(PageWriter &w, const NoticeClass &data, const QString &title, const DetailedOptions &options)
{
    const Layout l = layoutOf(data, options.ranks);
    const bool onePart = data.content == Content::Real;
    const QString heading = title.trimmed();
    for (int i = 0; i < data.students.size(); ++i) {
        const NoticeStudent &s = data.students[i];
        if (onePart) {
            if (i > 0)
                w.newPage();
        } else {
            w.newPart();
        }
        detailedPage(w, l, data, s, heading + s.name + QStringLiteral(" 的成绩通知单"), options, onePart ? 8 : 9);
    }
    w.endDoc();
}

void printDetailedStudent(PageWriter &w, const NoticeClass &data, int index, const QString &title,
                          const DetailedOptions &options)
{
    if (index >= 0 && index < data.students.size())
        detailedPage(w, layoutOf(data, options.ranks), data, data.students[index], title.trimmed(), options, 9);
    w.endDoc();
}

}  // namespace qv::notices
