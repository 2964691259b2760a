// What the benchmarks share: the median of the runs, and the demonstration
// grade database they work on.
#pragma once

#include "analysis/demo_data.h"
#include "state/database.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace qv::bench {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The processor time the program has used, in seconds.
inline double cpu() { return double(std::clock()) / CLOCKS_PER_SEC; }

// A demonstration grade database of `students` × `courses` in 30 classes at
// `path`, opened; nullptr (told on stderr) when it could not be made.
inline std::unique_ptr<Database> demoDatabase(const QString &path, int students, int courses)
{
    DemoOptions o;
    o.students = students;
    o.courses = courses;
    o.classes = 30;
    if (const QString why = makeDemoDatabase(path, o); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", why.toUtf8().constData());
        return nullptr;
    }
    return Database::open(path);
}

}  // namespace qv::bench
