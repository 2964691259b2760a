// Importing a big sheet: a 100,000-row .xlsx (学号, 姓名, 班级 and 9 course
// scores) read and checked, written into a new grade database's TestTable,
// then carried into xscj as the course settings window's 完 成 does.
// Run: ./bench_import [rows]
#include "output/excel_workbook.h"
#include "output/sheet_reader.h"
#include "settings/course_settings.h"
#include "state/database.h"
#include "state/import_source.h"
#include "state/schema.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

}  // namespace

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QStringList courses = {QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语"),
                                 QStringLiteral("物理"), QStringLiteral("化学"), QStringLiteral("生物"),
                                 QStringLiteral("政治"), QStringLiteral("历史"), QStringLiteral("地理")};
    Workbook book;
    Sheet &s = book.addSheet(QStringLiteral("Sheet1"),
                             QStringList{QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级")} + courses);
    s.rows.resize(rows);
    const QString surnames = QStringLiteral("赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨");
    for (int r = 0; r < rows; ++r) {
        auto &row = s.rows[r];
        row << double(20240000 + r) << QString(surnames[r % surnames.size()]) + QStringLiteral("同学%1").arg(r % 997)
            << double(1 + r % 30);
        for (int c = 0; c < courses.size(); ++c)
            row << double((r * 7 + c * 13) % 150) + ((r + c) % 2 ? 0.5 : 0.0);
    }
    const QString sheet = dir.filePath(QStringLiteral("roster.xlsx"));
    book.save(sheet);
    s.rows.clear();

    QElapsedTimer t;
    // For comparison: a look at the workbook's sheet names alone reads the
    // whole file too (the import finds its sheet in the same reading).
    t.start();
    SheetReader::sheetNames(sheet);
    const double names = seconds(t);
    t.restart();
    const ImportTable table = readSheetSource(sheet, QStringLiteral("sheet1"));
    const double read = seconds(t);
    t.restart();
    const QString target = dir.filePath(QStringLiteral("new.mdb"));
    writeImport(target, table);
    const double written = seconds(t);
    t.restart();
    auto db = Database::open(target);
    db->exec(kcinfoCreateSql());
    for (const QString &c : courses)
        addCourse(*db, c, {100, 60, 80, 30});
    const FinishResult r = finishCourses(*db, true, true);
    const double finished = seconds(t);
    std::printf("import %d rows x %d columns (.xlsx %.1f MB): read and check %.2f s (the sheet names alone "
                "%.2f s), TestTable %.2f s (import total %.2f s), 完 成 into xscj %.2f s%s\n",
                rows, int(table.columns.size()), double(QFileInfo(sheet).size()) / 1e6, read, names, written,
                read + written, finished, r.ok ? "" : " (failed)");
    std::fflush(stdout);
    return r.ok && db->rowCount(tbl::xscj) == rows ? 0 : 1;
}
