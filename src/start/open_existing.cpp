/*
 * Opens an existing grade database picked in the start window and offers to back it up.
 * openExistingGradeDatabase checks that the file exists and records it in the global state. It
 * then opens the file, asking for a password, requires both the course table and the grade table,
 * and on the user's yes drops its connection and calls backupDatabase. backupDatabase copies the
 * file into the backup folder under a name built from `when`. When the folder already holds 100 or
 * more files, it first offers to delete the .mdb files there.
 */
#include "start/open_existing.h"

#include "ui/open_prompts.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/open_database.h"
#include "state/schema.h"
#include "ui/prompter.h"
#include "ui/window_behaviours.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv {

namespace {
const QString Title = QStringLiteral("操作提示");
}  // namespace

void backupDatabase(const QString &path, BusyBanner *banner, const QDateTime &when)
{
    const QString folder = backupFolder();
    const QString target = QDir(folder).filePath(backupFileName(QFileInfo(path).fileName(), when));
    QString failure;
    {
        BusyScope busy(banner);
        if (QFileInfo(folder).isDir()) {
            const int count = countFolderFiles(folder);
            // Only files matching *.mdb are deleted, so other files stay in the folder and still
            // count toward the 100.
            if (count >= 100 &&
                prompter().ask(QStringLiteral("操作提示：备份文件太多了"),
                               QStringLiteral("你的备份文件夹 ") + QDir::toNativeSeparators(folder) +
                                   QStringLiteral(" 中,文件总数为 ") + QString::number(count) +
                                   QStringLiteral(" 个，是否要删除所有备份文件以释放磁盘空间？不过选择“否”之后，你可以手动删除无用的备份文件，以防误删有用的备份。"))) {
                const QDir dir(folder);
                for (const QString &f : dir.entryList({QStringLiteral("*.mdb")}, QDir::Files))
                    QFile::remove(dir.filePath(f));
                prompter().notice(Title, QStringLiteral("备份文件夹 ") + QDir::toNativeSeparators(folder) +
                                             QStringLiteral(" 中之前备份的所有数据文件已经全部删除。"));
            }
        }
        // A copy whose target name already exists is reported as a failure; nothing is ever
        // overwritten. Two backups of the same file with the same `when` therefore fail the second
        // time.
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            failure = QStringLiteral("75:路径/文件访问错误，不能创建备份文件夹 ") + QDir::toNativeSeparators(folder);
        else if (QFileInfo::exists(target) || !QFile::copy(path, target))
            failure = QStringLiteral("70:拒绝的权限，不能复制到 ") + QDir::toNativeSeparators(target);
    }
    // The message is shown after the busy scope has ended, so the banner is gone by then.
    if (!failure.isEmpty())
        prompter().warn(Title, failure);
    else
        prompter().warn(Title, QStringLiteral("为了防止您的误操作损坏原始数据，现已将打开的数据库文件:") +
                                   QDir::toNativeSeparators(path) + QStringLiteral(" ,备份到") +
                                   QDir::toNativeSeparators(target) +
                                   QStringLiteral(" 。如无需要，可定期删除备份文件夹。"));
}

bool openExistingGradeDatabase(const QString &path, BusyBanner *banner, const QDateTime &when)
{
    if (!QFileInfo::exists(path)) {
        prompter().warn(Title, QStringLiteral("这是一个不存在的文件，请选一个已存在的！"));
        return false;
    }
    gs().useDatabase(path, openmode::Existing);
    // The cleared password ensures that none left from an earlier file is used for this one.
    gs().DatabasePassword.clear();
    auto db = openWithPasswordPrompt(path, gs().DatabasePassword);
    if (!db)
        return false;
    const QString hint = QStringLiteral("请确定此数据库确实是由本程序生成的！否则请使用“新建：从ACCESS文件导入”功能来导入转换数据。");
    try {
        // Both tables must be present. A file missing either one is refused with the hint and is
        // not backed up.
        if (!db->tableExists(tbl::kcinfo)) {
            prompter().notice(Title, QStringLiteral("课程设置表不存在，") + hint);
            return false;
        }
        if (!db->tableExists(tbl::xscj)) {
            prompter().notice(Title, QStringLiteral("成绩信息表不存在，") + hint);
            return false;
        }
    } catch (const DbError &e) {
        prompter().warn(Title, e.description());
        return false;
    }
    // Answering no skips the backup, but the open still succeeds.
    if (prompter().ask(Title, QStringLiteral("您现在需要本程序自动给正在打开的数据做一个备份吗？\n"
                                             "建议当你第一次打开这个数据时还是做个备份吧，以防万一。"))) {
        db.reset();  // the file is copied with no connection on it
        backupDatabase(path, banner, when);
    }
    return true;
}

}  // namespace qv
