// 个人成绩报告: the figures read from the analysis tables, the page layout on
// a recording writer (a part and a page per student, the title, the table,
// the chart pictures) and the notice window's 打印个人成绩报告.
#include "analysis/window_fixture.h"
#include "notices/frmcjd.h"
#include "notices/student_report.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

using namespace qv;
using namespace qv::test;

namespace {

// Records the charts asked for and hands back a stand-in picture.
struct Pictures {
    QVector<ChartData> charts;
    reports::ChartPicture picture()
    {
        return [this](const ChartData &c, const QSize &) {
            charts << c;
            return QByteArray("png");
        };
    }
};

}  // namespace

TEST(StudentReport, FiguresOfTheClassComeFromTheAnalysisTables)
{
    GradedYear y;  // class 1: 101 甲 96/80, 102 乙 95/60; 语文 full 120
    y.analyse();
    const reports::LoadResult r = reports::loadReports(*y.db, 1);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.data.students.size(), 2);
    const reports::StudentReport &jia = r.data.students[0];
    EXPECT_EQ(jia.name, "甲");
    ASSERT_EQ(jia.lines.size(), 3);
    const auto row = [](const reports::ReportLine &l) {
        return QStringList{l.course, l.score, l.classRank, l.gradeRank, l.classAverage, l.gradeAverage};
    };
    // 语文 of the grade: 120 96 95 71 24 23 (average 71.5); 数学: 100 100 80 60 30 29 (66.5).
    EXPECT_EQ(row(jia.lines[0]), (QStringList{"语文", "96", "1", "2", "95.5", "71.5"}));
    EXPECT_EQ(row(jia.lines[1]), (QStringList{"数学", "80", "1", "3", "70", "66.5"}));
    EXPECT_EQ(row(jia.lines[2]), (QStringList{"总分", "176", "1", "2", "165.5", "138"}));
    EXPECT_DOUBLE_EQ(jia.lines[0].rate, 80);  // 96 of 120
    EXPECT_EQ(row(r.data.students[1].lines[1]), (QStringList{"数学", "60", "2", "4", "70", "66.5"}));

    EXPECT_EQ(reports::loadReports(*y.db, 0).problem, reports::Problem::NoClass);
    y.db->dropTable("数学单科成绩排名");
    EXPECT_EQ(reports::loadReports(*y.db, 1).problem, reports::Problem::Missing);
}

TEST(StudentReport, OnePagePerStudentWithTitleTableAndCharts)
{
    GradedYear y;
    y.analyse();
    reports::LoadResult r = reports::loadReports(*y.db, 1);
    ASSERT_TRUE(r.ok());
    r.data.school = "一中";
    r.data.grade = "九年级";
    RecordingPageWriter w;
    Pictures pictures;
    reports::printReports(w, r.data, {0, 1}, pictures.picture());
    EXPECT_TRUE(w.ended);
    EXPECT_EQ(w.pageCount(), 2);
    EXPECT_EQ(w.partCount(), 2);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const QString name = r.data.students[page - 1].name;
        const QVector<PageOp> ops = w.pageOps(page);
        ASSERT_FALSE(ops.isEmpty());
        // The title first, bold, centred at the top.
        const PageOp &title = ops.first();
        EXPECT_EQ(title.text, "一中九年级1班 " + name + " 成绩报告");
        EXPECT_TRUE(title.bold);
        EXPECT_DOUBLE_EQ(title.y, 10);
        EXPECT_GT(title.x, PageWriter::RuleLeft);
        // The table: header, two courses and 总分, its columns at the same tab stops.
        const QStringList texts = w.texts(page);
        const int header = int(texts.indexOf("课程\t成绩\t班名次\t级名次\t班平均\t级平均"));
        ASSERT_GE(header, 0);
        EXPECT_TRUE(texts[header + 1].startsWith("语文\t"));
        EXPECT_TRUE(texts[header + 3].startsWith("总分\t"));
        // One picture, below the table, inside the page.
        int images = 0;
        for (const PageOp &op : ops)
            if (op.kind == PageOp::Image) {
                ++images;
                EXPECT_GT(op.y, ops[header + 1].y);
                EXPECT_LE(op.y2, PageWriter::PageHeight);
            }
        EXPECT_EQ(images, 1);
    }
    ASSERT_EQ(pictures.charts.size(), 2);
    // 甲's rates: 96/120, the class 95.5/120 and the grade 71.5/120, in percent.
    const ChartData &bars = pictures.charts[0];
    EXPECT_EQ(bars.kind, ChartData::Bar);
    EXPECT_EQ(bars.rowLabels, (QStringList{"语文", "数学", "总分"}));
    EXPECT_EQ(bars.columnLabels, (QStringList{"本人", "班平均", "级平均"}));
    EXPECT_DOUBLE_EQ(bars.value(0, 0), 80);
    EXPECT_DOUBLE_EQ(bars.value(0, 1), 79.58);
    EXPECT_DOUBLE_EQ(bars.value(0, 2), 59.58);

    // With earlier exams (the same file twice): a second picture, the 级名次 line.
    reports::addRankHistory(*y.db, r.data, {y.db->path(), y.fx.file("none.mdb")}, {});
    RecordingPageWriter w2;
    Pictures more;
    reports::printReports(w2, r.data, {1}, more.picture());
    EXPECT_EQ(w2.pageCount(), 1);
    ASSERT_EQ(more.charts.size(), 2);
    const ChartData &line = more.charts[1];
    EXPECT_EQ(line.kind, ChartData::Line);
    EXPECT_TRUE(line.ranks);
    EXPECT_EQ(line.rowLabels, (QStringList{"第1次", "第2次", "本次"}));
    EXPECT_DOUBLE_EQ(line.value(0, 0), 4);  // 乙 is 4th of the grade
    EXPECT_TRUE(std::isnan(line.value(1, 0)));  // no such file: a gap
    EXPECT_DOUBLE_EQ(line.value(2, 0), 4);
}

TEST(StudentReportWindow, PrintsTheClassOrTheChosenStudentInThePreview)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    QVector<QStringList> shown;
    QStringList captions;
    setPreviewHook([&](const RecordingPageWriter &doc, const QString &caption) {
        shown << doc.texts();
        captions << caption;
        EXPECT_EQ(doc.pageCount(), doc.partCount());
        return PreviewOutcome::Closed;
    });
    {
        Frmcjd w;
        p.clear();
        ASSERT_NE(w.Commandbg, nullptr);
        w.Combo2->setCurrentIndex(w.Combo2->findText("1"));
        p.no();  // no earlier exams
        w.Commandbg->click();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(captions[0], "打印个人成绩报告");
        const QString all = shown[0].join('\n');
        EXPECT_TRUE(all.contains("1班 甲 成绩报告"));
        EXPECT_TRUE(all.contains("1班 乙 成绩报告"));
        // One student chosen by number: his page only.
        w.Text3->setText("102");
        w.chooseStudent();
        p.clear();
        p.no();
        w.Commandbg->click();
        ASSERT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown[1].join('\n').contains("1班 乙 成绩报告"));
        EXPECT_FALSE(shown[1].join('\n').contains("甲"));
        EXPECT_EQ(p.kinds(), QStringList{"ask"});
    }
    setPreviewHook({});
}
