// qorvane-cli print: the program's printed documents saved as a PDF file, laid
// out by the same engine and painted the same way as the preview's
// 保存为PDF文件. Each kind of document is one row of the table below.
#include "cli/cli_common.h"

#include "exam/exam.h"
#include "exam/exam_documents.h"
#include "notices/notices.h"
#include "notices/student_report.h"
#include "output/page_render.h"
#include "output/page_writer.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/schema.h"
#include "ui/chart_panel.h"

#include <QDate>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <optional>

namespace {

using namespace qv;
using namespace qv::cli;

// What a document kind reads from the command line, checked before the
// database is opened.
struct NoticeRequest {
    // The value 0 means no valid class. noticeClass also returns 0 for input it refuses.
    int classNumber = 0;
    notices::Content content = notices::Content::Real;
    bool ranks = true;
    QString note, comment;
    // An absent title is kept apart from a title that is given but empty. The detailed notice
    // builds its own title only when none was given, while the concise notice uses an empty one.
    std::optional<QString> title;
};

// The options of the notice documents; nullopt after telling what is wrong.
std::optional<NoticeRequest> noticeRequest(const Args &a, bool detailed, int *code)
{
    NoticeRequest r;
    // Every notice document needs --class, and the check comes before the database is opened. On
    // failure the usage exit code goes to the caller through code.
    if (!a.values.contains("--class")) {
        *code = usage(QStringLiteral("请用 --class 指定要打印的班级（1～30）。"));
        return std::nullopt;
    }
    r.classNumber = notices::noticeClass(a.values.value("--class"));
    if (r.classNumber == 0) {
        *code = usage(QStringLiteral("请选定正确的班级。--class 应当是 1～30 的班级，而不是“%1”。")
                          .arg(a.values.value("--class")));
        return std::nullopt;
    }
    // The content is matched after trimming and lowering, so " Both " selects both. It defaults to
    // real when the option is absent.
    const QString content = a.values.value("--content", QStringLiteral("real")).trimmed().toLower();
    if (content == QLatin1String("real")) {
        r.content = notices::Content::Real;
    } else if (content == QLatin1String("position")) {
        r.content = notices::Content::Position;
    } else if (content == QLatin1String("both")) {
        r.content = notices::Content::RealAndPosition;
    } else {
        *code = usage(QStringLiteral("--content 只能是 real（实际成绩）、position（位置分）或 both（两者都有），而不是“%1”。")
                          .arg(content));
        return std::nullopt;
    }
    // Ranks are printed unless --no-ranks is given.
    r.ranks = !a.flags.contains("--no-ranks");
    // The default note differs between the detailed and concise documents and uses today's date,
    // not --date. Because it is an argument to value(), it is built even when --note is given.
    r.note = a.values.value("--note", detailed ? notices::defaultDetailedNote(QDate::currentDate())
                                               : notices::defaultConciseNote(QDate::currentDate()));
    r.comment = a.values.value("--comment", notices::defaultComment());
    // A given title is trimmed and kept even if that leaves it empty.
    if (a.values.contains("--title"))
        r.title = a.values.value("--title").trimmed();
    return r;
}

// Reads a class's notices, refusing what the notice window refuses.
std::optional<notices::NoticeClass> readNotices(Database &db, const NoticeRequest &r, int *code)
{
    try {
        // The course count is checked twice. Here it is checked against the database's course list
        // before loading, and again at 248 against the courses actually loaded.
        if (readCourseNames(db).size() > notices::MaxCourses) {
            err(notices::tooManyCoursesText());
            *code = Failed;
            return std::nullopt;
        }
        const notices::LoadResult loaded = notices::loadNotices(db, r.classNumber, r.content);
        // The fixed text for the problem comes first, followed by the engine's detail when there
        // is one.
        if (!loaded.ok()) {
            err(notices::problemText(loaded.problem));
            if (!loaded.error.isEmpty())
                err(loaded.error);
            *code = Failed;
            return std::nullopt;
        }
        if (loaded.data.courses.size() > notices::MaxCourses) {
            err(notices::tooManyCoursesText());
            *code = Failed;
            return std::nullopt;
        }
        return loaded.data;
    } catch (const DbError &e) {
        // A database error while reading gives a message naming the tables, and the exit code
        // comes from the error number.
        err(QStringLiteral("无法读取成绩通知单需要的表：") + e.description());
        *code = exitCodeOf(e.number());
        return std::nullopt;
    }
}

// This produces the part of the success message shared by both notice styles. The caller puts the
// style's name in front of it.
QString studentsDone(const notices::NoticeClass &d)
{
    return QStringLiteral("%1班 %2 名学生的成绩通知单").arg(QString::number(d.classNumber), QString::number(d.students.size()));
}

int conciseNotices(Database &db, const Args &a, RecordingPageWriter &doc, QString *done)
{
    int code = Ok;
    // The false argument selects the concise default note.
    const auto r = noticeRequest(a, false, &code);
    if (!r)
        return code;
    const auto data = readNotices(db, *r, &code);
    if (!data)
        return code;
    notices::ConciseOptions o;
    o.ranks = r->ranks;
    o.note = r->note;
    // With no --title the concise notice gets an empty title.
    o.title = r->title.value_or(QString());
    notices::printConcise(doc, *data, o);
    *done = QStringLiteral("简洁式") + studentsDone(*data);
    return Ok;
}

int detailedNotices(Database &db, const Args &a, RecordingPageWriter &doc, QString *done)
{
    int code = Ok;
    const auto r = noticeRequest(a, true, &code);
    if (!r)
        return code;
    const auto data = readNotices(db, *r, &code);
    if (!data)
        return code;
    QString title;
    // A title given on the command line is used as it is, even when it is empty.
    if (r->title) {
        title = *r->title;
    } else {
        // As the notice window offers it: school, grade and class.
        SchoolRecord names;
        // An unreadable or missing school record is ignored, which leaves the school and grade
        // empty.
        try {
            names = readSchoolRecord(db).value_or(SchoolRecord{});
        } catch (const DbError &) {
        }
        // An empty school is replaced by a fixed name, so the built title always starts with a
        // school. For example, school S, grade G and class 3 give "SG3班".
        if (names.school.isEmpty())
            names.school = QStringLiteral("某某学校");
        title = names.school + names.grade + QString::number(r->classNumber) + QStringLiteral("班");
    }
    notices::DetailedOptions o;
    o.ranks = r->ranks;
    o.comment = r->comment;
    o.note = r->note;
    notices::printDetailedClass(doc, *data, title, o);
    *done = QStringLiteral("详细型") + studentsDone(*data);
    return Ok;
}

// ---------------------------------------------------------------- exam documents

// The school and grade of the titles, as the exam preparation window prints
// them: an unknown school is left out, never a made-up name.
exam::Names examNames(Database &db)
{
    // Without a readable record the names stay default. No error reaches the caller, so the
    // document still prints.
    exam::Names n;
    try {
        if (const auto r = readSchoolRecord(db))
            n = {r->school, r->grade};
    } catch (const DbError &) {
    }
    return n;
}

// Runs a read of the exam tables; a missing table is told as the window tells it.
template <typename Read>
int readExamTable(Read read, const QString &missing)
{
    // A missing table prints the window's own message for that document and gives Failed. Any
    // other database error prints a generic read message and keeps its own exit code.
    try {
        read();
        return Ok;
    } catch (const DbError &e) {
        err(e.number() == dberr::TableMissing ? missing : QStringLiteral("无法读取考场考号的表：") + e.description());
        return e.number() == dberr::TableMissing ? Failed : exitCodeOf(e.number());
    }
}

// A document without a row to print: told, and no file is written.
int nothingToPrint(const QString &message)
{
    // Every document that has nothing to print ends here, so no PDF is written.
    err(message);
    return Failed;
}

int markSheets(Database &db, const Args &a, RecordingPageWriter &doc, QString *done)
{
    // Both reads run inside one readExamTable call. A missing table in either read therefore
    // prints the mark-sheet message.
    QVector<exam::SheetRow> rows;
    QStringList courses;
    if (const int code = readExamTable(
            [&] {
                rows = exam::readSheetRows(db);
                courses = readCourseNames(db);
            },
            exam::noMarkSheetMessage());
        code != Ok)
        return code;
    // Nothing to print is refused, never saved as a blank document.
    if (courses.isEmpty())
        return nothingToPrint(exam::noCoursesMessage());
    // Courses are checked before rows, so a database with neither shows the no-courses message.
    if (rows.isEmpty())
        return nothingToPrint(exam::noSheetRowsMessage());
    if (a.values.contains("--course")) {
        // --course is trimmed and must match a course name exactly. It then narrows the document
        // to that one course.
        const QString course = a.values.value("--course").trimmed();
        if (!courses.contains(course)) {
            err(QStringLiteral("没有“%1”这门课程，可以打印的课程有：%2。").arg(course, courses.join(QStringLiteral("、"))));
            return Failed;
        }
        courses = QStringList{course};
    }
    exam::printMarkSheets(doc, rows, courses, true, examNames(db));
    *done = QStringLiteral(" %1 门课程的登分册（%2 名学生）").arg(QString::number(courses.size()), QString::number(rows.size()));
    return Ok;
}

int seatCards(Database &db, const Args &a, RecordingPageWriter &doc, QString *done)
{
    QVector<exam::RoomRow> rows;
    if (const int code = readExamTable([&] { rows = exam::readRoomRows(db); }, exam::noRoomTableMessage()); code != Ok)
        return code;
    if (rows.isEmpty())
        return nothingToPrint(exam::noRoomRowsMessage());
    // Without --title, value() passes an empty string.
    exam::printSeatCards(doc, rows, a.values.value("--title"));
    *done = QStringLiteral(" %1 名学生的考号单").arg(rows.size());
    return Ok;
}

int roomList(Database &db, const Args &a, RecordingPageWriter &doc, QString *done)
{
    // The class defaults to all. documentClass returns a negative number for input it refuses, and
    // 0 stands for the whole grade, as the summary line below shows.
    const QString choice = a.values.value("--class", QStringLiteral("all"));
    const int c = exam::documentClass(choice);
    if (c < 0)
        return usage(QStringLiteral("--class 应当是 1～30 的班级或 all（全年级），而不是“%1”。").arg(choice));
    QVector<exam::RoomRow> rows;
    // Only this command passes the class to readRoomRows, so the rows are limited to that class.
    if (const int code = readExamTable([&] { rows = exam::readRoomRows(db, c); }, exam::noRoomTableMessage()); code != Ok)
        return code;
    // The class is passed on so the message can name the empty class or the whole grade.
    if (rows.isEmpty())
        return nothingToPrint(exam::noRoomRowsMessage(c));
    exam::printRoomList(doc, rows, c, true, examNames(db));
    *done = (c > 0 ? QStringLiteral("%1班").arg(c) : QStringLiteral("全年级")) +
            QStringLiteral(" %1 名学生的考场信息").arg(rows.size());
    return Ok;
}

// door-signs takes no options of its own, so the arguments are not used.
int doorSigns(Database &db, const Args &, RecordingPageWriter &doc, QString *done)
{
    QVector<exam::RoomRow> rows;
    if (const int code = readExamTable([&] { rows = exam::readRoomRows(db); }, exam::noRoomTableMessage()); code != Ok)
        return code;
    if (rows.isEmpty())
        return nothingToPrint(exam::noRoomRowsMessage());
    const exam::Names n = examNames(db);
    // School and grade are joined into one heading for the signs.
    exam::printDoorSigns(doc, rows, n.school + n.grade);
    *done = QStringLiteral(" %1 个考场的考场号").arg(exam::roomsOf(rows).size());
    return Ok;
}

// ---------------------------------------------------------------- student reports

int studentReports(Database &db, const Args &a, RecordingPageWriter &doc, QString *done)
{
    if (!a.values.contains("--class"))
        return usage(QStringLiteral("请用 --class 指定要打印的班级（1～30）。"));
    // These checks are the same as the notice documents' class checks. They run here because this
    // kind reads --class itself.
    const int c = notices::noticeClass(a.values.value("--class"));
    if (c == 0)
        return usage(QStringLiteral("请选定正确的班级。--class 应当是 1～30 的班级，而不是“%1”。").arg(a.values.value("--class")));
    // Any problem while loading the reports is reported with its fixed text and an optional
    // detail, and gives Failed.
    reports::LoadResult r = reports::loadReports(db, c);
    if (!r.ok()) {
        err(reports::problemText(r.problem));
        if (!r.error.isEmpty())
            err(r.error);
        return Failed;
    }
    if (r.data.students.isEmpty())
        return nothingToPrint(QStringLiteral("%1班没有学生，没有可以打印的个人成绩报告。").arg(c));
    // runPrint stores the earlier files as one string joined by newlines, and this splits it back.
    // Empty pieces are dropped.
    const QStringList earlier = a.values.value("--earlier").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (a.values.contains("--earlier")) {
        QSet<QString> told;
        trend::LinkCallbacks callbacks;
        // The password callback returns an empty string for every request, so no password is
        // supplied for an earlier file.
        callbacks.password = [](const QString &, bool) { return QString(); };
        // Each distinct message is printed only once, however many times addRankHistory reports
        // it. told is captured by reference and lives until addRankHistory returns.
        callbacks.tell = [&told](const QString &, const QString &text) {
            if (!told.contains(text)) {
                told.insert(text);
                err(QStringLiteral("提示：") + text);
            }
        };
        reports::addRankHistory(db, r.data, earlier, callbacks);
    }
    // The list holds the indices of every student, so each student's report is printed in order.
    QVector<int> all;
    for (int i = 0; i < r.data.students.size(); ++i)
        all << i;
    // ChartPanel::pngOf is passed as the function argument that printReports takes.
    reports::printReports(doc, r.data, all, &ChartPanel::pngOf);
    *done = QStringLiteral("%1班 %2 名学生的个人成绩报告").arg(QString::number(c), QString::number(all.size()));
    return Ok;
}

// The documents `print` makes: the name on the command line, the options it
// takes besides --password and --date, and what lays it out.
struct DocumentKind {
    // This is the kind's name as typed in the DOCUMENT position of the command line.
    QString name;
    // These are the value options and flags this kind accepts, apart from --password and --date.
    QStringList values, flags;
    // make lays the document into doc and sets done to the phrase used in the success message. It
    // returns Ok or an exit code.
    int (*make)(Database &db, const Args &a, RecordingPageWriter &doc, QString *done);
};

const QVector<DocumentKind> &documentKinds()
{
    // The table is built once, on first use.
    static const QVector<DocumentKind> kinds{
        {QStringLiteral("notices-concise"), {"--class", "--content", "--note", "--title"}, {"--no-ranks"}, conciseNotices},
        {QStringLiteral("notices-detailed"),
         {"--class", "--content", "--note", "--comment", "--title"},
         {"--no-ranks"},
         detailedNotices},
        {QStringLiteral("mark-sheets"), {"--course"}, {}, markSheets},
        {QStringLiteral("seat-cards"), {"--title"}, {}, seatCards},
        {QStringLiteral("room-list"), {"--class"}, {}, roomList},
        {QStringLiteral("door-signs"), {}, {}, doorSigns},
        {QStringLiteral("student-reports"), {"--class", "--earlier"}, {}, studentReports},
    };
    return kinds;
}

}  // namespace

