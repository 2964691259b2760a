// qorvane-cli import: a complete grade database from a sheet or another
// database's table, as the start window's imports and the course settings
// window make it together.
#include "cli/cli_common.h"

#include "output/excel_workbook.h"
#include "output/sheet_reader.h"
#include "settings/course_settings.h"
#include "state/access_reader.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/import_source.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QFileInfo>
#include <QStringList>
#include <utility>

namespace {

using namespace qv;
using namespace qv::cli;

// A source is read as a spreadsheet by its extension, as the window's sheet
// import reads whatever it is given: a damaged or mislabelled .xlsx is told
// as a spreadsheet that cannot be read, not as a grade database. Without one
// of these extensions the first bytes decide.
bool isSpreadsheet(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const char *ext : {"xls", "xlsx", "ods", "csv"})
        if (suffix.compare(QLatin1String(ext), Qt::CaseInsensitive) == 0)
            return true;
    const FileKind kind = fileKind(path);
    return kind == FileKind::Office || kind == FileKind::Zip;
}

// The columns that are not the student's own data become courses: the
// fixed columns are the windows' own; an exam number is never a course here
// either, since every other column becomes one without a look by the user.
bool isStudentColumn(const QString &name, ImportKind kind)
{
    return isFixedImportColumn(name, kind) || name == QStringLiteral("考号");
}

// The table to read of a database source when none is named: xscj of a grade
// database, or the only table there is.
QString defaultTable(const QStringList &tables, QString *problem)
{
    for (const QString &t : tables)
        if (t.compare(tbl::xscj, Qt::CaseInsensitive) == 0)
            return t;
    if (tables.size() == 1)
        return tables.first();
    *problem = tables.isEmpty() ? QStringLiteral("源数据库中没有任何表。")
                                : QStringLiteral("源数据库中有多个表，请用 --table 指定一个：%1")
                                      .arg(tables.join(QStringLiteral("、")));
    return {};
}

// The courses of the new xscj holding scores above `full`, with how many.
QList<std::pair<QString, qint64>> scoresOverFull(Database &db, const QStringList &courses, double full)
{
    QList<std::pair<QString, qint64>> over;
    for (const QString &c : courses) {
        const auto n = db.scalar(
            QStringLiteral("select count(*) from `xscj` where %1 > ?").arg(quoteName(c)), {full});
        if (n && n->toLongLong() > 0)
            over.push_back({c, n->toLongLong()});
    }
    return over;
}

}  // namespace

