/*
 * Builds a grade database of nine courses and the requested number of students, then times work on
 * it in three blocks, each printing one line per step. The main window and then the single-course
 * entry window are opened on it in turn. A third block opens a fresh connection for the analysis
 * preparation and for clearing grades. YesPrompter is installed for the whole run and removed
 * before returning, because `yes` is a local of main. Each timer reading restarts its timer, so
 * the printed figures cover consecutive steps.
 */
#include "analysis/analysis_engine.h"
// Opening and scrolling the main grade window on a grade database of 100,000
// students, and the maintenance commands on it.
// Run: QT_QPA_PLATFORM=offscreen ./bench_main_window [students]
#include "entry/frmdklr.h"
#include "entry/frmmain.h"
#include "entry/maintenance.h"
#include "ui/data_grid.h"
#include "ui/prompter.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/schema.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>

using namespace qv;

namespace {

// Answers yes to every question, records nothing.
class YesPrompter : public Prompter {
public:
    void warn(const QString &, const QString &) override {}
    void info(const QString &, const QString &) override {}
    void notice(const QString &, const QString &) override {}
    bool ask(const QString &, const QString &) override { return true; }
    // Input gives back the offered default as if accepted; file choices give no value and the
    // password is empty.
    std::optional<QString> input(const QString &, const QString &, const QString &d) override { return d; }
    std::optional<QString> openFile(const QString &, const QString &, int, const QString &) override { return {}; }
    std::optional<QString> saveFile(const QString &, const QString &, int, const QString &) override { return {}; }
    QString password() override { return {}; }
};

// Used for the kcinfo rows, the xscj score columns and the clearGrades call at the end.
const QStringList Courses{"语文", "数学", "英语", "物理", "化学", "生物", "政治", "历史", "地理"};

void buildDatabase(const QString &path, int students)
{
    auto db = Database::create(path);
    db->exec(kcinfoCreateSql());
    for (const QString &c : Courses)
        db->exec(QStringLiteral("insert into kcinfo values(?,100,60,80,30)"), {c});
    db->exec(xscjCreateSql(Courses));
    // The student rows are written in one transaction and committed once, after the loop.
    Database::Transaction t(*db);
    QStringList marks;
    // For 9 courses this makes 13 placeholders: three text columns, the scores and one last
    // column, which is bound to null below.
    for (int i = 0; i < Courses.size() + 4; ++i)
        marks << QStringLiteral("?");
    Statement ins = db->prepare(QStringLiteral("insert into xscj values(%1)").arg(marks.join(u',')));
    auto *rng = QRandomGenerator::global();
    for (int i = 0; i < students; ++i) {
        const int cls = 1 + i % 30;
        // For example, i = 31 falls in class 2 and gets 学号 "202302000031": "2023", the class in
        // two digits, then i in six.
        QVariantList v{QStringLiteral("2023%1%2").arg(cls, 2, 10, QLatin1Char('0')).arg(i, 6, 10, QLatin1Char('0')),
                       QStringLiteral("学生%1").arg(i), QString::number(cls)};
        for (int c = 0; c < Courses.size(); ++c)
            v << (rng->bounded(20) == 0 ? QVariant() : QVariant(double(rng->bounded(1000)) / 10));
        v << QVariant();
        ins.run(v);
    }
    t.commit();
}

// Returns milliseconds since the last start or restart and restarts the timer, so each printf
// times only the step just before it.
double ms(QElapsedTimer &t)
{
    const double out = t.nsecsElapsed() / 1e6;
    t.restart();
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int students = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    YesPrompter yes;
    setPrompter(&yes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));

    QElapsedTimer t;
    t.start();
    buildDatabase(path, students);
    std::printf("students                           %d\n", students);
    std::printf("build the grade database           %8.1f ms\n", ms(t));

