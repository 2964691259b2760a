// 成绩合并 of the main window: choose a colleague's copy of the grade
// database and take over the scores still missing here.
#include "entry/frmmain.h"
#include "entry/merge.h"
#include "output/data_grid.h"
#include "output/prompter.h"
#include "output/window_behaviours.h"
#include "state/database.h"
#include "state/global_state.h"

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

// Opens the source, asking for its password while the file wants one. The
// password is the source's own: the current database's password in the
// global state is left alone. nullptr when the user gave up or the file
// cannot be read (the reason was shown).
std::unique_ptr<Database> openSource(const QString &path)
{
    QString password;
    bool asked = false;
    for (;;) {
        try {
            return Database::open(path, password);
        } catch (const DbError &e) {
            if (e.number() != dberr::WrongPassword) {
                prompter().warn(Title, e.text());
                return nullptr;
            }
            if (asked)
                prompter().warn(Title, QStringLiteral("密码错误！"));
        }
        password = prompter().password();
        asked = true;
        if (password.isEmpty())
            return nullptr;
    }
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
    std::unique_ptr<Database> source = openSource(*path);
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