int runImport(const QStringList &args)
{
    QString problem;
    const auto a = parse(args, {"--sheet", "--table", "--source-password", "--full-marks"}, {}, &problem);
    if (!a)
        return usage(problem);
    const QStringList &positional = a->positional;
    const bool haveSheet = a->values.contains("--sheet");
    const bool haveTable = a->values.contains("--table");
    const bool haveFull = a->values.contains("--full-marks");
    const QString sheet = a->values.value("--sheet");
    const QString table = a->values.value("--table");
    const QString password = a->values.value("--source-password");
    const QString fullText = a->values.value("--full-marks");
    if (positional.size() != 2)
        return usage(QStringLiteral("import 需要一个源文件名和一个新成绩数据库的文件名。"));
    if (haveSheet && haveTable)
        return usage(QStringLiteral("--sheet 和 --table 只能给一个。"));
    double full = 100;
    if (haveFull) {
        bool ok = false;
        full = fullText.trimmed().toDouble(&ok);
        if (!ok || !(full > 0) || full > 10000)
            return usage(QStringLiteral("选项 --full-marks 应当是大于 0、不超过 10000 的数，而不是“%1”。").arg(fullText));
    }
    const QString source = positional[0];
    const QString target = positional[1];
    if (!QFileInfo::exists(source)) {
        err(QStringLiteral("找不到源文件“%1”。").arg(source));
        return NoFile;
    }
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        err(QStringLiteral("新成绩数据库“%1”已经存在，没有导入任何数据，原有的文件保持不变。请换一个文件名或先删除原有文件。")
                .arg(target));
        return Failed;
    }

    // Read and check the source first: nothing is made when it fails.
    ImportTable data;
    ImportKind kind = ImportKind::Database;
    try {
        if (isSpreadsheet(source)) {
            kind = ImportKind::Sheet;
            QString name = haveSheet ? sheet.trimmed() : table.trimmed();
            if (name.isEmpty()) {
                // The first sheet (a .csv has only one).
                name = QStringLiteral("Sheet1");
                if (QFileInfo(source).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0) {
                    try {
                        name = SheetReader::sheetNames(source).value(0, name);
                    } catch (const ExcelError &) {
                        // the read below tells what is wrong with the file
                    }
                }
            }
            data = readSheetSource(source, name);
        } else if (isAccessFile(source)) {
            QString name = haveTable ? table.trimmed() : sheet.trimmed();
            if (name.isEmpty()) {
                QString problem;
                try {
                    name = defaultTable(accessTableNames(source), &problem);
                } catch (const DbError &e) {
                    err(QStringLiteral("没有能读出源文件：") + e.description());
                    return Failed;
                }
                if (name.isEmpty()) {
                    err(problem);
                    return Failed;
                }
            }
            data = readAccessSource(source, name);
        } else {
            auto db = openSourceDatabase(source, password);
            QString name = haveTable ? table.trimmed() : sheet.trimmed();
            if (name.isEmpty()) {
                QString problem;
                name = defaultTable(sourceTables(*db), &problem);
                if (name.isEmpty()) {
                    err(problem);
                    return Failed;
                }
            }
            data = readDatabaseTable(*db, name);
        }
    } catch (const ImportError &e) {
        err(QStringLiteral("导入失败：") + e.text());
        return Failed;
    } catch (const DbError &e) {
        err(QStringLiteral("导入失败：") + e.description());
        return exitCodeOf(e.number());
    }

    // A sheet column without a heading stays in TestTable but is no course,
    // as in the course settings window.
    QStringList courses;
    for (const QString &name : data.sourceNames())
        if (!name.isEmpty() && !isStudentColumn(name, kind)) {
            const QString why = courseNameProblem(name, courses);
            if (!why.isEmpty()) {
                err(QStringLiteral("导入失败：") + why);
                return Failed;
            }
            courses << name;
        }
    if (courses.size() > MaxCourses) {
        err(QStringLiteral("导入失败：源数据中有 %1 个可作课程的栏目，课程最多只能设置20门。请先删去多余的栏目。")
                .arg(courses.size()));
        return Failed;
    }

    // The courses and xscj, as the course settings window makes them after an
    // import, before the new file takes its name.
    QString failure;
    QList<std::pair<QString, qint64>> over;
    const auto addCourses = [&](Database &db) {
        try {
            db.exec(kcinfoCreateSql());
            // The other marks as the course settings window derives them from the full marks.
            const CourseMarks marks{storeSingle(full), storeSingle(full * 0.6), storeSingle(full * 0.8),
                                    storeSingle(full * 0.3)};
            for (const QString &c : courses)
                if (addCourse(db, c, marks) != AddCourse::Added)
                    failure = QStringLiteral("课程“%1”没有能设置。").arg(c);
            if (failure.isEmpty()) {
                const FinishResult r = finishCourses(db, true, true);
                if (!r.ok)
                    failure = r.message;
            }
            if (failure.isEmpty())
                over = scoresOverFull(db, courses, marks.full);
        } catch (const DbError &e) {
            failure = e.description();
        }
        if (!failure.isEmpty())
            throw DbError(dberr::IoError, failure);
    };
    try {
        writeImport(target, data, addCourses);
    } catch (const ImportError &e) {
        err(QStringLiteral("导入失败：") + (failure.isEmpty() ? e.text() : failure));
        return Failed;
    }
    if (!data.skipped.isEmpty())
        err(QStringLiteral("注意：以下栏目的数据类型无法读取，没有导入：%1。").arg(data.skipped.join(QStringLiteral("、"))));
    // The scores are kept as they are; the user is told which courses hold
    // scores above the full marks given.
    for (const auto &[course, count] : over)
        err(QStringLiteral("注意：课程“%1”有 %2 个成绩高于满分 %3，请用 --full-marks 给出正确的满分，"
                           "或导入后在“课程信息设置”中修改。")
                .arg(course, QString::number(count), numberText(full)));
    out(QStringLiteral("已从“%1”的“%2”导入 %3 名学生、%4 门课程（%5，满分 %6）到新成绩数据库“%7”。")
            .arg(source, data.name, QString::number(data.rows.size()), QString::number(courses.size()),
                 courses.isEmpty() ? QStringLiteral("无") : courses.join(QStringLiteral("、")), numberText(full),
                 target));
    return Ok;
}
