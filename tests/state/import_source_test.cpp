#include "output/excel_workbook.h"
#include "output/query_sheet.h"
#include "settings/course_settings.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/import_source.h"
#include "state/schema.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include <functional>

using namespace qv;

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Rows of xscj as texts, for comparing: "学号|姓名|班级|语文|数学".
QStringList xscjRows(Database &db)
{
    QStringList out;
    const QueryResult q = db.query(QStringLiteral("select 学号, 姓名, 班级, 语文, 数学 from xscj order by rowid"));
    for (const auto &r : q.rows) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The new grade database the course settings window makes of an import:
// the two courses 语文 and 数学, then 完 成.
void finishAsCourseSettings(const QString &path)
{
    auto db = Database::open(path);
    db->exec(kcinfoCreateSql());
    ASSERT_EQ(addCourse(*db, QStringLiteral("语文"), {120, 72, 96, 36}), AddCourse::Added);
    ASSERT_EQ(addCourse(*db, QStringLiteral("数学"), {100, 60, 80, 30}), AddCourse::Added);
    const FinishResult r = finishCourses(*db, true, true);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
}

ImportError::Kind failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ImportError &e) {
        EXPECT_FALSE(e.text().isEmpty());
        return e.kind();
    }
    ADD_FAILURE() << "no failure";
    return ImportError::NotWritten;
}

}  // namespace

