// The floor for the analysis benchmark: the time it takes merely to write as
// many rows as 生成统计表 writes, with the same tables and row widths, into a
// fresh database, one prepared insert per table reused for every row, all in
// one transaction. No reading, sorting or counting.
//
//   bench_floor OUT.mdb --students N --courses C --classes K --extra E
//
// E is the number of statistic and band rows appended to each rank table.
// Prints the seconds taken and the number of rows written.
#include "state/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using qv::Database;
using qv::quoteName;

int option(const QStringList &args, const QString &name, int fallback)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

struct Insert {
    sqlite3_stmt *stmt = nullptr;
    Insert(Database &db, const QString &table, int columns)
    {
        QString marks;
        for (int i = 0; i < columns; ++i)
            marks += i ? QStringLiteral(",?") : QStringLiteral("?");
        const QByteArray sql = QStringLiteral("insert into %1 values(%2)").arg(quoteName(table), marks).toUtf8();
        if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            db.fail(sqlite3_errcode(db.handle()));
    }
    ~Insert() { sqlite3_finalize(stmt); }
    void text(int i, const std::string &s) { sqlite3_bind_text(stmt, i, s.data(), int(s.size()), SQLITE_STATIC); }
    void real(int i, double v) { sqlite3_bind_double(stmt, i, v); }
    void null(int i) { sqlite3_bind_null(stmt, i); }
    void step(Database &db)
    {
        if (sqlite3_step(stmt) != SQLITE_DONE)
            db.fail(sqlite3_errcode(db.handle()));
        sqlite3_reset(stmt);
    }
};

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("用法: bench_floor OUT.mdb --students N --courses C --classes K --extra E\n", stderr);
        return 1;
    }
    const QString path = args[1];
    const int students = option(args, "--students", 3000);
    const int courses = option(args, "--courses", 9);
    const int classes = option(args, "--classes", 30);
    const int extra = option(args, "--extra", 10);
    QFile::remove(path);

    // The values a student row carries, made up front so only writing is timed.
    struct Row {
        std::string xh, xm, bj;
        std::vector<double> scores;  // courses, then the total
    };
    std::vector<Row> rows(static_cast<size_t>(students));
    for (int i = 0; i < students; ++i) {
        Row &r = rows[size_t(i)];
        r.xh = std::to_string(20240001 + i);
        r.xm = QStringLiteral("王%1").arg(QChar(0x4E00 + i % 2000)).toStdString();
        r.bj = std::to_string(1 + i % classes);
        double total = 0;
        for (int c = 0; c < courses; ++c) {
            const double v = double((i * 7 + c * 13) % 100);
            r.scores.push_back(v);
            total += v;
        }
        r.scores.push_back(total);
    }
    const std::string mark = "******", statName = "科人平分", statClass = "共100人";

    QElapsedTimer timer;
    timer.start();
    qint64 written = 0;
    try {
        auto db = Database::create(path);
        Database::Transaction t(*db);
        QStringList rankCols = {"`学号` text(20)", "`姓名` text(10)", "`班级` text(12)"};
        for (int c = 0; c < courses; ++c)
            rankCols << QStringLiteral("`课程%1` single").arg(c + 1);
        rankCols << "`总分` single" << "`班名次` single" << "`级名次` single";
        const int width = courses + 6;

        auto rankTable = [&](const QString &name, int from, int step) {
            db->exec(QStringLiteral("create table %1(%2)").arg(quoteName(name), rankCols.join(',')));
            Insert ins(*db, name, width);
            for (int i = from; i < students; i += step) {
                const Row &r = rows[size_t(i)];
                ins.text(1, r.xh);
                ins.text(2, r.xm);
                ins.text(3, r.bj);
                for (int c = 0; c <= courses; ++c)
                    ins.real(4 + c, r.scores[size_t(c)]);
                ins.real(width - 1, 1 + i / step);
                ins.real(width, 1 + i);
                ins.step(*db);
                ++written;
            }
            for (int e = 0; e < extra; ++e) {
                ins.text(1, mark);
                ins.text(2, statName);
                ins.text(3, statClass);
                for (int c = 0; c <= courses; ++c)
                    ins.real(4 + c, 62.5);
                ins.null(width - 1);
                ins.null(width);
                ins.step(*db);
                ++written;
            }
        };
        rankTable(QStringLiteral("级名次"), 0, 1);
        for (int c = 0; c < courses; ++c) {
            const QString name = QStringLiteral("课程%1单科成绩排名").arg(c + 1);
            db->exec(QStringLiteral("create table %1(`学号` text(20),`姓名` text(10),`班级` text(12),`课程%2` single,"
                                    "`级名次` single)")
                         .arg(quoteName(name))
                         .arg(c + 1));
            Insert ins(*db, name, 5);
            for (int i = 0; i < students; ++i) {
                const Row &r = rows[size_t(i)];
                ins.text(1, r.xh);
                ins.text(2, r.xm);
                ins.text(3, r.bj);
                ins.real(4, r.scores[size_t(c)]);
                ins.real(5, 1 + i);
                ins.step(*db);
                ++written;
            }
        }
        for (int k = 0; k < classes; ++k)
            rankTable(QString::number(k + 1), k, classes);
        t.commit();
    } catch (const qv::DbError &e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return 2;
    }
    std::printf("%.3f %lld\n", double(timer.nsecsElapsed()) / 1e9, static_cast<long long>(written));
    return 0;
}
