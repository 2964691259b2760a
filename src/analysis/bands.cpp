/*
 * Reads the band settings of fsdinfo into a plan and counts the students of each band, for the
 * whole grade and for each class. planBands matches each setting to a score column (the courses,
 * then 总分), skips unusable settings with a reason, and gives every band number one output row
 * shared by all columns. bandRows then reads each score once and lays the counts out as one row
 * per band number for the grade and for every class.
 */
#include "analysis/bands.h"

#include "state/database.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace qv::analysis {

BandPlan planBands(Database &db, const QStringList &courses)
{
    BandPlan plan;
    // With no fsdinfo the plan is empty and only flags the missing table, which the caller
    // reports.
    if (!db.tableExists(tbl::fsdinfo)) {
        plan.tableMissing = true;
        return plan;
    }
    struct Setting {
        QString number, course;
        double lo, hi;
    };
    std::vector<Setting> settings;
    {
        // The settings are read into memory first, in table order, and the statement is closed
        // before any matching.
        Statement s(db, QStringLiteral("select `区间`,`课程`,`最小 >=`,`最大 <` from fsdinfo order by rowid"));
        while (s.next()) {
            Setting st;
            st.number = fromUtf8(readCell(s, 0).asText());
            st.course = fromUtf8(readCell(s, 1).asText());
            st.lo = readScore(s, 2);
            st.hi = readScore(s, 3);
            settings.push_back(st);
        }
    }
    QStringList columns = courses;
    columns << QStringLiteral("总分");
    std::unordered_map<int, int> rowOfNumber;
    // Columns form the outer loop, so bands are grouped by column in course order; a setting whose
    // course matches no column, after trimming and ignoring case, is neither used nor listed as
    // skipped.
    for (int c = 0; c < columns.size(); ++c) {
        for (const Setting &st : settings) {
            if (st.course.trimmed().compare(columns[c], Qt::CaseInsensitive) != 0)
                continue;
            const QString label = QStringLiteral("区间“%1”（%2）").arg(st.number, st.course);
            const double e = val(st.number);
            // The same band number rule as checkBand applies, but here a failing setting is
            // skipped and listed instead of refused.
            if (!isNumeric(st.number) || e != std::floor(e) || e < 0 || e > 30) {
                plan.skipped << label + QStringLiteral("：区间号不是0～30之间的整数");
                continue;
            }
            if (isBlank(st.lo) || isBlank(st.hi)) {
                plan.skipped << label + QStringLiteral("：最小值或最大值为空");
                continue;
            }
            Band b;
            b.column = c;
            b.number = int(e);
            b.lo = float(st.lo);
            b.hi = float(st.hi);
            // Rows are numbered by first appearance: if 语文 has band 5 and then 2, and 总分 also has
            // 5, band 5 is row 0 and band 2 is row 1, and 总分's band 5 fills row 0 as well.
            auto it = rowOfNumber.find(b.number);
            if (it == rowOfNumber.end()) {
                it = rowOfNumber.emplace(b.number, int(plan.rowNames.size())).first;
                plan.rowNames.push_back(toUtf8(BandRowPrefix + QString::number(b.number)));
            }
            b.row = it->second;
            plan.bands.push_back(b);
        }
    }
    return plan;
}

GradeBandRows bandRows(const GradeData &g, const BandPlan &plan)
{
    // The bands of each score column, so that each score is read once.
    std::vector<std::vector<size_t>> bandsOfColumn(size_t(g.nScore));
    for (size_t i = 0; i < plan.bands.size(); ++i)
        bandsOfColumn[size_t(plan.bands[i].column)].push_back(i);
    std::vector<int> columns;
    for (int c = 0; c < g.nScore; ++c)
        if (!bandsOfColumn[size_t(c)].empty())
            columns.push_back(c);
    // One count per band for the grade (scope 0) and for each class, row by
    // row in table order: the scores are read in the order they lie in memory.
    const size_t bands = plan.bands.size();
    // The counts form MaxClasses + 1 blocks of one int per band: block 0 is the grade and block n
    // is class n, so with 3 bands class 2 uses indices 6 to 8.
    std::vector<int> count(size_t(MaxClasses + 1) * bands, 0);
    int *const gradeCount = count.data();
    for (int r = 0; r < g.rows; ++r) {
        // Statistic rows copied from xscj are not students and are not counted.
        if (g.isStat[size_t(r)])
            continue;
        // A row with class number 0 counts toward the grade only.
        int *const classCount = g.classNumber[size_t(r)] ? count.data() + g.classNumber[size_t(r)] * bands : nullptr;
        for (int c : columns) {
            const double v = g.sc(r, c);
            if (isBlank(v))
                continue;
            // The score is compared as a float, the precision the band bounds were kept in.
            const float f = float(v);
            for (size_t i : bandsOfColumn[size_t(c)]) {
                // lo <= f < hi, or f == lo for a band of one score; tested
                // without a branch, as whether a score falls in is a toss-up.
                const Band &b = plan.bands[i];
                const bool one = b.lo == b.hi;
                // With lo 60 and hi 70, 60 and 69.5 count but 70 does not; with lo and hi both 60,
                // only 60 counts.
                const int in = int((one & (f == b.lo)) | (!one & (f >= b.lo) & (f < b.hi)));
                gradeCount[i] += in;
                if (classCount)
                    classCount[i] += in;
            }
        }
    }
    auto rowsOf = [&](const int *counts) {
        std::vector<OutRow> out(plan.rowNames.size());
        for (size_t i = 0; i < out.size(); ++i) {
            out[i].name = plan.rowNames[i];
            out[i].cls = toUtf8(BandRowClass);
            // A column with no band of this row's number keeps a blank cell rather than 0.
            out[i].v.assign(size_t(g.nScore), Blank);
        }
        for (size_t i = 0; i < bands; ++i)
            out[size_t(plan.bands[i].row)].v[size_t(plan.bands[i].column)] = counts[i];
        return out;
    };
    GradeBandRows result;
    result.grade = rowsOf(gradeCount);
    for (int n = 1; n <= MaxClasses; ++n)
        result.classes[size_t(n)] = rowsOf(count.data() + size_t(n) * bands);
    return result;
}

}  // namespace qv::analysis
