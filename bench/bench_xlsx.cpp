// Writing big workbooks: 100,000 rows × 25 columns as .xlsx (and the
// largest sheet the old format holds, 65,535 rows × 25 columns, as .xls),
// each then read back once.
// Run: ./bench_xlsx [rows]
#include "output/excel_workbook.h"
#include "output/sheet_reader.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

// A grade table: 学号, 姓名, 班级 as texts, 21 course scores and 总分 as numbers.
Workbook gradeBook(int rows)
{
    Workbook book;
    QStringList cols{QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级")};
    for (int c = 1; c <= 21; ++c)
        cols << QStringLiteral("课程%1").arg(c);
    cols << QStringLiteral("总分");
    Sheet &s = book.addSheet(QStringLiteral("sheet1"), cols);
    s.rows.resize(rows);
    const QString surnames = QStringLiteral("赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨");
    for (int r = 0; r < rows; ++r) {
        auto &row = s.rows[r];
        row.reserve(25);
        row << QString::number(20230000 + r) << QString(surnames[r % surnames.size()]) + QStringLiteral("同学%1").arg(r % 997)
            << QString::number(1 + r % 30);
        double total = 0;
        for (int c = 1; c <= 21; ++c) {
            const double v = (r * 7 + c * 13) % 150 + ((r + c) % 2 ? 0.5 : 0.0);
            total += v;
            row << v;
        }
        row << total;
    }
    return book;
}

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

void run(const char *label, int rows, const QString &path)
{
    QElapsedTimer t;
    t.start();
    const Workbook book = gradeBook(rows);
    const double built = seconds(t);
    t.restart();
    book.save(path);
    const double saved = seconds(t);
    t.restart();
    const Sheet back = SheetReader::read(path);
    const double read = seconds(t);
    std::printf("%-5s %7d rows x 25 columns: build %.2f s, save %.2f s (%.1f MB), read back %.2f s (%lld rows)\n", label,
                rows, built, saved, double(QFileInfo(path).size()) / 1e6, read, qlonglong(back.rows.size()));
}

}  // namespace

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    run("xlsx", rows, dir.filePath(QStringLiteral("big.xlsx")));
    run("xls", std::min(rows, XlsMaxRows - 1), dir.filePath(QStringLiteral("big.xls")));
    return 0;
}
