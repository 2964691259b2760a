// Grade notices (成绩通知单): what a notice of each student holds, read from
// the analysis tables of a class, and the two page layouts, concise (several
// notices to an A4 sheet, cut apart) and detailed (one sheet per student).
//
// The engine behind the notice window and `qorvane-cli print … notices-*`.
// No widgets and no message boxes here: the window asks its questions and
// passes the answers (title, note, comment) in.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace qv {

class Database;
class PageWriter;

namespace notices {

// What the scores of a notice are.
enum class Content {
    Real,              // real scores, ranks of the class analysis table ("3")
    RealAndPosition,   // real scores and a further line of position scores ("3班位置分")
    Position,          // position scores only
};

// One student's notice, every value as the text printed ("" prints nothing).
struct NoticeStudent {
    QString number, name, klass;       // 学号 姓名 班级
    QString classRank, gradeRank;      // 班名次 级名次, or 班名次w 位置分名次 with position scores
    QStringList scores;                // per course: the real score, or the position value (Position)
    QString total;                     // 总分, or 位置分总分 (Position)
    // RealAndPosition: the student's row of the position table, when there is one.
    bool hasPositionRow = false;
    QStringList positionScores;
    QString positionTotal;
};

// The notices of one class, in the order of the driving table (the class
// analysis table, or the position table for position scores only), up to
// its first statistic row (学号 "******").
struct NoticeClass {
    int classNumber = 0;
    Content content = Content::Real;
    QStringList courses;               // the courses printed, in order
    QVector<NoticeStudent> students;
};

enum class Problem {
    None,
    NoClass,         // the class choice is empty or not a class: "请选定正确的班级。"
    RealMissing,     // the class analysis table is missing
    PositionMissing, // a table of the position scores is missing
    Database,        // the database failed; `error` says how
};

struct LoadResult {
    Problem problem = Problem::None;
    QString error;   // Database: the engine's description
    NoticeClass data;
    bool ok() const { return problem == Problem::None; }
};

// The class as chosen in a drop-down ("3"; trimmed, by the one class rule);
// 0 when it names no class 1 .. 30.
int noticeClass(const QString &choice);

// Reads the notices of a class. The course list is kcinfo's for real scores
// (and for the position line beside them); the course columns of the
// position table for position scores only.
LoadResult loadNotices(Database &db, int classNumber, Content content);

// The position in data.students of the student a typed 学号 names: the
// first whose 学号 is the text as typed (trimmed), else the first whose 学号
// has the same numeric form ("007" and "7"); -1 when none.
int findStudent(const NoticeClass &data, const QString &typed);

// The message of a problem, as the notice window and the CLI tell it, and
// its title ("统计表不全", "班级选定错误").
QString problemText(Problem problem);
QString problemTitle(Problem problem);

// The most courses a notice line holds: with more, the lines run off the
// page ("你的课程数目太多了…").
constexpr int MaxCourses = 9;
QString tooManyCoursesText();   // "你的课程数目太多了，A4的纸打印不下所有内容，请减少课程数目到9门以内！或使用别的功能来打印。"
QString tooManyCoursesTitle();  // "无法完整打印"

// The term a day lies in: "2026年秋季学期" (August to January, January
// counting to the autumn before) or "2027年春季学期" (February to July).
QString termOf(const QDate &today);
// The texts the notice window starts with: the concise notices' note (Text1),
// the detailed notices' teacher comment (Text2) and note (Text5). The notes
// speak of the term of `today` and its holiday, never of a fixed date.
QString defaultConciseNote(const QDate &today);
QString defaultComment();
QString defaultDetailedNote(const QDate &today);

// The notice window's texts as the teacher left them last time, kept in the
// grade database's settings (szinfo): they belong to the examination's file
// and go with it. A text never changed is the default of `today`.
struct NoticeTexts {
    QString conciseNote, comment, detailedNote;
};
NoticeTexts noticeTexts(Database &db, const QDate &today);
// Keeps the texts; one equal to its default keeps nothing, so the default
// of a later day follows. Throws DbError.
void saveNoticeTexts(Database &db, const NoticeTexts &texts, const QDate &today);

// The title boxes of the three prints.
enum class TitleKind { Concise, ClassDetailed, StudentDetailed };
// The title to offer: the one typed last time for this kind of print, with
// the class number (before 班) and the student's name of this print; else
// `example`.
QString noticeTitle(Database &db, TitleKind kind, const QString &klass, const QString &name, const QString &example);
// Keeps a typed title for the next print of its kind. An empty title (no
// title this once) keeps the old one; the example itself keeps nothing.
// Throws DbError.
void saveNoticeTitle(Database &db, TitleKind kind, const QString &typed, const QString &klass, const QString &name,
                     const QString &example);

// ---------------------------------------------------------------- layouts

// Prints a text in pieces of `pieceLength` characters, each on its own line
// starting at x; an empty text prints one empty line.
void printSingleLine(PageWriter &w, const QString &text, double x, int pieceLength);

struct ConciseOptions {
    bool ranks = true;      // 在成绩单后加上“名次”项
    QString title;          // printed at the top of the first page; empty: none
    QString note;           // 附言, as typed (line breaks split it)
};
// The concise notices of a class as one document, ended (endDoc).
void printConcise(PageWriter &w, const NoticeClass &data, const ConciseOptions &options);

struct DetailedOptions {
    bool ranks = true;
    QString comment;        // 教师评语, as typed; empty leaves the area blank
    QString note;           // 附言
};
// The detailed notices of the whole class: `title` followed by each
// student's 姓名 and " 的成绩通知单". Real scores: one part, a page per
// student, footers in 8 point; with position scores one part per student.
// Ends the document.
void printDetailedClass(PageWriter &w, const NoticeClass &data, const QString &title, const DetailedOptions &options);
// The detailed notice of one student (data.students[index]) as one
// document with `title` (empty: none). Ends the document.
void printDetailedStudent(PageWriter &w, const NoticeClass &data, int index, const QString &title,
                          const DetailedOptions &options);

}  // namespace notices
}  // namespace qv
