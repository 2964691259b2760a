// Demonstration grade databases: realistic names, classes and scores (with
// ties and a few blank scores), made through the same course-settings
// functions as the windows. Used by qorvane-cli demo, the benchmarks and tests.
#pragma once

#include <QString>
#include <QStringList>

namespace qv {

struct DemoOptions {
    int students = 3000;
    int classes = 30;       // classes 1 .. classes (at most 30)
    int courses = 9;        // at most 20
    quint32 seed = 1;
    double blankShare = 0.004;  // share of course scores left blank
};

// The usual course names, in the usual order (语文, 数学, 英语, 物理 ...).
QStringList demoCourseNames(int count);
// Full score of a demo course: 120 for 语文, 数学, 英语, 100 otherwise.
double demoFullScore(const QString &course);

// Makes a new grade database file with kcinfo, xscj, the default score bands
// and the students. Returns an empty text when done, otherwise what went
// wrong (a new file is removed again then).
QString makeDemoDatabase(const QString &path, const DemoOptions &options);

}  // namespace qv