// qorvane-cli print FILE DOCUMENT OUT.pdf [options of the document] [--date YYYY-MM-DD] [--password P]
int runPrint(const QStringList &args)
{
    // parse is given every option of every kind, so it accepts them all. The check at 537 then
    // refuses those that the chosen kind does not take.
    QStringList values{"--password", "--date"}, flags;
    QStringList names;
    for (const DocumentKind &k : documentKinds()) {
        names << k.name;
        for (const QString &v : k.values)
            if (!values.contains(v))
                values << v;
        for (const QString &f : k.flags)
            if (!flags.contains(f))
                flags << f;
    }
    // --earlier takes the files that follow it, up to the next option.
    QStringList rest, earlier;
    bool earlierGiven = false;
    // --earlier is removed before parse because it takes several files. It consumes each following
    // argument that does not start with "--". For example, "--earlier b.db c.db --password p"
    // gives b.db and c.db, so positional arguments must not come right after it.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] != QLatin1String("--earlier")) {
            rest << args[i];
            continue;
        }
        earlierGiven = true;
        while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
            earlier << args[++i];
    }
    QString problem;
    auto a = parse(rest, values, flags, &problem);
    if (!a)
        return usage(problem);
    if (earlierGiven) {
        if (earlier.isEmpty())
            return usage(QStringLiteral("--earlier 后面要给出以前考试的成绩数据库文件。"));
        if (earlier.size() > trend::MaxEarlier)
            return usage(QStringLiteral("--earlier 最多给出 %1 次以前的考试。").arg(trend::MaxEarlier));
        // The files go into values as one newline-joined string. This lets the per-kind check
        // below refuse --earlier for any kind other than student-reports.
        a->values.insert(QStringLiteral("--earlier"), earlier.join(QLatin1Char('\n')));
    }
    // There must be exactly three positional arguments: the database, the kind and the output
    // file.
    if (a->positional.size() != 3)
        return usage(QStringLiteral("print 需要成绩数据库文件名、文档种类（%1）和输出的 PDF 文件名。").arg(names.join(QStringLiteral("、"))));
    const QString path = a->positional[0];
    const QString kindName = a->positional[1];
    const QString target = a->positional[2];
    const DocumentKind *kind = nullptr;
    // Kind names in the table are distinct, so at most one entry matches.
    for (const DocumentKind &k : documentKinds())
        if (k.name == kindName)
            kind = &k;
    if (!kind)
        return usage(QStringLiteral("不认识的文档种类“%1”，可以打印的有：%2。").arg(kindName, names.join(QStringLiteral("、"))));
    for (const QString &v : a->values.keys())
        if (v != QLatin1String("--password") && v != QLatin1String("--date") && !kind->values.contains(v))
            return usage(QStringLiteral("%1 不能用于 %2。").arg(v, kind->name));
    for (const QString &f : a->flags)
        if (!kind->flags.contains(f))
            return usage(QStringLiteral("%1 不能用于 %2。").arg(f, kind->name));
    QDate date;
    if (a->values.contains("--date")) {
        // The date must be an ISO date such as 2026-07-03. Anything QDate cannot parse is refused.
        date = QDate::fromString(a->values.value("--date").trimmed(), Qt::ISODate);
        if (!date.isValid())
            return usage(QStringLiteral("--date 应当是“年-月-日”形式的日期（如 2026-07-03），而不是“%1”。")
                             .arg(a->values.value("--date")));
    }
    // The extension check ignores case, so OUT.PDF is accepted.
    if (QFileInfo(target).suffix().toLower() != QLatin1String("pdf"))
        return usage(QStringLiteral("输出文件的扩展名应当是 .pdf：%1").arg(target));
    // Never overwrite anything, least of all the grade database itself.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        // A symlink is refused even when its target does not exist.
        err(QStringLiteral("输出文件“%1”已经存在，什么也没有打印，原有的文件保持不变。请换一个文件名或先删除原有文件。").arg(target));
        return Failed;
    }

    int code = Ok;
    // This is the first step that touches the database, and every argument has already been
    // checked.
    auto db = openGradeDb(path, a->values.value("--password"), &code);
    if (!db)
        return code;
    RecordingPageWriter doc;
    // Without --date the writer keeps its own print date.
    if (date.isValid())
        doc.setPrintDate(date);
    QString done;
    // The database is closed right after layout, whether layout succeeded or not.
    code = kind->make(*db, *a, doc, &done);
    db.reset();
    if (code != Ok)
        return code;
    // The target is checked again just before writing, in case a file appeared during layout.
    if (QFileInfo::exists(target) || !renderToPdf(doc, target)) {
        err(QStringLiteral("无法写出 PDF 文件“%1”：请确认文件夹存在并且可以写入，且没有同名的文件。").arg(target));
        return Failed;
    }
    // The success message includes the number of pages that were laid out.
    out(QStringLiteral("已把%1保存为“%2”（%3 页）。").arg(done, target, QString::number(doc.pageCount())));
    return Ok;
}
