/*
 * Carries a workbook's bytes to their file through a staging file in the target's folder. The
 * constructor refuses an existing target or a missing folder, clears leftovers and creates the
 * temporary file. write fills that file and verifies it, and commit then gives it the target's
 * name. Calls go in that order. writeFailedText builds the failure sentence that write and the
 * engine-specific writers share.
 */
#include "output/excel_file.h"

#include "output/excel_workbook.h"
#include "state/staging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv {

namespace {
QString shown(const QString &path) { return QDir::toNativeSeparators(path); }
}  // namespace

QString writeFailedText(const QString &target, const QString &code)
{
    QString text = QStringLiteral("写入文件“%1”时出错，文件没有导出。请检查磁盘是否已满，或者换一个文件夹后再试。").arg(shown(target));
    if (!code.isEmpty())
        text += QStringLiteral("（错误号：%1）").arg(code);
    return text;
}

StagedFile::StagedFile(const QString &target) : target_(target)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (info.exists() || info.isSymLink())
        throw ExcelError(QStringLiteral("文件“%1”已经存在，没有覆盖它。请换一个文件名。").arg(shown(target)));
    if (!QFileInfo(folder).isDir())
        throw ExcelError(QStringLiteral("文件夹“%1”不存在，请换一个文件夹。").arg(shown(folder)));
    // Clears what an interrupted earlier export to this same name left behind, before a new
    // staging file is made.
    removeLeftovers(info.absoluteFilePath());
    staged_ = StagingFile::create(info.absoluteFilePath());
    if (!staged_)
        throw ExcelError(QStringLiteral("无法在文件夹“%1”中写入文件，请换一个文件夹。").arg(shown(folder)));
    temp_ = staged_->path();
    // The workbook is an ordinary file, whatever the user's file mask.
    QFile::setPermissions(temp_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                     QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

StagedFile::~StagedFile() = default;

void StagedFile::write(const QByteArray &bytes)
{
    QFile f(temp_);
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ok = ok && f.write(bytes) == bytes.size();
    ok = ok && f.flush();
    if (f.isOpen())
        f.close();
    // The size is read from disk after closing, so a write the device took only in part still
    // fails. Once ok is false, each later check is skipped.
    ok = ok && f.error() == QFileDevice::NoError && QFileInfo(temp_).size() == bytes.size();
    if (!ok)
        throw ExcelError(writeFailedText(target_));
}

void StagedFile::commit()
{
    // The target is checked again because it may have appeared since the constructor ran.
    if (QFileInfo::exists(target_) || QFileInfo(target_).isSymLink())
        throw ExcelError(QStringLiteral("文件“%1”已经存在，没有覆盖它。请换一个文件名。").arg(shown(target_)));
    if (!staged_->moveTo(target_, false)) {
        // After a failed move, the target is checked once more, so a name taken in between gets
        // the "already exists" sentence rather than the general one.
        if (QFileInfo::exists(target_) || QFileInfo(target_).isSymLink())
            throw ExcelError(QStringLiteral("文件“%1”已经存在，没有覆盖它。请换一个文件名。").arg(shown(target_)));
        throw ExcelError(QStringLiteral("无法把导出的文件保存为“%1”，文件没有导出。请换一个文件名或文件夹后再试。").arg(shown(target_)));
    }
}

}  // namespace qv
