// The reader of legacy Access files, on .mdb files written by our own Jet 4
// writer (tests/support/jet_writer), and on damaged and foreign files.
#include "state/access_reader.h"
#include "state/database.h"
#include "support/jet_writer.h"
#include "support/scripted_prompter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

using namespace qv;
using test::JetColumn;
using test::JetTable;

namespace {

// Every column type the reader maps, a Null in each column of the last row.
JetTable everyType(int rows)
{
    JetTable t;
    t.name = QStringLiteral("成绩");
    t.columns = {{"学号", JetColumn::Text, 20},     {"姓名", JetColumn::Text, 10},  {"语文", JetColumn::Double},
                 {"班级", JetColumn::Long},         {"座号", JetColumn::Integer},   {"组", JetColumn::Byte},
                 {"住校", JetColumn::Bool},         {"生日", JetColumn::Date},      {"备注", JetColumn::Memo},
                 {"照片", JetColumn::Ole},          {"学费", JetColumn::Currency},  {"身高", JetColumn::Single}};
    for (int i = 0; i < rows; ++i)
        t.rows.append({QStringLiteral("2024%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("学生%1").arg(i),
                       72.3 + i, i % 7 + 1, -i, i % 200, i % 2 == 0, QDate(2010, 1, 1).addDays(i),
                       QStringLiteral("第%1行").arg(i), QByteArray("\x89PNG", 4), 1250.25, 1.62});
    QVariantList nulls;
    for (int c = 0; c < t.columns.size(); ++c)
        nulls.append(QVariant());
    t.rows.append(nulls);
    return t;
}

class AccessReader : public ::testing::Test {
protected:
    QString file(const QString &name) const { return dir_.filePath(name); }
    QString write(const QString &name, const QList<JetTable> &tables)
    {
        const QString path = file(name);
        EXPECT_TRUE(test::writeJet4(path, tables));
        return path;
    }
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(AccessReader, ListsUserTablesInFileOrder)
{
    JetTable hidden{QStringLiteral("MSysAccessStorage"), {{"Id", JetColumn::Long}}, {{1}}, true};
    const QString path =
        write("a.mdb", {everyType(2), hidden, JetTable{QStringLiteral("Sheet1"), {{"a", JetColumn::Long}}, {{1}}}});
    EXPECT_TRUE(isAccessFile(path));
    EXPECT_EQ(accessTableNames(path), (QStringList{"成绩", "Sheet1"}));
}

TEST_F(AccessReader, EveryTypeReadsBackMapped)
{
    const QString path = write("t.mdb", {everyType(300)});
    const ForeignTable t = readAccessTable(path, QStringLiteral("成绩"));
    EXPECT_EQ(t.name, "成绩");
    QStringList names, types;
    for (const ForeignColumn &c : t.columns) {
        names << c.name;
        types << c.type;
    }
    // The OLE column 照片 is left out.
    EXPECT_EQ(names, (QStringList{"学号", "姓名", "语文", "班级", "座号", "组", "住校", "生日", "备注", "学费", "身高"}));
    EXPECT_EQ(types, (QStringList{"text", "text", "double", "long", "long", "long", "long", "text", "text", "double",
                                  "double"}));
    ASSERT_EQ(t.rows.size(), 301);
    const QVariantList &r = t.rows[1];
    ASSERT_EQ(r.size(), 11);
    EXPECT_EQ(r[0], QVariant(QStringLiteral("20240001")));
    EXPECT_EQ(r[1], QVariant(QStringLiteral("学生1")));
    EXPECT_EQ(r[2].typeId(), QMetaType::Double);
    EXPECT_EQ(r[2].toDouble(), 73.3);
    EXPECT_EQ(r[3], QVariant(qint64(2)));
    EXPECT_EQ(r[4], QVariant(qint64(-1)));
    EXPECT_EQ(r[5], QVariant(qint64(1)));
    EXPECT_EQ(r[6], QVariant(qint64(0)));  // no
    EXPECT_EQ(t.rows[0][6], QVariant(qint64(-1)));  // yes
    EXPECT_EQ(r[7], QVariant(QStringLiteral("2010-01-02")));
    EXPECT_EQ(r[8], QVariant(QStringLiteral("第1行")));
    EXPECT_EQ(r[9], QVariant(1250.25));
    EXPECT_EQ(r[10], QVariant(1.62));  // a single reads as its shortest decimal
    EXPECT_EQ(t.rows[299][0], QVariant(QStringLiteral("20240299")));
    EXPECT_EQ(t.rows[299][5], QVariant(qint64(99)));
    // Nulls stay Null; a yes/no without a value reads as no.
    const QVariantList &last = t.rows[300];
    for (int c = 0; c < last.size(); ++c) {
        if (c == 6)
            EXPECT_EQ(last[c], QVariant(qint64(0)));
        else
            EXPECT_TRUE(last[c].isNull()) << c;
    }
}

TEST_F(AccessReader, DateWithTimeOfDay)
{
    JetTable t{QStringLiteral("d"), {{"t", JetColumn::Date}}, {{QDateTime(QDate(2024, 9, 1), QTime(8, 30, 5))}}};
    const QString path = write("d.mdb", {t});
    EXPECT_EQ(readAccessTable(path, "d").rows.value(0).value(0), QVariant(QStringLiteral("2024-09-01 08:30:05")));
}

// An Access 97 file written on a Chinese system keeps its texts in code
// page 936: names and values read as Chinese.
TEST_F(AccessReader, Access97FileFromAChineseSystem)
{
    JetTable t{QStringLiteral("学生成绩"),
               {{"学号", JetColumn::Text, 10}, {"姓名", JetColumn::Text, 8}, {"语文", JetColumn::Double},
                {"班级", JetColumn::Integer}, {"备注", JetColumn::Memo}, {"团员", JetColumn::Bool}},
               {}};
    for (int i = 0; i < 150; ++i)
        t.rows.append({QStringLiteral("%1").arg(1001 + i), QStringLiteral("欧阳明%1").arg(i), 88.5 + i, i % 4 + 1,
                       QStringLiteral("转学"), i % 3 == 0});
    const QString path = file("old97.mdb");
    // Protected by a database password: read without it, nothing asked.
    ASSERT_TRUE(test::writeBytes(path, test::jet3File({t}, 936, "GB18030", "laoshi")));
    test::ScriptedPrompter p;
    EXPECT_EQ(accessTableNames(path), QStringList{"学生成绩"});
    const ForeignTable r = readAccessTable(path, QStringLiteral("学生成绩"));
    ASSERT_EQ(r.columns.size(), 6);
    EXPECT_EQ(r.columns[1].name, "姓名");
    EXPECT_EQ(r.columns[3].type, "long");
    ASSERT_EQ(r.rows.size(), 150);
    EXPECT_EQ(r.rows[149], (QVariantList{QStringLiteral("1150"), QStringLiteral("欧阳明149"), 237.5, qint64(2),
                                         QStringLiteral("转学"), qint64(0)}));
    EXPECT_EQ(r.rows[0][5], QVariant(qint64(-1)));
    EXPECT_TRUE(p.boxes.isEmpty());
}

// Memos too long for a row live on pages of their own, one page or a chain
// of them; they read back whole, however long.
TEST_F(AccessReader, LongMemosReadWhole)
{
    QString onePage, chain;
    for (int i = 0; i < 1500; ++i)
        onePage += QChar(u'a' + i % 26);
    for (int i = 0; i < 30000; ++i)
        chain += QChar(0x4e00 + i % 2000);
    JetTable t{QStringLiteral("m"),
               {{"n", JetColumn::Long}, {"备注", JetColumn::Memo}, {"图", JetColumn::Ole}},
               {{1, onePage, QByteArray(5000, 'x')}, {2, chain, QVariant()}, {3, QStringLiteral("短"), QVariant()}}};
    const QString path = write("memo.mdb", {t});
    const ForeignTable r = readAccessTable(path, "m");
    ASSERT_EQ(r.rows.size(), 3);
    EXPECT_EQ(r.rows[0], (QVariantList{qint64(1), onePage}));
    EXPECT_EQ(r.rows[1][1].toString().size(), chain.size());
    EXPECT_EQ(r.rows[1][1], QVariant(chain));
    EXPECT_EQ(r.rows[2], (QVariantList{qint64(3), QStringLiteral("短")}));

    // Longer than any memo typed in Access: refused, never cut short.
    QString huge;
    for (int i = 0; i < 90000; ++i)
        huge += QChar(0x4e00 + i % 2000);
    const QString hugePath = write("huge.mdb", {JetTable{QStringLiteral("m"), {{"备注", JetColumn::Memo}}, {{huge}}}});
    try {
        readAccessTable(hugePath, "m");
        ADD_FAILURE() << "a memo was read in part";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), dberr::CannotOpen);
        EXPECT_TRUE(e.description().contains("备注")) << e.description().toStdString();
    }
}

TEST_F(AccessReader, NameFoundExactFirstThenIgnoringCase)
{
    JetTable upper{QStringLiteral("Sheet1"), {{"a", JetColumn::Long}}, {{1}}};
    JetTable lower{QStringLiteral("sheet1"), {{"a", JetColumn::Long}}, {{2}}};
    const QString path = write("n.mdb", {upper, lower});
    EXPECT_EQ(readAccessTable(path, "sheet1").rows.value(0).value(0), QVariant(qint64(2)));
    EXPECT_EQ(readAccessTable(path, "Sheet1").rows.value(0).value(0), QVariant(qint64(1)));
    EXPECT_EQ(readAccessTable(path, "SHEET1").name, "Sheet1");
    try {
        readAccessTable(path, "Sheet1$");
        FAIL() << "a missing table must be refused";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), dberr::TableMissing);
        EXPECT_TRUE(e.description().contains("Sheet1$"));
    }
}