// A grade table exported to .xls, .xlsx and .csv comes back with the same
// students, classes and scores, and 学号 and 班级 written as numbers in the
// sheet read back as "2024001" and "3", not "2024001.0" and "3.0".
TEST(ImportSource, RoundTripsThroughXlsXlsxAndCsv)
{
    test::Fixture fx;
    auto src = fx.gradeDb(QStringLiteral("src.mdb"), {{QStringLiteral("语文"), 120}, {QStringLiteral("数学")}});
    test::Fixture::addStudent(*src, QStringLiteral("2024001"), QStringLiteral("张三"), QStringLiteral("3"), {88.5, 90});
    test::Fixture::addStudent(*src, QStringLiteral("2024002"), QStringLiteral("李四, 小"), QStringLiteral("12"),
                              {QVariant(), 61});
    test::Fixture::addStudent(*src, QStringLiteral("0012"), QStringLiteral("王\"五\""), QStringLiteral("3班"), {0, 100});
    const QStringList expected = xscjRows(*src);
    ASSERT_EQ(expected.size(), 3);
    EXPECT_EQ(expected[0], "2024001|张三|3|88.5|90");

    // The export as written by the program (texts stay texts) ...
    const Sheet exported = readQuerySheet(*src, QStringLiteral("select * from xscj order by rowid"), {}, "xscj");
    // ... and the first two students as a teacher's sheet with numbers for
    // 学号 and 班级 (the columns are numbers in TestTable then).
    Sheet numeric = exported;
    numeric.rows.removeLast();
    for (auto &row : numeric.rows)
        for (int c : {0, 2})
            row[c] = row[c].toString().toDouble();

    struct Case {
        QString file;
        const Sheet *sheet;
    };
    for (const Case &c : {Case{"export.xls", &exported}, Case{"export.xlsx", &exported},
                          Case{"numbers.xls", &numeric}, Case{"numbers.xlsx", &numeric}}) {
        SCOPED_TRACE(c.file.toStdString());
        Workbook book;
        Sheet &s = book.addSheet(QStringLiteral("Sheet1"), c.sheet->columns);
        s.rows = c.sheet->rows;
        const QString path = fx.file(c.file);
        book.save(path);
        const QString target = fx.file(c.file + QStringLiteral(".mdb"));
        writeImport(target, readSheetSource(path, QStringLiteral("sheet1")));
        finishAsCourseSettings(target);
        auto db = Database::open(target);
        EXPECT_EQ(xscjRows(*db), expected.mid(0, c.sheet->rows.size()));
        EXPECT_TRUE(db->tableExists(tbl::TestTable));
    }

    // A .csv as a spreadsheet program saves it: quoted fields with commas and quotes.
    QByteArray csv = "\xEF\xBB\xBF";
    csv += exported.columns.join(QLatin1Char(',')).toUtf8() + "\r\n";
    for (const auto &row : exported.rows) {
        QStringList cells;
        for (const QVariant &v : row) {
            QString t = v.isNull() ? QString() : v.toString();
            if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')))
                t = QLatin1Char('"') + t.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
            cells << t;
        }
        csv += cells.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    const QString csvPath = fx.file(QStringLiteral("成绩.csv"));
    ASSERT_TRUE(writeBytes(csvPath, csv));
    const ImportTable t = readSheetSource(csvPath, QStringLiteral("成绩"));
    // "0012" keeps its zeros: the column stays text.
    EXPECT_EQ(t.columns[0].type, "text");
    EXPECT_EQ(t.columns[3].type, "double");
    writeImport(fx.file(QStringLiteral("csv.mdb")), t);
    finishAsCourseSettings(fx.file(QStringLiteral("csv.mdb")));
    auto db = Database::open(fx.file(QStringLiteral("csv.mdb")));
    EXPECT_EQ(xscjRows(*db), expected);
}

// Chinese Excel saves a .csv in GB18030; UTF-8 with and without its mark
// reads the same. Quoted fields hold commas and line breaks.
TEST(ImportSource, CsvInGb18030AndUtf8)
{
    test::Fixture fx;
    const QString text = QStringLiteral("学号,姓名,班级,语文,备注\r\n"
                                        "2024001,张三,3,88.5,\"住校,一楼\"\r\n"
                                        ",,,,\r\n"
                                        "2024002,欧阳明,3,92,\"两行\n说明\"\n");
    QStringEncoder gb("GB18030");
    ASSERT_TRUE(gb.isValid());
    const QByteArray gbBytes = gb.encode(text);
    ASSERT_NE(gbBytes, text.toUtf8());
    const QList<QPair<QString, QByteArray>> files = {{"gb.csv", gbBytes},
                                                     {"utf8.csv", text.toUtf8()},
                                                     {"bom.csv", QByteArray("\xEF\xBB\xBF") + text.toUtf8()}};
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(writeBytes(fx.file(name), bytes));
        const ImportTable t = readSheetSource(fx.file(name), QStringLiteral("Sheet1"));
        EXPECT_EQ(t.columnNames(), (QStringList{"学号", "姓名", "班级", "语文", "备注"}));
        ASSERT_EQ(t.rows.size(), 2);  // the row of empty fields is skipped
        EXPECT_EQ(t.rows[0][1].toString(), "张三");
        EXPECT_EQ(t.rows[0][4].toString(), "住校,一楼");
        EXPECT_EQ(t.rows[1][1].toString(), "欧阳明");
        EXPECT_EQ(t.rows[1][4].toString(), "两行\n说明");
        EXPECT_EQ(t.rows[0][3].toDouble(), 88.5);
        EXPECT_EQ(t.columns[3].type, "double");
    }
}

// Sheet names: exact first, then ignoring case, so the default answer
// "sheet1" finds Excel's "Sheet1"; a name typed with "$" is no sheet name.
TEST(ImportSource, SheetNamesIgnoreCaseButNotDollar)
{
    test::Fixture fx;
    Workbook book;
    book.addSheet(QStringLiteral("Sheet1"), {"学号", "姓名"}).rows = {{1001.0, "张三"}};
    book.addSheet(QStringLiteral("高一"), {"学号", "姓名"}).rows = {{1002.0, "李四"}, {1003.0, "王五"}};
    for (const QString ext : {"xls", "xlsx"}) {
        const QString path = fx.file(QStringLiteral("book.") + ext);
        book.save(path);
        EXPECT_EQ(readSheetSource(path, QStringLiteral("sheet1")).rows.size(), 1);
        EXPECT_EQ(readSheetSource(path, QStringLiteral("高一")).rows.size(), 2);
        try {
            readSheetSource(path, QStringLiteral("Sheet1$"));
            ADD_FAILURE() << "Sheet1$ was found";
        } catch (const ImportError &e) {
            EXPECT_EQ(e.kind(), ImportError::NoSheet);
            EXPECT_EQ(e.text(), "所选EXCEL文件中没有表 “Sheet1$”，请用EXCEL打开刚才的EXCEL文件，"
                                "确定这表名(如：sheet1)是不是填错了？然后重新导入！");
        }
    }
    // A .csv has one sheet, named like the file.
    ASSERT_TRUE(writeBytes(fx.file("名单.csv"), "学号\n1\n"));
    EXPECT_EQ(readSheetSource(fx.file("名单.csv"), QStringLiteral("名单")).rows.size(), 1);
    EXPECT_EQ(failureOf([&] { readSheetSource(fx.file("名单.csv"), QStringLiteral("Sheet1$")); }),
              ImportError::NoSheet);
}

