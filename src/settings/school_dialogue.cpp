/*
 * Runs the school-and-grade dialogue. It opens its own connection when none is given, shows the
 * stored record and asks whether to change it, then reads the two names (old names or examples as
 * defaults) and checks them. After a last confirmation it replaces the record, and only then
 * updates the global names. Every early stop returns false before anything is written.
 */
#include "settings/school_dialogue.h"

#include "settings/school_grade.h"
#include "state/database.h"
#include "state/global_state.h"
#include "ui/prompter.h"

#include <memory>

namespace qv {

namespace {
const QString Title = QStringLiteral("操作提示");
const QString AskTitle = QStringLiteral("操作询问");
}  // namespace

bool askSchoolAndGrade(Database *db)
{
    // Holds a connection opened here so it is closed on every return path; db then points into it
    // and the rest of the function works the same either way.
    std::unique_ptr<Database> own;
    if (!db) {
        try {
            own = openCurrent();
        } catch (const DbError &e) {
            prompter().warn(Title, e.text());
            return false;
        }
        db = own.get();
    }
    // An existing record is shown first and its names are the boxes'
    // defaults (Enter keeps them); a missing or empty one is simply set.
    const std::optional<SchoolRecord> record = currentSchoolRecord(*db);
    if (record) {
        if (!prompter().ask(AskTitle, QStringLiteral("你现在的学校名称是“ ") + record->school +
                                          QStringLiteral(" ”，年级为“ ") + record->grade +
                                          QStringLiteral(" ”。如果你想更改它，就按“是”，如果不修改就按“否”。")))
            return false;
    }
    // A cancelled box gives nullopt, which becomes an empty text, so cancelling is refused by the
    // emptiness check below. Both boxes are shown before either name is checked.
    const QString school = prompter()
                               .input(QStringLiteral("录入学校名称"), QStringLiteral("请输入你的学校名称：(如：某某区实验学校)"),
                                      record ? record->school.trimmed() : QStringLiteral("某某区实验学校"))
                               .value_or(QString())
                               .trimmed();
    const QString grade = prompter()
                              .input(QStringLiteral("录入年级名称"), QStringLiteral("请输入年级名称：(如：九年级)"),
                                     record ? record->grade.trimmed() : QStringLiteral("九年级"))
                              .value_or(QString())
                              .trimmed();
    if (school.isEmpty()) {
        prompter().warn(Title, QStringLiteral("请录入有效的学校名称。"));
        return false;
    }
    if (grade.isEmpty()) {
        prompter().warn(Title, QStringLiteral("请录入有效的年级名称。"));
        return false;
    }
    // The width check runs only after both names are known to be non-empty; it reports the
    // school's problem first.
    if (const QString problem = schoolGradeProblem(school, grade); !problem.isEmpty()) {
        prompter().warn(Title, problem);
        return false;
    }
    if (!prompter().ask(AskTitle, QStringLiteral("你确实要将学校定为 ") + school + QStringLiteral(" ，年级定为") + grade +
                                      QStringLiteral(" 吗？")))
        return false;
    // A failed write leaves the global names unchanged and returns false.
    try {
        writeSchoolRecord(*db, school, grade);
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
        return false;
    }
    // The names are the database's only once they are stored.
    gs().SchoolName = school;
    gs().GradeName = grade;
    prompter().warn(Title, QStringLiteral("学校为 ") + school + QStringLiteral(" ，年级为") + grade +
                               QStringLiteral("的信息已经设置完成。"));
    return true;
}

}  // namespace qv
