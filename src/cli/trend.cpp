// qorvane-cli trend: one student's rows of 级名次 in up to five earlier grade
// databases (this program's files, with or without a password, or the older
// program's Access files) and in the current one, printed as the trend
// table of the trend window, tab-separated. Nothing is written to any file.
#include "cli/cli_common.h"

#include "comparison/trend.h"
#include "state/database.h"
#include "state/numbers.h"

#include <QHash>
#include <QStringList>

namespace {

using namespace qv;
using namespace qv::cli;

QString cellText(const QVariant &v)
{
    // A tab or line break inside a value would break the table's shape.
    QString t = shownText(v);
    t.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.remove(QLatin1Char('\r'));
    return t;
}

}  // namespace

int runTrend(const QStringList &given)
{
    // --earlier-password may be given once per earlier file: take them out
    // before the usual options are read.
    QStringList args;
    QHash<int, QString> earlierPasswords;
    for (int i = 0; i < given.size(); ++i) {
        if (given[i] != QLatin1String("--earlier-password")) {
            args << given[i];
            continue;
        }
        if (i + 1 >= given.size())
            return usage(QStringLiteral("--earlier-password 后面应当是“序号=密码”，例如 --earlier-password 2=abc。"));
        const QString v = given[++i];
        const qsizetype eq = v.indexOf(QLatin1Char('='));
        bool ok = false;
        const int n = eq > 0 ? v.left(eq).trimmed().toInt(&ok) : 0;
        if (!ok || n < 1 || n > trend::MaxEarlier)
            return usage(QStringLiteral("--earlier-password 应当是“序号=密码”，序号是 1～5（以前的第几个文件），而不是“%1”。")
                             .arg(v));
        earlierPasswords[n] = v.mid(eq + 1).trimmed();
    }

    QString problem;
    const auto a = parse(args, {"--password", "--student"}, {}, &problem);
    if (!a)
        return usage(problem);
    if (a->positional.isEmpty())
        return usage(QStringLiteral("trend 需要本次的成绩数据库文件名。"));
    const QString typed = a->values.value("--student").trimmed();
    if (typed.isEmpty())
        return usage(QStringLiteral("请用 --student 给出被研究学生的学号。"));
    const QStringList earlier = a->positional.mid(1);
    if (earlier.size() > trend::MaxEarlier)
        return usage(QStringLiteral("以前的考试最多五次，给出了 %1 个文件。").arg(earlier.size()));
    for (auto it = earlierPasswords.cbegin(); it != earlierPasswords.cend(); ++it)
        if (it.key() > earlier.size())
            return usage(QStringLiteral("--earlier-password %1=… 没有对应的文件：只给出了 %2 个以前的文件。")
                             .arg(QString::number(it.key()), QString::number(earlier.size())));

    int code = Ok;
    auto db = openGradeDb(a->positional.first(), a->values.value("--password"), &code);
    if (!db)
        return code;

    QVector<trend::Exam> exams;
    for (int i = 0; i < earlier.size(); ++i)
        exams.push_back({earlier[i], trend::earlierLabel(i + 1)});
    exams.push_back({QString(), trend::currentLabel()});

    trend::LinkCallbacks callbacks;
    callbacks.tell = [](const QString &, const QString &text) { err(text); };
    // The exams are linked in order, so the place of the file asked about is
    // the next place holding that path (a file may be given twice).
    int asked = 0;
    callbacks.password = [&](const QString &path, bool again) -> QString {
        if (!again) {
            for (int i = asked; i < earlier.size(); ++i)
                if (earlier[i] == path) {
                    asked = i + 1;
                    break;
                }
        }
        const int n = asked;
        const QString label = trend::earlierLabel(n);
        if (again) {
            err(QStringLiteral("%1成绩的文件“%2”：密码错误！这次成绩已略过。").arg(label, path));
            return {};
        }
        if (!earlierPasswords.contains(n) || earlierPasswords.value(n).isEmpty()) {
            err(QStringLiteral("%1成绩的文件“%2”有密码（或者不是成绩数据库），这次成绩已略过。"
                               "如果它有密码，请用 --earlier-password %3=密码 给出。")
                    .arg(label, path, QString::number(n)));
            return {};
        }
        return earlierPasswords.value(n);
    };

    trend::TrendTable t;
    try {
        // Without the student (or 级名次) in the current exam there is no
        // trend: told before any earlier file is opened.
        if (!trend::readExam(*db, exams.last(), typed, callbacks))
            return Failed;
        t = trend::collectTrend(*db, typed, exams, callbacks);
    } catch (const DbError &e) {
        err(QStringLiteral("成绩走势表没有生成：") + e.description());
        return exitCodeOf(e.number());
    }
    if (t.columns.isEmpty() || t.skipped.contains(trend::currentLabel()))
        return Failed;

    out(t.columns.join(QLatin1Char('\t')));
    for (const QVariantList &row : t.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << cellText(v);
        out(cells.join(QLatin1Char('\t')));
    }
    return Ok;
}
