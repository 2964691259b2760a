// Grade databases of several exams for the trend tests: the current one
// (语文, 数学, 物理) and earlier ones made by this program, with or without a
// password, and by the older program as an Access file.
#pragma once

#include "analysis/analysis_engine.h"
#include "analysis/preparation.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/password.h"
#include "state/schema.h"
#include "support/fixtures.h"
#include "support/jet_writer.h"

#include <QFile>
#include <gtest/gtest.h>

namespace qv::test {

struct ExamStudent {
    QString number, name, klass;
    QVariantList scores;  // one per course
};

// An analysed grade database of these students; its path. The global state
// points at it afterwards.
inline QString makeExam(Fixture &fx, const QString &file, const QStringList &courses,
                        const QList<ExamStudent> &students)
{
    QList<CourseRow> rows;
    for (const QString &c : courses)
        rows << CourseRow{c};
    auto db = fx.gradeDb(file, rows);
    for (const ExamStudent &s : students) {
        double total = 0;
        for (const QVariant &v : s.scores)
            total += v.toDouble();
        Fixture::addStudent(*db, s.number, s.name, s.klass, s.scores, total);
    }
    AnalysisOptions o;
    o.classPresent = classesPresent(*db);
    const AnalysisResult r = generateStatistics(*db, o);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return fx.file(file);
}

// The exams of one student, 123 张三:
//   e1.mdb   语文 数学 only, 张三 first of the grade (级名次 1);
//   e2.mdb   without 张三;
//   e3.mdb   with the password "pw3", 张三 third (级名次 3);
//   old.mdb  the older program's Access file, 张三 级名次 5;
//   now.mdb  the current exam, 张三 second (级名次 2).
struct TrendExams {
    QString e1, e2, e3, old, now;
};

inline QString makeAccessExam(Fixture &fx, const QString &file)
{
    JetTable t;
    t.name = QStringLiteral("级名次");
    t.columns = {{QStringLiteral("学号"), JetColumn::Text, 20}, {QStringLiteral("姓名"), JetColumn::Text, 10},
                 {QStringLiteral("班级"), JetColumn::Text, 12}, {QStringLiteral("语文"), JetColumn::Single},
                 {QStringLiteral("数学"), JetColumn::Single},  {QStringLiteral("物理"), JetColumn::Single},
                 {QStringLiteral("总分"), JetColumn::Single},  {QStringLiteral("班名次"), JetColumn::Single},
                 {QStringLiteral("级名次"), JetColumn::Single}};
    t.rows = {{QStringLiteral("0124"), QStringLiteral("李四"), QStringLiteral("1"), 90.0, 90.0, 90.0, 270.0, 1.0, 1.0},
              {QStringLiteral("0123"), QStringLiteral("张三"), QStringLiteral("2"), 61.5, 62.0, 63.0, 186.5, 4.0, 5.0}};
    EXPECT_TRUE(writeJet4(fx.file(file), {t}));
    return fx.file(file);
}

inline TrendExams makeTrendExams(Fixture &fx)
{
    const QStringList three{QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("物理")};
    const QStringList two{QStringLiteral("语文"), QStringLiteral("数学")};
    TrendExams e;
    e.e1 = makeExam(fx, QStringLiteral("e1.mdb"), two,
                    {{"123", "张三", "2", {99.0, 98.0}}, {"124", "李四", "1", {70.0, 70.0}}});
    e.e2 = makeExam(fx, QStringLiteral("e2.mdb"), three, {{"124", "李四", "1", {70.0, 70.0, 70.0}}});
    e.e3 = makeExam(fx, QStringLiteral("e3.mdb"), three,
                    {{"124", "李四", "1", {90.0, 90.0, 90.0}},
                     {"125", "王五", "2", {85.0, 85.0, 85.0}},
                     {"123", "张三", "2", {70.0, 71.0, 72.0}}});
    setDatabasePassword(e.e3, QString(), QStringLiteral("pw3"));
    e.old = makeAccessExam(fx, QStringLiteral("old.mdb"));
    e.now = makeExam(fx, QStringLiteral("now.mdb"), three,
                     {{"124", "李四", "1", {95.0, 95.0, 95.0}},
                      {"123", "张三", "2", {80.0, 90.0, 70.0}},
                      {"125", "王五", "2", {60.0, 60.0, 60.0}}});
    return e;
}

// A text file that is no database at all.
inline QString makeTextFile(Fixture &fx, const QString &file)
{
    QFile f(fx.file(file));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("学号,姓名\n123,张三\n");
    return fx.file(file);
}

}  // namespace qv::test