    // The main window is constructed after these point at the new file.
    gs().DatabasePath = path;
    gs().OpenMode = openmode::Existing;
    {
        Frmmain w;
        w.show();
        app.processEvents();
        std::printf("open the main window (shown)       %8.1f ms\n", ms(t));

        w.TDBGrid1->moveLast();
        app.processEvents();
        std::printf("grid to its last row (table order) %8.1f ms\n", ms(t));

        // Scrolling down page by page with the scroll bar, as a user drags it.
        w.showAllRows();
        app.processEvents();
        t.restart();
        QScrollBar *bar = w.TDBGrid1->view()->verticalScrollBar();
        int steps = 0;
        // At most 20 drags, stopping early once the model can fetch no more rows; qMax keeps the
        // mean finite when nothing was left to fetch.
        while (steps < 20 && w.TDBGrid1->model()->canFetchMore()) {
            bar->setValue(bar->maximum());
            app.processEvents();
            ++steps;
        }
        std::printf("one scroll-bar drag to the bottom  %8.2f ms (mean of %d)\n", ms(t) / qMax(1, steps), steps);

        w.Optionjx->setChecked(true);
        w.browse();
        app.processEvents();
        std::printf("view 总分降序                       %8.1f ms\n", ms(t));
        w.TDBGrid1->moveLast();
        app.processEvents();
        std::printf("grid to its last row (总分降序)     %8.1f ms\n", ms(t));
        // steps carries over from the first loop, so this untimed loop adds at most 20 more drags.
        while (steps < 40 && w.TDBGrid1->model()->canFetchMore()) {
            bar->setValue(bar->maximum());
            app.processEvents();
            ++steps;
        }
        w.Optionxh->setChecked(true);
        w.browse();
        app.processEvents();
        t.restart();
        for (int i = 0; i < 20 && w.TDBGrid1->model()->canFetchMore(); ++i) {
            bar->setValue(bar->maximum());
            app.processEvents();
        }
        std::printf("one drag to the bottom (以学号序)   %8.2f ms (mean of 20)\n", ms(t) / 20);

        w.moveLast();
        std::printf("最后一条                            %8.2f ms\n", ms(t));

        // 添加: a new student at the end of the table; the grid shows him.
        w.Optionxh->setChecked(false);
        w.showAllRows();
        app.processEvents();
        t.restart();
        constexpr int Adds = 5;
        // Adds five students to class 7, with 学号 999900 to 999904 and 88 in the first score box.
        for (int i = 0; i < Adds; ++i) {
            w.Combo1->setEditText(QStringLiteral("7"));
            w.Textxh->setText(QStringLiteral("99990%1").arg(i));
            w.Textxm->setText(QStringLiteral("新生%1").arg(i));
            w.Text1[0]->setText(QStringLiteral("88"));
            w.addStudent();
            app.processEvents();
        }
        std::printf("添加 (grid on the new last row)     %8.1f ms (mean of %d)\n", ms(t) / Adds, Adds);

        w.refreshTotalsCommand();
        std::printf("刷新总分                            %8.1f ms\n", ms(t));
        w.refreshClassesCommand();
        std::printf("刷新班级                            %8.1f ms\n", ms(t));
        // Switched off while the window still exists, just before it is destroyed at the end of
        // the block.
        setConfirmExit(&w, false);
    }
    {
        // 单科成绩录入: a student clicked near the top and one in the middle
        // of the table, then a score and Enter for him and each of the next
        // students. An Enter costs the same wherever the student stands.
        Frmdklr d;
        d.show();
        app.processEvents();
        QElapsedTimer t2;
        t2.start();
        // One row near the top and one in the middle; the printed row numbers are 1-based.
        for (const int at : {100, students / 2}) {
            t2.restart();
            // Set before the row is moved, as it would be for a real click in the grid.
            d.GridClicked = true;
            d.TDBGrid1->setCurrentRow(at);
            app.processEvents();
            std::printf("单科: click on row %-6d            %8.1f ms\n", at + 1, ms(t2));
            constexpr int Enters = 5;
            for (int i = 0; i < Enters; ++i) {
                d.Textfenshu->setText(QStringLiteral("77"));
                d.storeScore();
                app.processEvents();
            }
            std::printf("单科: Enter, then on row %-6d      %8.1f ms (mean of %d)\n", d.TDBGrid1->currentRow() + 1,
                        ms(t2) / Enters, Enters);
        }
    }
    {
        // A separate connection, opened after both windows have been destroyed.
        auto db = Database::open(path);
        QElapsedTimer t2;
        t2.start();
        prepareAnalysis(*db);
        std::printf("成绩分析 preparation                %8.1f ms\n", ms(t2));
        clearGrades(*db, Courses);
        std::printf("清空成绩                            %8.1f ms\n", ms(t2));
    }
    // Cleared so the global prompter no longer refers to `yes` once main returns.
    setPrompter(nullptr);
    return 0;
}
