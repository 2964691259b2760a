// The grade trend of one student across exams: his row of 级名次 in the
// current grade database and in up to five earlier ones, gathered into the
// table tempcjzs, one row per exam, and the chart of one item over them.
//
// Earlier exams are other files: grade databases of this program (plain or
// with a password), opened for reading only through a connection of their
// own, and legacy Access grade databases of the older program, read through
// the Access reader. An earlier file's password is asked for through a
// callback and used for that file only: the current database's password in
// the global state is never touched.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

class Database;

namespace trend {

inline const QString Table = QStringLiteral("tempcjzs");
constexpr int MaxEarlier = 5;

// "第3次" for the earlier exam 3, "本次" for the current one.
QString earlierLabel(int n);
QString currentLabel();

// The student number searched for: the numeric form of a typed number
// ("00123" -> "123"); any other text as typed, trimmed ("A12").
QString searchNumber(const QString &typed);

// Index of the row whose 学号 is the typed number, the first in table order:
// the number as typed first, then (for a number) its numeric form. -1 when
// none.
int findNumber(const QVector<QVariant> &numbers, const QString &typed);

// What 选定 found.
struct Student {
    QString typed;   // as typed (trimmed)
    QString number;  // searchNumber(typed)
    QString name, klass;
};

enum class ChooseProblem { None, NoNumber, NoRankTable, NotFound, Database };
struct ChooseResult {
    ChooseProblem problem = ChooseProblem::None;
    Student student;
    QString error;  // the engine's number:description for ChooseProblem::Database
    bool ok() const { return problem == ChooseProblem::None; }
};

// 选定: tempcjzs made again with the columns of 级名次, holding the
// student's row of 级名次 (in one unit of work). With a problem nothing is
// written except that tempcjzs is emptied.
ChooseResult chooseStudent(Database &db, const QString &typed);
// The texts 选定 shows for its problems (title 操作提示).
QString chooseProblemText(ChooseProblem problem, const QString &number);

// How a window or the command line learns about the exams.
struct LinkCallbacks {
    // The password of an encrypted earlier file: `again` is false at the
    // first ask, true after a wrong one. An empty answer skips the exam.
    std::function<QString(const QString &path, bool again)> password;
    // A message about one exam (title, text); the exam it names is skipped.
    std::function<void(const QString &title, const QString &text)> tell;
};

// One exam to link: its file and label. An empty path is the current database.
struct Exam {
    QString path;
    QString label;
};

// The trend table: the columns of the current 级名次 and one row per exam
// linked, 学号 holding the exam's label.
struct TrendTable {
    QStringList columns;
    QVector<QVariantList> rows;
    QStringList skipped;  // labels of the exams that were left out
};

// An earlier grade database of this program opened for reading, its
// password asked through the callbacks while it needs one; nullptr after
// telling why it cannot be used, or when no password was given.
std::unique_ptr<Database> openEarlier(const Exam &exam, const LinkCallbacks &callbacks);

// The student's row of 级名次 in one exam (columns as that file names them),
// or nullopt after telling why the exam is left out.
struct ExamRow {
    QStringList columns;
    QVariantList values;
};
std::optional<ExamRow> readExam(Database &current, const Exam &exam, const QString &typed,
                                const LinkCallbacks &callbacks);

// The row of tempcjzs an exam gives: its label in 学号, every other column
// of `columns` from the column of the same name (case ignored) or blank.
QVariantList trendRow(const QStringList &columns, const QString &label, const ExamRow &row);

// Links the exams in order into a trend table (nothing is written). Throws
// DbError when the current 级名次 cannot be read at all.
TrendTable collectTrend(Database &current, const QString &typed, const QVector<Exam> &exams,
                        const LinkCallbacks &callbacks);

// tempcjzs holds exactly these rows (made again with the columns of the
// current 级名次 when they differ or it is missing), in one unit of work.
// Throws DbError.
void writeTrend(Database &db, const TrendTable &table);

// Messages of the linking (also for tests).
QString noRankTableText(const QString &path);
QString notFoundText(const QString &label, const QString &number);
QString otherFileText(const QString &label, const QString &path);
QString unreadableText(const QString &label, const QString &path, const QString &why);

// The chart of one item: a column per row of tempcjzs in table order,
// labelled by its 学号 (the exam's label), its value the numeric value of
// the item's column. A blank value (a course the exam did not have) is NaN:
// the line leaves a gap there instead of falling to 0.
struct TrendChart {
    QString title;  // 姓名 + "的" + item + "成绩发展走势图  "
    QString item;
    QStringList labels;
    QVector<double> values;
};
// nullopt when tempcjzs does not exist. Throws DbError on other failures.
std::optional<TrendChart> trendChart(Database &db, const QString &name, const QString &item);

// The items 研究项目 offers: the courses, then 总分 and 级名次.
QStringList chartItems(const QStringList &courses);
// True for the items that are ranks (级名次, 班名次): their chart has rank 1
// at the top.
bool isRankItem(const QString &item);

}  // namespace trend
}  // namespace qv
