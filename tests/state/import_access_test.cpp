// Import of a table of a legacy Access file, written by our own Jet 4 writer.
#include "settings/course_settings.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/import_source.h"
#include "state/schema.h"
#include "support/fixtures.h"
#include "support/jet_writer.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;
using test::JetColumn;
using test::JetTable;

// The table is found ignoring case, its types mapped (integers long, yes/no
// -1/0, currency double, dates text, pictures left out), 考号 is a course
// candidate, and a class stored as an integer reaches xscj as "3".
TEST(ImportAccess, TableOfALegacyFileBecomesTheNewGradeDatabase)
{
    test::Fixture fx;
    // Nine columns, one of each type the import maps, including a picture column that must be left
    // out.
    JetTable t;
    t.name = QStringLiteral("Scores");
    t.columns = {{"考号", JetColumn::Text, 10}, {"学号", JetColumn::Text, 20}, {"姓名", JetColumn::Text, 10},
                 {"班级", JetColumn::Long},     {"语文", JetColumn::Single},   {"数学", JetColumn::Currency},
                 {"住校", JetColumn::Bool},     {"生日", JetColumn::Date},     {"照片", JetColumn::Ole}};
    // The second row leaves 语文, 生日 and 照片 empty, to check that a missing value stays Null after
    // the import.
    t.rows = {{"0101", "2024001", "张三", 3, 88.5, 90.25, true, QDate(2010, 5, 1), QByteArray("\x89PNG", 4)},
              {"0102", "2024002", "李四", 12, QVariant(), 61, false, QVariant(), QVariant()}};
    const QString source = fx.file("old.mdb");
    ASSERT_TRUE(test::writeJet4(source, {t}));

    // The lambda returns the kind of the ImportError, or NotWritten when nothing throws, so a
    // missing failure shows up as a mismatch with NoTable.
    EXPECT_EQ([&] {
        try {
            readAccessSource(source, QStringLiteral("成绩"));
        } catch (const ImportError &e) {
            return e.kind();
        }
        return ImportError::NotWritten;
    }(),
              ImportError::NoTable);

    // The lower-case name finds the table, but table.name keeps the spelling stored in the file.
    const ImportTable table = readAccessSource(source, QStringLiteral("scores"));
    EXPECT_EQ(table.name, "Scores");
    EXPECT_EQ(table.columnNames(), (QStringList{"考号", "学号", "姓名", "班级", "语文", "数学", "住校", "生日"}));
    QStringList types;
    for (const auto &c : table.columns)
        types << c.type;
    EXPECT_EQ(types, (QStringList{"text", "text", "text", "long", "double", "double", "long", "text"}));
    // Entries are indexed from 1 by column position: entry 1 is 考号, entry 2 (学号, a fixed column)
    // stays empty, and entry 5 is 语文.
    const auto entries = importColumnEntries(table.columnNames(), ImportKind::Database);
    EXPECT_EQ(entries[1], "考号");
    EXPECT_TRUE(entries[2].isEmpty());
    EXPECT_EQ(entries[5], "语文");

    const QString target = fx.file("new.mdb");
    writeImport(target, table);
    {
        auto db = Database::open(target);
        const QueryResult q = db->query(QStringLiteral("select 住校, 生日, 数学 from TestTable order by rowid"));
        ASSERT_EQ(q.size(), 2);
        EXPECT_EQ(q.rows[0][0].toLongLong(), -1);
        EXPECT_EQ(q.rows[1][0].toLongLong(), 0);
        EXPECT_TRUE(q.rows[0][1].toString().startsWith(QStringLiteral("2010-05-01"))) << q.rows[0][1].toString().toStdString();
        EXPECT_EQ(q.rows[0][2].toDouble(), 90.25);
        // The course settings steps are done by hand with one course; finishCourses then fills
        // xscj from the imported TestTable rows.
        db->exec(kcinfoCreateSql());
        ASSERT_EQ(addCourse(*db, QStringLiteral("语文"), {100, 60, 80, 30}), AddCourse::Added);
        ASSERT_TRUE(finishCourses(*db, true, true).ok);
        const QueryResult x = db->query(QStringLiteral("select 学号, 姓名, 班级, 语文 from xscj order by rowid"));
        ASSERT_EQ(x.size(), 2);
        EXPECT_EQ(x.rows[0][0], QVariant(QStringLiteral("2024001")));
        // 班级 was a long in the source, 3 and 12, and reaches xscj as the texts "3" and "12".
        EXPECT_EQ(x.rows[0][2], QVariant(QStringLiteral("3")));
        EXPECT_EQ(x.rows[1][2], QVariant(QStringLiteral("12")));
        EXPECT_EQ(x.rows[0][3].toDouble(), 88.5);
        EXPECT_TRUE(x.rows[1][3].isNull());
    }
    // The source is only read.
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file's bytes still equal what the writer produces for the same table, so reading it
    // changed nothing.
    EXPECT_EQ(f.readAll(), test::jet4File({t}));
}