// Headers trimmed, empty ones named F<k>, repeated ones suffixed; empty rows
// skipped; a column is double only when all its values are numbers.
TEST(ImportSource, SheetShapeHeadersRowsAndTypes)
{
    Sheet s;
    s.name = QStringLiteral("Sheet1");
    s.columns = {" 学号 ", "姓名", "", "语文", "语文", "语文_2", "班级", ""};
    s.rows = {
        {2024001.0, "张三", "x", 88.0, 90.0, QVariant(), 3.0},
        {QVariant(), QVariant(), QVariant(), QVariant(), "  "},
        {"A01", "李四", QVariant(), 77.5, "缺考", 1.0, 2.0},
    };
    const ImportTable t = tableFromSheet(s);
    // The last column has neither a name nor a value: nothing to import.
    EXPECT_EQ(t.columnNames(), (QStringList{"学号", "姓名", "F3", "语文", "语文_3", "语文_2", "班级"}));
    QStringList types;
    for (const auto &c : t.columns)
        types << c.type;
    EXPECT_EQ(types, (QStringList{"text", "text", "text", "double", "text", "double", "double"}));
    ASSERT_EQ(t.rows.size(), 2);
    // A number in a text column is written by the number rules.
    EXPECT_EQ(t.rows[0][0], QVariant(QStringLiteral("2024001")));
    EXPECT_EQ(t.rows[0][4], QVariant(QStringLiteral("90")));
    EXPECT_EQ(t.rows[1][0], QVariant(QStringLiteral("A01")));
    EXPECT_TRUE(t.rows[0][5].isNull());
    // F3 had no heading: it is not offered as a course.
    const auto entries = importColumnEntries(t.sourceNames(), ImportKind::Sheet);
    EXPECT_TRUE(entries[3].isEmpty());
    EXPECT_EQ(entries[4], QStringLiteral("语文"));
}

// Texts of a .csv: codes with leading zeros and numbers of more than 15
// digits stay texts, so no digit is lost; plain numbers make a double column.
TEST(ImportSource, CsvNumbersThatWouldLoseDigitsStayText)
{
    test::Fixture fx;
    ASSERT_TRUE(writeBytes(fx.file("c.csv"), "学号,身份证号,语文,班级,数学\n"
                                             "0012,110101200801011234,88,3,1e2\n"
                                             "13,110101200801011235,-1.5,03,.5\n"));
    const ImportTable t = readSheetSource(fx.file("c.csv"), QStringLiteral("c"));
    QStringList types;
    for (const auto &c : t.columns)
        types << c.type;
    EXPECT_EQ(types, (QStringList{"text", "text", "double", "text", "double"}));
    ASSERT_EQ(t.rows.size(), 2);
    EXPECT_EQ(t.rows[0][0], QVariant(QStringLiteral("0012")));
    EXPECT_EQ(t.rows[1][1], QVariant(QStringLiteral("110101200801011235")));
    EXPECT_EQ(t.rows[1][4].toDouble(), 0.5);
}

