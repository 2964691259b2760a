// 成绩合并 of the main window: choose a colleague's copy of the grade
// database and take over the scores still missing here.
#include "entry/frmmain.h"
#include "entry/merge.h"
#include "ui/data_grid.h"
#include "ui/prompter.h"
#include "ui/window_behaviours.h"
#include "state/database.h"
#include "state/global_state.h"
#include "ui/open_prompts.h"

#include <QFileInfo>

namespace qv {

namespace {
const QString Title = QStringLiteral("操作提示");

bool sameFile(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

void Frmmain::mergeGrades()
{
    const std::optional<QString> path =
        prompter().openFile(QStringLiteral("请选择一个由本程序或客户端程序创建的数据来源文件(.mdb)。"),
                            QStringLiteral("所有文件(all files)|*.*|成绩单文件(*.mdb)|*.mdb"), 2, QStringLiteral(".mdb"));
    if (!path || path->isEmpty())
        return;
    if (!QFileInfo::exists(*path)) {
        prompter().warn(Title, QStringLiteral("这是一个不存在的文件，请选一个已存在的！"));
        return;
    }
    if (sameFile(*path, gs().DatabasePath)) {
        prompter().warn(Title, QStringLiteral("你选择的文件，与现在的是同一个文件！请换一个。"));
        return;
    }
    Database *current = database();
    if (!current)
        return;
    // The source's password stays here: it never replaces the current database's.
    QString sourcePassword;
    std::unique_ptr<Database> source = openWithPasswordPrompt(*path, sourcePassword);
    if (!source)
        return;

    QString failure;
    {
        BusyScope busy(Framezt);
        try {
            const MergeResult r = qv::mergeGrades(*current, *source, readCourseNames(*current));
            if (!r.sourceHasTable)
                failure = QStringLiteral("数据来源文件中没有成绩信息表，没有合并任何成绩。请确定它确实是由本程序生成的成绩单数据库！");
        } catch (const DbError &e) {
            // The merge runs as one unit: nothing of it was kept.
            failure = e.text();
        }
        source.reset();
        TDBGrid1->refresh();
        TDBGrid1->moveLast();
    }
    if (!failure.isEmpty())
        prompter().warn(Title, failure);
}

}  // namespace qv