TEST_F(AccessReader, MissingForeignAndUnreadableFiles)
{
    QFile text(file("a.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("学号,姓名\n1,张三\n");
    text.close();
    auto db = Database::create(file("g.mdb"));
    db.reset();
    // Looks like Access but is cut after its first page.
    QFile cut(file("cut.mdb"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(test::jet4File({everyType(1)}).left(4096));
    cut.close();
    // An Access 2010 header over pages that read as noise, as an encrypted
    // .accdb does without its key.
    QByteArray ace = test::jet4File({everyType(1)});
    std::memcpy(ace.data() + 4, "Standard ACE DB", 16);
    ace[0x14] = 3;
    QRandomGenerator noise(7);
    for (qsizetype i = 4096; i < ace.size(); ++i)
        ace[i] = char(noise.bounded(256));
    QFile accdb(file("locked.accdb"));
    ASSERT_TRUE(accdb.open(QIODevice::WriteOnly));
    accdb.write(ace);
    accdb.close();
    EXPECT_TRUE(isAccessFile(file("locked.accdb")));
    const struct {
        QString path;
        int number;
    } cases[] = {
        {file("locked.accdb"), dberr::CannotOpen},
        {file("none.mdb"), dberr::FileNotFound},
        {file("a.txt"), dberr::NotGradeDatabase},
        {file("g.mdb"), dberr::NotGradeDatabase},
        {file("cut.mdb"), dberr::CannotOpen},
    };
    for (const auto &c : cases) {
        for (int what = 0; what < 2; ++what) {
            try {
                if (what == 0)
                    accessTableNames(c.path);
                else
                    readAccessTable(c.path, "成绩");
                ADD_FAILURE() << c.path.toStdString() << " was read";
            } catch (const DbError &e) {
                EXPECT_EQ(e.number(), c.number) << c.path.toStdString();
                EXPECT_FALSE(e.description().isEmpty());
            }
        }
    }
}

// Damaged copies of a sound file: bytes overwritten at random, and cuts.
// Each one is either read or refused with an error; the program never
// crashes, whatever libmdb does with it.
TEST_F(AccessReader, DamagedFilesGiveAnErrorNotACrash)
{
    const QByteArray sound = test::jet4File({everyType(60)});
    QRandomGenerator rng(20261213);
    int refused = 0, read = 0;
    for (int i = 0; i < 40; ++i) {
        QByteArray bytes = sound;
        if (i % 4 == 3) {
            bytes.truncate(4096 + int(rng.bounded(int(sound.size()) - 4096)));
        } else {
            // Leave the first page alone so that libmdb gets past its header.
            for (int k = 0; k < 24; ++k)
                bytes[4096 + int(rng.bounded(int(sound.size()) - 4096))] = char(rng.bounded(256));
        }
        const QString path = file(QStringLiteral("bad-%1.mdb").arg(i));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        try {
            for (const QString &name : accessTableNames(path))
                readAccessTable(path, name);
            ++read;
        } catch (const DbError &e) {
            EXPECT_TRUE(e.number() == dberr::CannotOpen || e.number() == dberr::TableMissing) << e.number();
            ++refused;
        }
    }
    EXPECT_EQ(read + refused, 40);
    EXPECT_GT(refused, 0);
}

// A file libmdb itself crashes on (found by the fuzz target, which walks it in
// process): the reading child dies and the file is refused, the program lives on.
TEST_F(AccessReader, AFileLibmdbCrashesOnIsRefused)
{
    const QString path = QStringLiteral(QV_CRASHES_DIR "/access-libmdb-map-find-next.mdb");
    ASSERT_TRUE(QFileInfo::exists(path));
    try {
        for (const QString &name : accessTableNames(path))
            readAccessTable(path, name);
        ADD_FAILURE() << "the file was read";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.number() == dberr::CannotOpen || e.number() == dberr::TableMissing) << e.number();
    }
}

// The damaged spreadsheets are no Access files: refused before libmdb sees them.
TEST_F(AccessReader, DamagedSpreadsheetCorpusIsNotAccess)
{
    const QDir corpus(QStringLiteral(QV_DAMAGED_DIR));
    const QStringList files = corpus.entryList({"*.xls", "*.xlsx", "*.ods"}, QDir::Files);
    ASSERT_GT(files.size(), 20);
    for (const QString &name : files) {
        try {
            accessTableNames(corpus.filePath(name));
            ADD_FAILURE() << name.toStdString() << " was read";
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), dberr::NotGradeDatabase) << name.toStdString();
        }
    }
}

// What Access 2007-2019 files hold that an Access 2000 file does not: the
// version of Access 2010 (0x103, ACE 14), rows moved to another page by an
// edit, a column of extended date/time (skipped and named) and the table
// MSysCompactError of a repaired file, which is not the user's.
TEST_F(AccessReader, ReadsWhatLibmdbReadsOfNewerFiles)
{
    JetTable t;
    t.name = QStringLiteral("学生");
    t.columns = {{"学号", JetColumn::Text, 20}, {"考试时间", JetColumn::DateTimeExtended}, {"语文", JetColumn::Double}};
    for (int i = 0; i < 6; ++i)
        t.rows.append({QStringLiteral("s%1").arg(i), QStringLiteral("0000000000000:0000000000000:7"), 60.0 + i});
    t.movedRows = {1, 4};
    JetTable compact{QStringLiteral("MSysCompactError"), {{"ErrorCode", JetColumn::Long}}, {{1}}};
    const QString path = file(QStringLiteral("2010.accdb"));
    ASSERT_TRUE(test::writeBytes(path, test::jet4File({compact, t}, 0x103)));

    EXPECT_EQ(accessTableNames(path), QStringList{QStringLiteral("学生")});
    const ForeignTable got = readAccessTable(path, QStringLiteral("学生"));
    EXPECT_EQ(got.skipped, QStringList{QStringLiteral("考试时间")});
    ASSERT_EQ(got.columns.size(), 2);
    EXPECT_EQ(got.columns[1].name, QStringLiteral("语文"));
    QStringList ids;
    for (const QVariantList &r : got.rows)
        ids << r.value(0).toString() + QLatin1Char('=') + r.value(1).toString();
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"s0=60", "s1=61", "s2=62", "s3=63", "s4=64", "s5=65"}));
}