// Entries of ImportColumns: fixed columns leave their entry empty, so the
// entries keep the column positions; no more than 25 are recorded.
TEST(ImportSource, ImportColumnEntries)
{
    struct Case {
        QStringList columns;
        ImportKind kind;
        QStringList expected;  // entries 1..25 that are not empty, as "k=name"
    };
    QStringList wide;
    for (int k = 1; k <= 30; ++k)
        wide << QStringLiteral("课%1").arg(k);
    QStringList wideExpected;
    for (int k = 1; k <= 25; ++k)
        wideExpected << QStringLiteral("%1=课%1").arg(k);
    const QList<Case> cases = {
        {{"学号", "姓名", "班级", "语文", "数学"}, ImportKind::Sheet, {"4=语文", "5=数学"}},
        {{"考号", "学号", "性别", "姓名", "语文"}, ImportKind::Sheet, {"5=语文"}},
        {{"考号", "学号", "性别", "姓名", "语文", "名次"}, ImportKind::Database, {"1=考号", "3=性别", "5=语文"}},
        {{"学号", "总分", "名次"}, ImportKind::Database, {}},
        {wide, ImportKind::Sheet, wideExpected},
    };
    for (const Case &c : cases) {
        const auto entries = importColumnEntries(c.columns, c.kind);
        QStringList got;
        for (int k = 1; k <= MaxImportColumns; ++k)
            if (!entries[size_t(k)].isEmpty())
                got << QStringLiteral("%1=%2").arg(k).arg(entries[size_t(k)]);
        EXPECT_EQ(got, c.expected) << c.columns.join(',').toStdString();
    }
}

// The new file is made only after the source was read; a write that fails
// leaves no file, and an existing file is never replaced.
TEST(ImportSource, FailedImportLeavesNoFile)
{
    test::Fixture fx;
    ImportTable bad;
    bad.name = QStringLiteral("t");
    bad.columns = {{"语文", "double"}, {"语文", "text"}};  // the engine refuses two columns of one name
    bad.rows = {{1.0, "x"}};
    const QString target = fx.file("new.mdb");
    EXPECT_EQ(failureOf([&] { writeImport(target, bad); }), ImportError::NotWritten);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QDir(fx.dir()).entryList(QDir::Files).isEmpty());

    ASSERT_TRUE(writeBytes(target, "keep"));
    ImportTable good;
    good.columns = {{"学号", "text"}};
    EXPECT_EQ(failureOf([&] { writeImport(target, good); }), ImportError::TargetExists);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep");
}

// The new grade database takes its name only when it is complete: while it
// is written the name is free (a kill then leaves no half-made file under
// it), and what a killed import left the next import of that name removes.
TEST(ImportSource, TheNewFileTakesItsNameOnlyWhenComplete)
{
    test::Fixture fx;
    const QString target = fx.file("new.mdb");
    ASSERT_TRUE(writeBytes(fx.file(".new.mdb.0123abcd.tmp"), "left by a killed import"));
    ASSERT_TRUE(writeBytes(fx.file(".new.mdb.0123abcd.tmp-journal"), "its journal"));
    ImportTable t;
    t.columns = {{"学号", "text"}};
    t.rows = {{"2024001"}};
    QStringList whileWriting;
    writeImport(target, t, [&](Database &db) {
        whileWriting = QDir(fx.dir()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(db.rowCount(tbl::TestTable), 1);
    });
    ASSERT_EQ(whileWriting.size(), 1);
    EXPECT_TRUE(whileWriting[0].startsWith(".new.mdb.")) << whileWriting[0].toStdString();
    EXPECT_EQ(QDir(fx.dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"new.mdb"});
    EXPECT_EQ(Database::open(target)->rowCount(tbl::TestTable), 1);

    // A finishing step that fails: no file at all.
    const QString other = fx.file("other.mdb");
    EXPECT_EQ(failureOf([&] { writeImport(other, t, [](Database &) { throw DbError(0, "stop"); }); }),
              ImportError::NotWritten);
    EXPECT_EQ(QDir(fx.dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"new.mdb"});
}

// Another grade database with a password is read with it, through a
// connection that cannot change it; the new grade database has none.
TEST(ImportSource, EncryptedGradeDatabaseSource)
{
    test::Fixture fx;
    const QString src = fx.file("secret.mdb");
    {
        auto db = Database::create(src, QStringLiteral("pw1"));
        db->exec(xscjCreateSql({"语文"}));
        db->exec(QStringLiteral("insert into xscj(学号,姓名,班级,语文) values('2024001','张三','3',88)"));
    }
    try {
        openSourceDatabase(src, QString());
        ADD_FAILURE() << "opened without its password";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), dberr::WrongPassword);
    }
    auto db = openSourceDatabase(src, QStringLiteral("pw1"));
    EXPECT_THROW(db->exec(QStringLiteral("delete from xscj")), DbError);
    const ImportTable t = readDatabaseTable(*db, QStringLiteral("XSCJ"));
    EXPECT_EQ(t.name, "xscj");
    EXPECT_EQ(t.columns[0].type, "text(20)");
    EXPECT_EQ(t.columns[3].type, "single");
    EXPECT_EQ(failureOf([&] { readDatabaseTable(*db, QStringLiteral("成绩")); }), ImportError::NoTable);
    const QString target = fx.file("new.mdb");
    writeImport(target, t);
    EXPECT_EQ(fileKind(target), FileKind::Plain);
    auto made = Database::open(target);
    EXPECT_EQ(made->rowCount(tbl::TestTable), 1);
    EXPECT_EQ(made->columns(tbl::TestTable)[0].type, "text(20)");
}

