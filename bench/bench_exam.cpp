// 生成考场考号、登分册 and 新建下次的数据库 on a demonstration grade database
// (default 100,000 students × 20 courses × 30 classes) whose totals come from
// 成绩分析's preparation (not timed). Each run generates the rooms in grade
// order, student-number order and random order (room size 30, no prefix:
// more than 9,999 students take none), each replacing the tables of the one
// before as the window does, and then makes the next grade database from the
// last mark sheet.
//
// Run: ./bench_exam [students] [courses] [runs]
#include "analysis/analysis_engine.h"
#include "bench_common.h"
#include "exam/exam.h"
#include "state/database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace qv;
using qv::bench::cpu;
using qv::bench::median;

int main(int argc, char **argv)
{
    const int students = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int courses = argc > 2 ? std::atoi(argv[2]) : 20;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    auto db = bench::demoDatabase(path, students, courses);
    if (!db)
        return 1;
    if (!prepareAnalysis(*db).ok) {
        std::fprintf(stderr, "成绩分析 preparation failed\n");
        return 1;
    }

    const struct {
        exam::Order order;
        const char *name;
    } orders[] = {{exam::Order::Total, "按成绩"}, {exam::Order::Number, "按学号"}, {exam::Order::Random, "随机"}};
    std::vector<double> wall[4], used[4];
    for (int r = 0; r < runs; ++r) {
        std::printf("run %d:", r + 1);
        for (int k = 0; k < 3; ++k) {
            exam::Options e;
            e.order = orders[k].order;
            e.seed = quint64(r + 1);
            QElapsedTimer t;
            t.start();
            const double c0 = cpu();
            const exam::GenerateResult g = exam::generate(*db, e);
            wall[k].push_back(double(t.nsecsElapsed()) / 1e9);
            used[k].push_back(cpu() - c0);
            if (!g.ok()) {
                std::fprintf(stderr, "\n%s\n", g.message(e.order).toUtf8().constData());
                return 1;
            }
            std::printf(" %s %.3f s (CPU %.3f s, %d rooms),", orders[k].name, wall[k].back(), used[k].back(), g.rooms);
        }
        const QString next = dir.filePath(QStringLiteral("next%1.mdb").arg(r));
        QElapsedTimer t;
        t.start();
        const double c0 = cpu();
        const exam::NextResult n = exam::createNextDatabase(*db, next);
        wall[3].push_back(double(t.nsecsElapsed()) / 1e9);
        used[3].push_back(cpu() - c0);
        if (!n.ok()) {
            std::fprintf(stderr, "\n%s\n", n.message(next).toUtf8().constData());
            return 1;
        }
        QFile::remove(next);
        std::printf(" 新建下次的数据库 %.3f s (CPU %.3f s)\n", wall[3].back(), used[3].back());
    }
    std::printf("median of %d (%d × %d): 按成绩 %.3f s (CPU %.3f s), 按学号 %.3f s (CPU %.3f s), 随机 %.3f s (CPU %.3f s), "
                "新建下次的数据库 %.3f s (CPU %.3f s)\n",
                runs, students, courses, median(wall[0]), median(used[0]), median(wall[1]), median(used[1]),
                median(wall[2]), median(used[2]), median(wall[3]), median(used[3]));
    return 0;
}
