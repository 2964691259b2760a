// Staging files: what a killed writer leaves beside a file is removed by the
// next open of that file; a living writer's file and files of other names
// are never touched.
#include "state/database.h"
#include "state/staging.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv;

namespace {

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void touch(const QString &path, const QByteArray &bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A writer killed half-way: a child makes a staging file beside `target`,
// writes into it and a journal beside it, and dies without cleaning up.
QString killedWriter(const QString &target)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::unique_ptr<StagingFile> s = StagingFile::create(target, target);
        if (s) {
            QFile f(s->path());
            if (f.open(QIODevice::WriteOnly))
                f.write("SQLite format 3\0 the plain copy", 31);
            QFile j(s->path() + "-journal");
            if (j.open(QIODevice::WriteOnly))
                j.write("journal");
            const QByteArray name = QFile::encodeName(s->path());
            if (::write(pipeFds[1], name.constData(), size_t(name.size())) < 0)
                ::_exit(2);
        }
        ::_exit(0);  // as a kill: no destructor runs
    }
    ::close(pipeFds[1]);
    QByteArray name;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        name.append(buf, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QFile::decodeName(name);
}

}  // namespace

TEST(Staging, NamesOfOurOwnOnly)
{
    const struct {
        const char *file;
        bool ours;
    } cases[] = {
        {".g.mdb.0a1b2c3d.tmp", true},
        {".g.mdb.0a1b2c3d.tmp-journal", true},
        {".g.mdb.0a1b2c3d.tmp-wal", true},
        {".g.mdb.0a1b2c3d.tmp-shm", true},
        {"g.mdb.0a1b2c3d.tmp", false},         // not hidden
        {".g.mdb.0A1B2C3D.tmp", false},        // we write small hex digits
        {".g.mdb.0a1b2c3.tmp", false},         // seven digits
        {".g.mdb.0a1b2c3dd.tmp", false},
        {".g.mdb.0a1b2c3g.tmp", false},
        {".g.mdb.0a1b2c3d.tmp.bak", false},
        {".g.mdb.0a1b2c3d.tmp-journal2", false},
        {".h.mdb.0a1b2c3d.tmp", false},        // another file's
        {".x.g.mdb.0a1b2c3d.tmp", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isStagingName(QString::fromUtf8(c.file), "g.mdb"), c.ours) << c.file;
}

TEST(Staging, TheNextOpenRemovesWhatAKilledWriterLeft)
{
    test::Fixture fx;
    const QString path = fx.smallGradeDb("g.mdb");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString left = killedWriter(path);
    ASSERT_FALSE(left.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(left));
    ASSERT_TRUE(QFileInfo::exists(left + "-journal"));
    // The copy of a private file is private too.
    EXPECT_EQ(QFile::permissions(left) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // Journals whose copy is gone, and files that only look like ours.
    touch(fx.file(".g.mdb.00000000.tmp-journal"));
    const QStringList foreign{".g.mdb.0A1B2C3D.tmp", ".g.mdb.123.tmp", "g.mdb.12345678.tmp", ".h.mdb.12345678.tmp",
                              ".g.mdb.12345678.tmp.bak"};
    for (const QString &f : foreign)
        touch(fx.file(f));
    // A link that looks like ours is not ours either.
    ASSERT_TRUE(QFile::link(fx.file("elsewhere"), fx.file(".g.mdb.abcdef01.tmp")));
    // A writer that is alive keeps its file.
    const std::unique_ptr<StagingFile> living = StagingFile::create(path);
    ASSERT_TRUE(living);

    Database::open(path);

    QStringList expected = foreign;
    expected << "g.mdb" << ".g.mdb.abcdef01.tmp" << QFileInfo(living->path()).fileName();
    expected.sort();
    EXPECT_EQ(filesIn(fx.dir()), expected);
}

TEST(Staging, MovesWithoutReplacingUnlessAsked)
{
    test::Fixture fx;
    const QString target = fx.file("new.xlsx");
    touch(target, "there before");
    {
        const std::unique_ptr<StagingFile> s = StagingFile::create(target);
        ASSERT_TRUE(s);
        touch(s->path(), "new");
        EXPECT_FALSE(s->moveTo(target, false));
        EXPECT_EQ(test::fileBytes(target), "there before");
        ASSERT_TRUE(QFile::link(fx.file("nowhere"), fx.file("dangling.xlsx")));
        EXPECT_FALSE(s->moveTo(fx.file("dangling.xlsx"), false));
        EXPECT_TRUE(QFileInfo(fx.file("dangling.xlsx")).isSymLink());
        EXPECT_TRUE(s->moveTo(target, true));
    }
    EXPECT_EQ(test::fileBytes(target), "new");
    EXPECT_EQ(filesIn(fx.dir()), (QStringList{"dangling.xlsx", "new.xlsx"}));
    // A writer that gives up leaves nothing.
    EXPECT_TRUE(StagingFile::create(target));
    EXPECT_EQ(filesIn(fx.dir()), (QStringList{"dangling.xlsx", "new.xlsx"}));
}