// Every file of the damaged corpus gives a message, never a crash, and
// never leaves a new file.
TEST(ImportSource, DamagedFilesGiveAMessageAndNoFile)
{
    const QDir corpus(QStringLiteral(QV_OUTPUT_TEST_DIR "/damaged"));
    const QStringList files = corpus.entryList({"*.xls", "*.xlsx", "*.ods"}, QDir::Files);
    ASSERT_GT(files.size(), 20);
    test::Fixture fx;
    int refused = 0, soundRead = 0;
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString target = fx.file(name + QStringLiteral(".mdb"));
        const bool sound = name.startsWith(QLatin1String("sound."));
        try {
            writeImport(target, readSheetSource(corpus.filePath(name), QStringLiteral("成绩表")));
            auto db = Database::open(target);
            EXPECT_TRUE(db->tableExists(tbl::TestTable));
            if (sound) {
                ++soundRead;
                EXPECT_EQ(db->columnNames(tbl::TestTable), (QStringList{"学号", "姓名", "班级", "语文", "数学"}));
                EXPECT_EQ(db->rowCount(tbl::TestTable), 40);
                EXPECT_EQ(db->scalar(QStringLiteral("select 班级 from TestTable order by rowid"))->toString(), "1班");
            }
        } catch (const ImportError &e) {
            ++refused;
            EXPECT_FALSE(sound) << e.text().toStdString();
            EXPECT_FALSE(e.text().isEmpty());
            EXPECT_FALSE(QFileInfo::exists(target));
        }
    }
    // sound.ods is written the way LibreOffice writes one.
    EXPECT_EQ(soundRead, 3);
    EXPECT_GT(refused, files.size() / 2);
}

// A .csv with more cells than a sheet may hold stops being read at once.
TEST(ImportSource, CsvCellLimit)
{
    bool tooMany = true;
    EXPECT_EQ(parseCsv("a,b\nc,d\n", 4, &tooMany).size(), 2);
    EXPECT_FALSE(tooMany);
    EXPECT_TRUE(parseCsv("a,b\nc,d\ne\n", 4, &tooMany).isEmpty());
    EXPECT_TRUE(tooMany);
}

