// 个人成绩报告: one A4 page per student — the title (school, grade, class,
// name, 成绩报告), a table of every course (成绩, 班名次 and 级名次 of the
// course, 班平均, 级平均) and 总分 with its ranks, a bar chart of the
// student's score rates beside the class's and the grade's, and with earlier
// exams a line of the student's 级名次 over them.
//
// The figures come from the tables 生成统计表 writes: the class analysis
// table ("3") for the students, 总分 and its ranks, the single-subject
// ranking tables for each course's scores and grade ranks (the class rank
// of a course is the student's place among his class in that table), 级名次
// for the grade's 总分. The charts are ChartData drawn by the caller (the
// chart panel) into PNG pictures placed with PageWriter::image.
#pragma once

#include "comparison/trend.h"
#include "output/chart_data.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace qv {

class Database;
class PageWriter;

namespace reports {

// One line of the table: a course, or 总分 last. Texts as printed; the rates
// (score ÷ full marks, in percent) are NaN where there is no score.
struct ReportLine {
    QString course;
    QString score, classRank, gradeRank, classAverage, gradeAverage;
    double rate = 0, classRate = 0, gradeRate = 0;
};

struct StudentReport {
    QString number, name, klass;
    QVector<ReportLine> lines;  // the courses in kcinfo order, then 总分
    // With earlier exams: the label of each exam (第1次 … 本次) and the
    // student's 级名次 in it (NaN where the exam left him out).
    QStringList examLabels;
    QVector<double> examRanks;
};

struct ReportClass {
    int classNumber = 0;
    QString school, grade;
    QStringList courses;
    QVector<StudentReport> students;  // in the order of the class table
};

enum class Problem {
    None,
    NoClass,    // not a class 1 .. 30
    Missing,    // the class table, 级名次 or a single-subject table is missing: 生成统计表 first
    Database,   // the database failed; `error` says how
};

struct LoadResult {
    Problem problem = Problem::None;
    QString error;
    ReportClass data;
    bool ok() const { return problem == Problem::None; }
};

// The message of a problem, as the notice window and the CLI tell it.
QString problemText(Problem problem);

// Reads the reports of the students of a class.
LoadResult loadReports(Database &db, int classNumber);

// The position of the student a typed 学号 names (as typed, then by its
// numeric form); -1 when none.
int findStudent(const ReportClass &data, const QString &typed);

// Adds the 级名次 line: the earlier exams in order (第1次 …) and this one
// (本次), read as the grade trend reads them. An encrypted earlier file's
// password is asked once for all students; `callbacks.tell` hears each
// exam left out for a student.
void addRankHistory(Database &db, ReportClass &data, const QStringList &earlierPaths,
                    const trend::LinkCallbacks &callbacks);

// The charts of a student's page.
ChartData rateChart(const StudentReport &student);   // bars: 本人, 班平均, 级平均 per course
ChartData rankChart(const StudentReport &student);   // line: 级名次 per exam, 1 at the top

// "某某学校初三3班 张三 成绩报告".
QString reportTitle(const ReportClass &data, const StudentReport &student);

// Draws a chart as a PNG picture of the given size in pixels.
using ChartPicture = std::function<QByteArray(const ChartData &chart, const QSize &size)>;

// The pages of the chosen students (positions in data.students), one part
// and one page each, as one document; ends the document.
void printReports(PageWriter &w, const ReportClass &data, const QVector<int> &which, const ChartPicture &picture);

}  // namespace reports
}  // namespace qv
