/*
 * Builds grade databases in a test's own temporary folder and runs the command-line program for
 * end-to-end tests. gradeDb creates the kcinfo, xscj and fsdinfo tables, writes default bands and
 * then points the global state at the new file, so code that reads gs() sees this database.
 * addStudent and addSmallClass fill xscj afterwards, and smallGradeDb chains the two. The other
 * helpers read a file's bytes, catch a DbError's number, and start the program and wait for it.
 */
#include "support/fixtures.h"

#include "state/global_state.h"
#include "state/schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace qv::test {

// The folder and every file in it are removed when the fixture is destroyed.
Fixture::Fixture() { tmp_.setAutoRemove(true); }

QString Fixture::file(const QString &name) const { return tmp_.filePath(name); }

std::unique_ptr<Database> Fixture::gradeDb(const QString &name, const QList<CourseRow> &courses)
{
    auto db = Database::create(file(name));
    db->exec(kcinfoCreateSql());
    QStringList names;
    for (const CourseRow &c : courses) {
        // Each course's name, full mark and pass, excellent and low marks become one kcinfo row;
        // the names then give xscj one column per course, in that order.
        db->exec(QStringLiteral("insert into kcinfo values(?,?,?,?,?)"), {c.name, c.full, c.pass, c.excellent, c.low});
        names << c.name;
    }
    db->exec(xscjCreateSql(names));
    db->exec(fsdinfoCreateSql());
    writeDefaultBands(*db);
    gs().reset();
    gs().DatabasePath = file(name);
    gs().OpenMode = openmode::Existing;
    gs().setCourses(names);
    return db;
}

void Fixture::addStudent(Database &db, const QString &xh, const QString &xm, const QString &bj,
                         const QVariantList &scores, const QVariant &total)
{
    // Values go in the order 学号, 姓名, 班级, the scores, then the total, with one placeholder each;
    // for two courses that makes six.
    QVariantList v{xh, xm, bj};
    v += scores;
    v << total;
    QString marks;
    for (int i = 0; i < v.size(); ++i)
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    // Columns in table order; a 考号 column (when present) stays Null.
    const QStringList cols = db.columnNames(QStringLiteral("xscj"));
    // Every column except 考号 is named in table order, so the value count must match the table's
    // other columns one for one.
    QStringList names;
    for (const QString &c : cols)
        if (c != QStringLiteral("考号"))
            names << quoteName(c);
    db.exec(QStringLiteral("insert into xscj(%1) values(%2)").arg(names.join(QLatin1Char(',')), marks), v);
}

void Fixture::addSmallClass(Database &db, int count)
{
    addStudent(db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("1"), {80, 90}, 170);
    addStudent(db, QStringLiteral("1002"), QStringLiteral("李四"), QStringLiteral("2"), {70, QVariant()}, 70);
    if (count >= 3)
        addStudent(db, QStringLiteral("1003"), QStringLiteral("王五"), QStringLiteral("1"), {95, 60}, 155);
    if (count >= 4)
        addStudent(db, QStringLiteral("1004"), QStringLiteral("欧阳明"), QStringLiteral("1"), {88.5, 70}, 158.5);
}

QString Fixture::smallGradeDb(const QString &name)
{
    // Both courses take CourseRow's default marks: full 100, pass 60, excellent 80, low 30.
    auto db = gradeDb(name, {{"语文"}, {"数学"}});
    addSmallClass(*db, 2);
    return file(name);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The header is 16 bytes including its terminating NUL, so its size is given explicitly.
bool plainSqliteHeader(const QString &path) { return fileBytes(path).startsWith(QByteArray("SQLite format 3\0", 16)); }

// Only a DbError is caught; any other exception passes to the caller.
int dbErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.number();
    }
    return 0;
}

QString cliPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../qorvane-cli"); }

CliRun runCli(const QStringList &args)
{
    EXPECT_TRUE(QFileInfo(cliPath()).isExecutable()) << "qorvane-cli is missing: " << cliPath().toStdString();
    QProcess p;
    p.start(cliPath(), args);
    // Waits at most two minutes before reading the exit code and both outputs.
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace qv::test
