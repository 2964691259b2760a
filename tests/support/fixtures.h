// Small grade databases built for a test, in a temporary folder.
#pragma once

#include "state/database.h"

#include <QTemporaryDir>
#include <QVariantList>
#include <functional>
#include <memory>

namespace qv::test {

struct CourseRow {
    QString name;
    double full = 100, pass = 60, excellent = 80, low = 30;
};

class Fixture {
public:
    Fixture();
    QString dir() const { return tmp_.path(); }
    QString file(const QString &name) const;

    // A grade database with kcinfo, xscj (and default bands) for these courses.
    // Also points the global state at it (mode 2, no password).
    std::unique_ptr<Database> gradeDb(const QString &name, const QList<CourseRow> &courses);
    // Adds a student row: 学号, 姓名, 班级, then one value per course (Null: QVariant()).
    static void addStudent(Database &db, const QString &xh, const QString &xm, const QString &bj,
                           const QVariantList &scores, const QVariant &total = {});

    // The small class most window tests start from (two courses of 100):
    // 1001 张三 class 1 80/90 (170), 1002 李四 class 2 70/blank (70), then as
    // many of 1003 王五 class 1 95/60 (155) and 1004 欧阳明 class 1 88.5/70
    // (158.5) as `count` asks for (2 to 4).
    static void addSmallClass(Database &db, int count = 3);
    // A grade database of two courses holding the first two students of the
    // small class; its path.
    QString smallGradeDb(const QString &name);

private:
    QTemporaryDir tmp_;
};

// The bytes of a file (empty when it cannot be read).
QByteArray fileBytes(const QString &path);
// True when a file starts with the header of a plain SQLite database, as a
// grade database without a password does.
bool plainSqliteHeader(const QString &path);

// The DbError number a call throws; 0 when it throws none.
int dbErrorOf(const std::function<void()> &f);

// What qorvane-cli answered: its exit code and what it wrote.
struct CliRun {
    int code = -1;
    QString out, err;
};
// The program sits at the top of the build folder, the tests one below.
QString cliPath();
// Runs qorvane-cli as a user runs it; a missing program is a failure.
CliRun runCli(const QStringList &args);

}  // namespace qv::test
