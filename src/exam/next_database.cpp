// The grade database of the next examination: the settings tables of the
// current one and its mark sheet 登分册 as the student grade table xscj.
#include "exam/exam.h"

#include "state/database.h"
#include "settings/teachers.h"
#include "state/schema.h"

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

    // Whatever fails from here on, the file is removed when this command made
    // it (even half-made, by a create that failed after opening it); a file
    // that was there before is never touched.
    std::unique_ptr<Database> next;
    try {
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            r.problem = NextProblem::TargetExists;
            return r;
        }
        next = Database::create(target);
    } catch (const DbError &e) {
        if (e.number() == dberr::TableExists) {
            // Made by somebody else in the meantime.
            r.problem = NextProblem::TargetExists;
            return r;
        }
        removeDatabaseFiles(target);
        r.problem = NextProblem::Database;
        r.error = e.text();
        return r;
    }
    try {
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
        next.reset();
        removeDatabaseFiles(target);
        r.problem = NextProblem::Database;
        r.error = e.text();
    }
    return r;
}

}  // namespace qv::exam
