// The grade database of the next examination: the settings tables of the
// current one and its mark sheet 登分册 as the student grade table xscj.
#include "exam/exam.h"

#include "state/database.h"
#include "settings/teachers.h"
#include "state/schema.h"
#include "state/staging.h"

#include <QDir>

#include <QFileInfo>

#include <memory>

namespace qv::exam {

QString NextResult::title() const
{
    return QStringLiteral("操作提示");
}

QString NextResult::message(const QString &target) const
{
    switch (problem) {
    case NextProblem::None:
        return QStringLiteral("你为下次考试新建的数据文件已经成功完成！原有的各种设置表也已成功导入。") + u'\n' +
               QStringLiteral("刚新建的文件在： ") + target +
               QStringLiteral("  。你可在本程序的开始页面，选择“打开原有数据”来打开它。");
    case NextProblem::TargetExists:
        return QStringLiteral("你新建的文件已经存在，请更换一个新的！");
    case NextProblem::NoMarkSheet:
        return noMarkSheetMessage();
    case NextProblem::CoursesDiffer:
        return QStringLiteral("登分册的课程与现在设置的课程不一致，请先重新“生成考场考号、登分册”！");
    case NextProblem::Database:
        return QStringLiteral("新建下次考试的数据文件时出错，没有生成新文件。") + u'\n' + error;
    }
    return {};
}

NextResult createNextDatabase(Database &source, const QString &target)
{
    NextResult r;
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        r.problem = NextProblem::TargetExists;
        return r;
    }
    try {
        if (!source.tableExists(MarkSheet)) {
            r.problem = NextProblem::NoMarkSheet;
            return r;
        }
        // The mark sheet must be the one these courses give: 考号 学号 姓名 班级,
        // the courses in order, 总分.
        QStringList expected{QStringLiteral("考号"), QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级")};
        for (const CourseRecord &c : readCourseTable(source))
            expected << c.name;
        expected << QStringLiteral("总分");
        if (source.columnNames(MarkSheet) != expected) {
            r.problem = NextProblem::CoursesDiffer;
            return r;
        }
    } catch (const DbError &e) {
        r.problem = NextProblem::Database;
        r.error = e.text();
        return r;
    }

    // The new file is made under a hidden name beside its own and takes its
    // name only when it is complete (see state/staging.h): whatever fails, or
    // a kill, leaves no file of that name, and a file that was there before
    // is never touched.
    removeLeftovers(target);
    std::unique_ptr<StagingFile> staged = StagingFile::create(target);
    if (!staged) {
        r.problem = NextProblem::Database;
        r.error = QStringLiteral("无法在文件夹“%1”中写入文件。").arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()));
        return r;
    }
    try {
        std::unique_ptr<Database> next = Database::create(staged->path(), QString(), true);
        const QStringList settings{tbl::kcinfo, tbl::fsdinfo, tbl::teacher, QStringLiteral("wzfinfo"),
                                   tbl::xxnjinfo};
        for (const QString &t : settings) {
            if (!source.tableExists(t))
                continue;
            source.copyTableTo(t, *next, t);
            r.copied << t;
        }
        source.copyTableTo(MarkSheet, *next, tbl::xscj);
        r.copied << tbl::xscj;
    } catch (const DbError &e) {
        r.problem = NextProblem::Database;
        r.error = e.text();
        return r;
    }
    if (!staged->moveTo(target, false)) {
        r.problem = QFileInfo::exists(target) || QFileInfo(target).isSymLink() ? NextProblem::TargetExists
                                                                                : NextProblem::Database;
        r.error = QStringLiteral("无法把新文件保存为“%1”。").arg(QDir::toNativeSeparators(target));
    }
    return r;
}

}  // namespace qv::exam
