// The grade database of the next examination: the settings tables of the
// current one and its mark sheet 登分册 as the student grade table xscj.
#include "exam/exam.h"

#include "state/database.h"

namespace qv::exam {

QString NextResult::title() const
{
    return QStringLiteral("操作提示");
}

QString NextResult::message(const QString &target) const
{
    switch (problem) {
    case NextProblem::None:
        return QStringLiteral("你为下次考试新建的数据文件已经成功完成！原有的各种设置表也已成功导入。") + u'\r' +
               QStringLiteral("刚新建的文件在： ") + target +
               QStringLiteral("  。你可在本程序的开始页面，选择“打开原有数据”来打开它。");
    case NextProblem::TargetExists:
        return QStringLiteral("你新建的文件已经存在，请更换一个新的！");
    case NextProblem::NoMarkSheet:
        return QStringLiteral("登分册 不存在，请先点击左边的“生成考场考号、登分册”！");
    case NextProblem::CoursesDiffer:
        return QStringLiteral("登分册的课程与现在设置的课程不一致，请先重新“生成考场考号、登分册”！");
    case NextProblem::Database:
        return QStringLiteral("新建下次考试的数据文件时出错，没有生成新文件。") + u'\r' + error;
    }
    return {};
}

NextResult createNextDatabase(Database &source, const QString &target)
{
    (void)source;
    (void)target;
    NextResult r;
    r.problem = NextProblem::Database;
    r.error = QStringLiteral("not built yet");
    return r;
}

}  // namespace qv::exam
