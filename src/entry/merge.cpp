/*
 * Matches current and source xscj rows by 学号 and copies a source score into each current score
 * that is Null or 0. The source is read once into a hash keyed by number. The current rows are
 * then scanned and the wanted changes collected; they run only after that scan, inside one
 * transaction on the current database.
 */
#include "entry/merge.h"

#include "state/database.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QHash>
#include <QVariant>
#include <QVector>
#include <optional>
#include <vector>

namespace qv {

namespace {
// Only trailing spaces are cut, so "1205 " matches "1205" but " 1205" does not; a Null number
// gives an empty key, which both scans skip.
QString numberKey(const QVariant &v)
{
    QString s = v.isNull() ? QString() : v.toString();
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

// The value a source score gives the current score column; nullopt when it
// cannot be a score (a text that is no number), so the current score stays.
std::optional<QVariant> scoreFromSource(const QVariant &v)
{
    // A Null source score is a value, not nullopt: a current 0 facing it is set to Null, while a
    // current Null is left alone by sameValue. Numeric text such as "87.5" is read by val and
    // stored through single precision.
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QVariant(v.toDouble());
    default: {
        const QString t = v.toString();
        if (!isNumeric(t))
            return std::nullopt;
        return QVariant(storeSingle(static_cast<float>(val(t))));
    }
    }
}

// Equal values count as the same only when the current one is a Double, so a 0 held as an integer
// or as text is rewritten with the source's Double value.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return valueOf(a) == valueOf(b) && a.typeId() == QMetaType::Double;
}
}  // namespace

MergeResult mergeGrades(Database &current, Database &source, const QStringList &courses)
{
    MergeResult result;
    if (!source.tableExists(tbl::xscj)) {
        result.sourceHasTable = false;
        return result;
    }
    const QStringList sourceColumns = source.columnNames(tbl::xscj);
    const QStringList currentColumns = current.columnNames(tbl::xscj);
    QStringList merged;  // courses both tables carry
    for (const QString &c : courses) {
        // A course absent from the source is reported; one absent only from the current table is
        // skipped without a note.
        if (!sourceColumns.contains(c))
            result.missingCourses << c;
        else if (currentColumns.contains(c) && !merged.contains(c))
            merged << c;
    }
    // With no shared course, nothing is read or written and no transaction is opened.
    if (merged.isEmpty())
        return result;

    QString list;
    for (const QString &c : merged)
        list += QStringLiteral(",") + quoteName(c);

    // The source rows by number; the first row of a number wins.
    QHash<QString, QVector<QVariant>> partners;
    {
        Statement s = source.prepare(QStringLiteral("select `学号`%1 from %2 order by rowid").arg(list, quoteName(tbl::xscj)));
        while (s.next()) {
            const QString key = numberKey(s.value(0));
            if (key.isEmpty() || partners.contains(key))
                continue;
            QVector<QVariant> scores(merged.size());
            for (int i = 0; i < merged.size(); ++i)
                scores[i] = s.value(i + 1);
            partners.insert(key, scores);
        }
    }

    Database::Transaction t(current);
    std::vector<Statement> updates;
    updates.reserve(merged.size());
    for (const QString &c : merged)
        updates.push_back(current.prepare(QStringLiteral("update %1 set %2=? where rowid=?").arg(quoteName(tbl::xscj), quoteName(c))));

    struct Change {
        qint64 rowid;
        int course;
        QVariant value;
    };
    QVector<Change> changes;
    {
        Statement s = current.prepare(QStringLiteral("select rowid, `学号`%1 from %2 order by rowid").arg(list, quoteName(tbl::xscj)));
        while (s.next()) {
            const QString key = numberKey(s.value(1));
            if (key.isEmpty())
                continue;
            auto it = partners.constFind(key);
            if (it == partners.constEnd())
                continue;
            // Counted per current row, so two current rows with one number both count and both can
            // take that number's source scores.
            ++result.studentsMatched;
            const qint64 rowid = s.value(0).toLongLong();
            for (int i = 0; i < merged.size(); ++i) {
                const QVariant mine = s.value(i + 2);
                // A score already entered here (not empty, not 0) stays.
                if (!mine.isNull() && valueOf(mine) != 0)
                    continue;
                const std::optional<QVariant> theirs = scoreFromSource(it->at(i));
                if (!theirs || sameValue(mine, *theirs))
                    continue;
                changes.push_back({rowid, i, *theirs});
            }
        }
    }
    // The collected changes run only after the select on current has finished; each goes through
    // the update prepared for its course.
    for (const Change &c : changes)
        updates[c.course].run({c.value, c.rowid});
    result.scoresTaken = int(changes.size());
    t.commit();
    return result;
}

}  // namespace qv
