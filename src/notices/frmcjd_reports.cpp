// 打印个人成绩报告 of the notice window: the reports of the class chosen in
// Combo2, or of the one student chosen by 学号选定, with the 级名次 line of
// earlier exams when the user picks their files, shown in the preview.
#include "notices/frmcjd.h"

#include "notices/student_report.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "state/database.h"
#include "state/global_state.h"
#include "ui/chart_panel.h"
#include "ui/prompter.h"
#include "ui/window_behaviours.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

#include <algorithm>

namespace qv {

// Reads the report data of Combo2's class itself rather than through loadClass, picks one student
// or all of them, and optionally links earlier exams before previewing. single_ is read but never
// cleared here, so after 学号选定 each press prints that one student.
void Frmcjd::printStudentReports()
{
    const QString Tip = QStringLiteral("操作提示");
    const int c = notices::noticeClass(Combo2->currentText());
    if (c == 0) {
        prompter().notice(notices::problemTitle(notices::Problem::NoClass), notices::problemText(notices::Problem::NoClass));
        return;
    }
    Database *db = database();
    if (!db)
        return;
    reports::LoadResult r;
    {
        BusyScope busy(Framezt);
        r = reports::loadReports(*db, c);
    }
    if (!r.ok()) {
        prompter().notice(Tip, reports::problemText(r.problem));
        return;
    }
    // which holds indices into r.data.students: the one found student, or every student in table
    // order.
    QVector<int> which;
    if (single_) {
        const int found = reports::findStudent(r.data, Text3->text());
        if (found < 0) {
            prompter().notice(Tip, QStringLiteral("没有你要的人，请确认班级选择是否正确！"));
            return;
        }
        which << found;
    } else {
        for (int i = 0; i < r.data.students.size(); ++i)
            which << i;
    }
    if (which.isEmpty()) {
        prompter().notice(Tip, QStringLiteral("这个班没有学生，没有可以打印的个人成绩报告。"));
        return;
    }
    const auto &g = gs();
    // The school and grade set in the global state replace those read with the reports only when
    // they are not empty.
    if (!g.SchoolName.isEmpty())
        r.data.school = g.SchoolName;
    if (!g.GradeName.isEmpty())
        r.data.grade = g.GradeName;

    // Earlier exams for the 级名次 line: picked one by one, up to five.
    QStringList earlier;
    if (prompter().ask(QStringLiteral("打印询问"),
                       QStringLiteral("要在个人成绩报告上加上历次考试的级名次走势图吗？\n"
                                      "（需要选定以前考试的成绩数据库文件，最多五个，按考试的先后依次选定）"))) {
        // The loop ends after trend::MaxEarlier files or at the first cancelled dialog; the files
        // are taken in the order picked, which the prompt asks to be the order of the exams.
        while (earlier.size() < trend::MaxEarlier) {
            const auto path = prompter().openFile(QStringLiteral("选定第%1次考试的成绩数据库文件（按“取消”结束选定）")
                                                      .arg(earlier.size() + 1),
                                                  QStringLiteral("成绩数据库文件|*.mdb|所有文件|*.*"), 1,
                                                  QStringLiteral(".mdb"));
            if (!path)
                break;
            earlier << *path;
        }
    }
    if (!earlier.isEmpty()) {
        // What was left out is told once, after the linking, not per student.
        QStringList told;
        trend::LinkCallbacks callbacks;
        // Linking asks for a password through the prompter whenever it needs one; both arguments
        // of the request are ignored.
        callbacks.password = [](const QString &, bool) { return prompter().password(); };
        // Repeated messages are kept once, so one file missing for many students gives one line.
        callbacks.tell = [&told](const QString &, const QString &text) {
            if (!told.contains(text))
                told << text;
        };
        {
            BusyScope busy(Framezt);
            reports::addRankHistory(*db, r.data, earlier, callbacks);
        }
        if (!told.isEmpty()) {
            // With 13 distinct messages, for example, the first 10 are shown, followed by "……共 13
            // 条。".
            const int shown = std::min<int>(int(told.size()), 10);
            QString text = told.mid(0, shown).join(QLatin1Char('\n'));
            if (told.size() > shown)
                text += QStringLiteral("\n……共 %1 条。").arg(told.size());
            prompter().notice(Tip, QStringLiteral("级名次走势图中有些考试没有数据：\n") + text);
        }
    }
    QtPageWriter w(QStringLiteral("打印个人成绩报告"));
    // Charts are rendered to PNG by ChartPanel at the size each report asks for.
    reports::printReports(w, r.data, which,
                          [](const ChartData &chart, const QSize &size) { return ChartPanel::pngOf(chart, size); });
}

}  // namespace qv