// A .csv is UTF-8 when all of it is; otherwise GB18030 when all of it is
// and it is not UTF-8 with a few broken characters; anything else is refused
// with the first line that cannot be read, never imported as nonsense.
TEST(ImportSource, CsvEncodingIsWholeOrRefusedWithItsLine)
{
    test::Fixture fx;
    const QByteArray utf8 = QStringLiteral("学号,姓名,班级,语文\n2024001,张三,1,88\n2024002,李四,2,90\n2024003,王五,3,70\n").toUtf8();
    QByteArray stray = utf8;
    stray.insert(utf8.indexOf("李四"), '\xFF');  // one bad byte on line 3
    const QByteArray cut = utf8.left(utf8.indexOf("王五") + 2);  // ends inside 王
    QByteArray neither = QStringEncoder("GB18030").encode(QStringLiteral("学号,姓名,班级\n1,张三,1\n"));
    neither += "2,\x80\x80,1\n";  // 0x80 begins no GB18030 character
    const struct {
        const char *name;
        QByteArray bytes;
        const char *refused;  // "" when it reads
    } cases[] = {
        {"utf8", utf8, ""},
        {"gb", QStringEncoder("GB18030").encode(QString::fromUtf8(utf8)), ""},
        {"stray", stray, "第3行"},
        {"cut", cut, "第4行"},
        {"neither", neither, "第3行"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fx.file(QLatin1String(c.name) + QStringLiteral(".csv"));
        ASSERT_TRUE(writeBytes(path, c.bytes));
        try {
            const ImportTable t = readSheetSource(path, QStringLiteral("Sheet1"));
            EXPECT_EQ(*c.refused, '\0');
            EXPECT_EQ(t.columnNames(), (QStringList{"学号", "姓名", "班级", "语文"}));
            ASSERT_EQ(t.rows.size(), 3);
            EXPECT_EQ(t.rows[1][1].toString(), "李四");
        } catch (const ImportError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.refused)) && *c.refused) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("GB18030"))) << e.text().toStdString();
        }
    }
}

// The student's own columns: a sheet with none of 学号, 姓名, 班级 is no list
// of students (the message names what its first row holds); a fixed column
// twice would make the second a course. A field beyond a cell's 32,767
// characters is refused too.
TEST(ImportSource, SheetsWithoutOrWithRepeatedFixedColumnsAreRefused)
{
    test::Fixture fx;
    const struct {
        const char *name;
        QByteArray csv;
        const char *refused;  // "" when it reads
    } cases[] = {
        {"onlyName", "姓名,语文\n张三,80\n", ""},
        {"noKey", "编号,名字,语文\n1,张三,80\n", "没有“学号”、“姓名”或“班级”栏目，无法导入。第一行的栏目是：编号、名字、语文"},
        {"mojibake", QStringLiteral("瀛﹀彿,濮撳悕\n1,2\n").toUtf8(), "第一行的栏目是：瀛﹀彿、濮撳悕"},
        {"twoIds", "学号,姓名,学号,语文\n1,张三,2,80\n", "有两个“学号”栏目（第1列和第3列）"},
        {"twoTotals", "学号,总分,语文, 总分 \n1,80,80,80\n", "有两个“总分”栏目（第2列和第4列）"},
        {"longField", "学号,备注\n1," + QByteArray(MaxCellText + 1, 'x') + "\n", "第2行有文字超过32767个字符"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fx.file(QLatin1String(c.name) + QStringLiteral(".csv"));
        ASSERT_TRUE(writeBytes(path, c.csv));
        try {
            const ImportTable t = readSheetSource(path, QStringLiteral("Sheet1"));
            EXPECT_EQ(*c.refused, '\0');
            EXPECT_EQ(t.rows.size(), 1);
        } catch (const ImportError &e) {
            EXPECT_TRUE(*c.refused && e.text().contains(QString::fromUtf8(c.refused))) << e.text().toStdString();
        }
    }
    // One list of fixed columns: 性别 and 考号 are never courses of a sheet.
    EXPECT_TRUE(isFixedImportColumn(QStringLiteral("性别"), ImportKind::Sheet));
    EXPECT_FALSE(isFixedImportColumn(QStringLiteral("性别"), ImportKind::Database));
    EXPECT_TRUE(isFixedImportColumn(QStringLiteral("名次"), ImportKind::Database));
}
