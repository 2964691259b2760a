// 生成换算表 and 生成统计 of the position-score window on a demonstration
// grade database (default 100,000 students × 20 courses × 30 classes),
// analysed first by 生成统计表 (not timed). Each course gets ten percentage
// levels (10 .. 1, 10 % each); 生成统计 runs with the window's defaults
// (totals, grade ranks, class tables) and counts the values 10, 9 and 1.
//
// Run: ./bench_positions [students] [courses] [runs]
#include "analysis/analysis_engine.h"
#include "bench_common.h"
#include "positions/positions.h"
#include "state/database.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace qv;
using qv::bench::cpu;
using qv::bench::median;

// Arguments are positional (students, then courses, then runs), and each one left off falls back
// to its default.
int main(int argc, char **argv)
{
    const int students = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int courses = argc > 2 ? std::atoi(argv[2]) : 20;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    // The temporary folder and the database inside it are removed when dir goes out of scope at
    // the end of main, so nothing the benchmark writes outlives the run.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    // A null result means the demonstration database could not be built; the benchmark then exits
    // with status 1 before any timing.
    auto db = bench::demoDatabase(path, students, courses);
    if (!db)
        return 1;
    // The class flags found by the preparation are passed into the options, so generateStatistics
    // builds a class table for each class present.
    const PrepareResult prepared = prepareAnalysis(*db);
    AnalysisOptions a;
    a.classPresent = prepared.classPresent;
    if (!prepared.ok || !generateStatistics(*db, a).ok) {
        std::fprintf(stderr, "生成统计表 failed\n");
        return 1;
    }
    // The settings table the timed runs read: how each level is given (方式), its course, its range
    // bounds (范围1, 范围2) and the value given (位置分).
    db->exec(QStringLiteral("create table wzfinfo(`方式` text(8),`课程` text(12),`范围1` text(8),`范围2` text(8),`位置分` text(8))"));
    {
        // All inserts share one transaction; with the default 20 courses that is 20 × 10 = 200
        // rows, each with 方式 定比, an empty 范围1, 范围2 of 10 and 位置分 from 10 down to 1.
        Database::Transaction t(*db);
        for (const QString &c : demoCourseNames(courses))
            for (int v = 10; v >= 1; --v)
                db->exec(QStringLiteral("insert into wzfinfo values('定比',?,'','10',?)"), {c, QString::number(v)});
        t.commit();
    }

    PositionStatOptions stats;
    stats.counts = QStringList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("1")};
    // Four parallel series, one entry per run: wall and CPU seconds of each of the two steps.
    std::vector<double> conversion, statistics, conversionCpu, statisticsCpu;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        // cpu() is read before and after each step, and the difference is that step's CPU seconds;
        // the wall clock is restarted between the steps so each is timed on its own.
        double c0 = cpu();
        const ConversionResult c = convertPositions(*db);
        conversion.push_back(double(t.nsecsElapsed()) / 1e9);
        conversionCpu.push_back(cpu() - c0);
        t.restart();
        c0 = cpu();
        const PositionStatsResult s = positionStatistics(*db, stats);
        statistics.push_back(double(t.nsecsElapsed()) / 1e9);
        statisticsCpu.push_back(cpu() - c0);
        // Both results are checked only after both steps are timed; either error text may be
        // empty, so the two are printed side by side.
        if (!c.ok || !s.ok) {
            std::fprintf(stderr, "%s%s\n", c.error.toUtf8().constData(), s.error.toUtf8().constData());
            return 1;
        }
        std::printf("run %d: 生成换算表 %.3f s (CPU %.3f s; %d students, %d values), 生成统计 %.3f s (CPU %.3f s; %d class tables)\n",
                    r + 1, conversion.back(), conversionCpu.back(), c.students, c.valuesGiven, statistics.back(),
                    statisticsCpu.back(), int(s.classes.size()));
    }
    // Each series gets its own median, and "together" adds the two wall-clock medians, which need
    // not equal the median of the per-run sums.
    std::printf("median of %d: 生成换算表 %.3f s (CPU %.3f s), 生成统计 %.3f s (CPU %.3f s), together %.3f s (%d × %d)\n", runs,
                median(conversion), median(conversionCpu), median(statistics), median(statisticsCpu),
                median(conversion) + median(statistics), students, courses);
    return 0;
}
