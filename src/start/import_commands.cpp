#include "start/import_commands.h"

#include "state/access_reader.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/import_source.h"
#include "output/sheet_reader.h"
#include "ui/prompter.h"
#include "ui/window_behaviours.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace qv {

namespace {

const QString Title = QStringLiteral("操作提示");
const QString Failed = QStringLiteral("导入失败");
const QString Exists = QStringLiteral("你新建的文件已经存在，请更换一个新的！");

void startImport()
{
    gs().DatabasePath.clear();
    gs().ImportColumns.fill(QString());
}

// Tells why an import did not happen: a missing sheet or table in a plain
// box, as the command always did; everything else as a warning.
void tellFailure(const ImportError &e)
{
    if (e.kind() == ImportError::NoSheet || e.kind() == ImportError::NoTable)
        prompter().notice(Failed, e.text());
    else if (e.kind() == ImportError::TargetExists)
        prompter().warn(Title, e.text());
    else
        prompter().warn(Failed, e.text());
}

// Makes the new file and records the import in the global state.
bool finish(const QString &newPath, const ImportTable &table, ImportKind kind, BusyBanner *banner)
{
    try {
        BusyScope busy(banner);
        writeImport(newPath, table);
    } catch (const ImportError &e) {
        tellFailure(e);
        return false;
    }
    gs().ImportColumns = importColumnEntries(table.sourceNames(), kind);
    return true;
}

void handOverState(const QString &newPath)
{
    gs().useDatabase(newPath, openmode::New);
    gs().DatabasePassword.clear();  // the new grade database has none
    gs().ImportPending = true;
}

// A name typed by the user (trimmed); nullopt when the user cancels or
// leaves it empty (then told `missing`).
std::optional<QString> askName(const QString &title, const QString &prompt, const QString &preset,
                               const QString &missing)
{
    const auto answer = prompter().input(title, prompt, preset);
    if (!answer)
        return std::nullopt;
    const QString name = answer->trimmed();
    if (name.isEmpty()) {
        prompter().warn(QStringLiteral("提醒！"), missing);
        return std::nullopt;
    }
    return name;
}

// A sheet or table picked from the list `items` the source offers; when the
// list cannot be read (empty) the name is typed as before (askName).
std::optional<QString> askFromList(const QString &title, const QString &prompt, const QStringList &items,
                                   const QString &preset, const QString &missing)
{
    if (items.isEmpty())
        return askName(title, prompt, preset, missing);
    const auto answer = prompter().choose(title, prompt, items);
    if (!answer || answer->isEmpty())
        return std::nullopt;
    return *answer;
}

// The sheets of a workbook, or nothing when they cannot be listed (the
// reading itself then tells why).
QStringList sheetsOf(const QString &path)
{
    try {
        return SheetReader::sheetNames(path);
    } catch (const ExcelError &) {
        return {};
    }
}

bool isCsv(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

// The path of the new grade database; nullopt when the user cancels or
// names a file that exists already (told).
std::optional<QString> askNewFile(const QString &prompt, const QString &filter)
{
    const auto target = prompter().saveFile(prompt, filter, 2, QStringLiteral(".mdb"));
    if (!target || target->isEmpty())
        return std::nullopt;
    if (QFileInfo::exists(*target)) {
        prompter().warn(Title, Exists);
        return std::nullopt;
    }
    return *target;
}

// The source database, asking for its password while it needs one. The
// password is the source's own: it never becomes DatabasePassword. nullptr
// when the user gave up or the file cannot be read (told).
std::unique_ptr<Database> openSource(const QString &path)
{
    QString password;
    for (bool asked = false;; asked = true) {
        if (asked) {
            prompter().warn(Title, QStringLiteral("由于被导入的数据库存在密码，请输入源数据库(") +
                                       QDir::toNativeSeparators(path) + QStringLiteral(")的密码!"));
            password = prompter().password();
            gs().DatabasePassword.clear();
            if (password.isEmpty())
                return nullptr;
        }
        try {
            return openSourceDatabase(path, password);
        } catch (const DbError &e) {
            if (e.number() != dberr::WrongPassword) {
                prompter().warn(Failed, e.description());
                return nullptr;
            }
        }
        if (asked)
            prompter().warn(Title, QStringLiteral("密码错误！"));
    }
}

}  // namespace

bool importFromSheet(BusyBanner *banner)
{
    startImport();
    const auto source = prompter().openFile(
        QStringLiteral("请选择一个含“成绩单或学生名单”的EXCEL文件,我好导入它。"),
        QStringLiteral("可导入的文件(*.xls;*.xlsx;*.ods;*.csv)|*.xls;*.xlsx;*.ods;*.csv|所有文件(all files)|*.*|"
                       "EXCEL文件(*.xls)|*.xls|EXCEL文件(*.xlsx)|*.xlsx|ODS文件(*.ods)|*.ods|CSV文件(*.csv)|*.csv"),
        1, QStringLiteral(".xls"));
    if (!source || source->isEmpty())
        return false;
    // A .csv holds one sheet, named like the file: nothing to choose.
    std::optional<QString> sheet;
    if (isCsv(*source))
        sheet = QFileInfo(*source).completeBaseName();
    else
        sheet = askFromList(
            QStringLiteral("指定工作表"),
            QStringLiteral("请指定所打开的Excel文件中的一个工作表(就是用EXCEL程序打开后位于界面左下角与数据相对应的标签名称，"
                           "一般默认的是“sheet1”)："),
            sheetsOf(*source), QStringLiteral("sheet1"), QStringLiteral("你必须指定一个工作表！"));
    if (!sheet)
        return false;
    const auto target = askNewFile(
        QStringLiteral("新建一个适合本软件的数据库文件(ACCESS文件),用于接收来自EXCEL的数据，请为它选个路径、命个名吧。"),
        QStringLiteral("所有文件(all files)|*.*|ACCESS文件(*.mdb)|*.mdb"));
    if (!target)
        return false;
    // The sheet is read and checked before the new file is made.
    ImportTable table;
    try {
        BusyScope busy(banner);
        table = readSheetSource(*source, *sheet);
    } catch (const ImportError &e) {
        tellFailure(e);
        return false;
    }
    if (!finish(*target, table, ImportKind::Sheet, banner))
        return false;
    prompter().info(QStringLiteral("导入成功了一半"),
                    QStringLiteral("EXCEL数据已经成功导入到新建的数据库中，"
                                   "但必须要完成后续的课程设定，才能正确的转换这些数据。"));
    handOverState(*target);
    return true;
}

bool importFromDatabase(BusyBanner *banner)
{
    startImport();
    const auto source = prompter().openFile(
        QStringLiteral("打开一个含有成绩信息的Access数据库。"),
        QStringLiteral("所有文件(all files)|*.*|成绩单文件(*.mdb)|*.mdb|Access 2007文件(*.accdb)|*.accdb"), 2,
        QStringLiteral(".mdb"));
    if (!source || source->isEmpty())
        return false;
    if (!QFileInfo::exists(*source)) {
        prompter().warn(Title, QStringLiteral("这是一个不存在的文件，请选一个已存在的！"));
        return false;
    }
    // The file is opened (and its password asked) right away, so that a
    // file that is no database is told before anything else is asked, and
    // its tables can be offered.
    const bool legacy = isAccessFile(*source);
    std::unique_ptr<Database> db;
    QStringList tables;
    try {
        if (legacy) {
            // A legacy Access file is read without its password.
            BusyScope busy(banner);
            tables = accessTableNames(*source);
        } else {
            db = openSource(*source);
            if (!db)
                return false;
            tables = sourceTables(*db);
        }
    } catch (const DbError &e) {
        prompter().warn(Failed, e.description());
        return false;
    }
    const auto name = askFromList(QStringLiteral("指定表名"),
                                  QStringLiteral("请指定所打开的Access文件中的一个包含学生成绩信息的表："), tables,
                                  QString(), QStringLiteral("你必须指定一个包含学生成绩信息的表！"));
    if (!name)
        return false;
    const auto target = askNewFile(QStringLiteral("新建这次的成绩单数据库，请为它命个名吧。"),
                                   QStringLiteral("所有文件(all files)|*.*|成绩单文件(*.mdb)|*.mdb"));
    if (!target)
        return false;
    ImportTable table;
    try {
        BusyScope busy(banner);
        table = legacy ? readAccessSource(*source, *name) : readDatabaseTable(*db, *name);
    } catch (const ImportError &e) {
        tellFailure(e);
        return false;
    } catch (const DbError &e) {
        prompter().warn(Failed, e.description());
        return false;
    }
    db.reset();
    if (!finish(*target, table, ImportKind::Database, banner))
        return false;
    prompter().warn(Title, QStringLiteral("新建的数据文件已经完成,但你还必须完成后续的设置！刚新建的文件在： ") +
                               QDir::toNativeSeparators(*target));
    handOverState(*target);
    return true;
}

}  // namespace qv
