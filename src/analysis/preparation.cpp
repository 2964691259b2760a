#include "analysis/preparation.h"

#include "analysis/grade_checks.h"
#include "analysis/grade_data.h"
#include "state/database.h"
#include "state/decimal.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace qv {

using namespace analysis;

namespace {

// Flags the class of a stored 班级 (column i of the current row) when it is one of 1 .. 30.
void flagClass(const Statement &s, int i, std::array<bool, MaxClasses + 1> &flags)
{
    const double v = readScore(s, i);
    const int n = isBlank(v) ? 0 : classOf(v);
    if (n >= 1 && n <= MaxClasses)
        flags[size_t(n)] = true;
}

}  // namespace

std::array<bool, MaxClasses + 1> classesPresent(Database &db)
{
    std::array<bool, MaxClasses + 1> flags{};
    if (!db.tableExists(tbl::xscj) || !db.hasColumn(tbl::xscj, QStringLiteral("班级")))
        return flags;
    Statement s(db, QStringLiteral("select `班级` from xscj"));
    while (s.next())
        flagClass(s, 0, flags);
    return flags;
}

PrepareResult prepareAnalysis(Database &db)
{
    PrepareResult out;
    try {
        QStringList courses;
        for (const CourseMark &m : readMarks(db))
            courses << m.name;
        checkGradeTable(db, courses, nullptr);
        Database::Transaction t(db);
        // One pass: a row with a blank score or a total that is not the sum
        // of its scores is rewritten; the others are left as they are. The
        // same pass flags the classes (the rewrite leaves 班级 alone).
        constexpr int First = 5;  // rowid, 总分, 学号, 姓名, 班级, then the courses
        QStringList select = {QStringLiteral("rowid"), quoteName(QStringLiteral("总分")), quoteName(QStringLiteral("学号")),
                              quoteName(QStringLiteral("姓名")), quoteName(QStringLiteral("班级"))};
        QStringList assign;
        for (const QString &c : courses) {
            select << quoteName(c);
            assign << QStringLiteral("%1=ifnull(%1,0)").arg(quoteName(c));
        }
        assign << quoteName(QStringLiteral("总分")) + QStringLiteral("=?");
        // Read first, write after: the rows to change and their new totals.
        std::vector<std::pair<qint64, double>> changes;
        {
            Statement s(db, QStringLiteral("select %1 from xscj order by rowid").arg(select.join(QLatin1Char(','))));
            const int C = int(courses.size());
            while (s.next()) {
                ++out.students;
                flagClass(s, 4, out.classPresent);
                ScoreSum sum;
                int blanks = 0;
                for (int i = 0; i < C; ++i) {
                    double v = Blank;
                    // A score too large for a single would make the total
                    // infinite, stored as 0: refused before anything is written.
                    if (!readFittingScore(s, i + First, v))
                        throw unfitScore(shownText(s, 2), shownText(s, 3), courses[i], s, i + First);
                    if (isBlank(v))
                        ++blanks;
                    else
                        sum.add(v);
                }
                const double total = sum.single();
                if (!std::isfinite(total))
                    throw DbError(0, unfitTotalText(shownText(s, 2), shownText(s, 3)));
                const ValueType type = s.columnType(1);
                const bool same =
                    (type == ValueType::Integer || type == ValueType::Real) && s.columnDouble(1) == total;
                if (blanks > 0 || !same) {
                    out.blanksFilled += blanks;
                    changes.push_back({s.columnInt64(0), total});
                }
            }
        }
        Statement upd(db, QStringLiteral("update xscj set %1 where rowid=?").arg(assign.join(QLatin1Char(','))));
        for (const auto &[rowid, total] : changes) {
            upd.bindDouble(1, total);
            upd.bindInt64(2, rowid);
            upd.run();
        }
        t.commit();
        out.ok = true;
    } catch (const DbError &e) {
        out = PrepareResult();
        out.error = QStringLiteral("成绩分析的准备工作没有完成，成绩表没有改动。\n") + e.description();
        out.errorNumber = e.number();
    } catch (const std::bad_alloc &) {
        out = PrepareResult();
        out.error = QStringLiteral("成绩分析的准备工作没有完成：内存不足。成绩表没有改动。");
        out.errorNumber = dberr::OutOfMemory;
    }
    return out;
}

}  // namespace qv
