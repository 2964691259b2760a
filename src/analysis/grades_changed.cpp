/*
 * Tells whether xscj has changed since the statistics were last generated. gradesFingerprint
 * hashes the column names and every row's quoted values with SHA-256. recordAnalysedGrades stores
 * that hash as a saved setting, and gradesChangedSinceAnalysis computes it again and compares. The
 * two text functions give the warning for other windows and for the analysis window.
 */
#include "analysis/grades_changed.h"

#include "state/database.h"
#include "state/saved_settings.h"
#include "state/schema.h"

#include <QCryptographicHash>

namespace qv {

namespace {
const QString Item = QStringLiteral("生成统计表时的成绩");
}  // namespace

QString gradesFingerprint(Database &db)
{
    // Without xscj the fingerprint is empty.
    if (!db.tableExists(tbl::xscj))
        return {};
    // One text per row: its rowid and every value quoted as the engine
    // quotes it (type and value), separated by a unit separator.
    QStringList parts{QStringLiteral("quote(rowid)")};
    const QStringList columns = db.columnNames(tbl::xscj);
    for (const QString &c : columns)
        parts << QStringLiteral("quote(%1)").arg(quoteName(c));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashing the column names means adding or renaming a column changes the fingerprint even when
    // there are no rows.
    hash.addData(columns.join(QChar(0x1f)).toUtf8());
    // Joins each row into one text. quote keeps the type, so 1 and '1' hash differently.
    Statement s = db.prepare(QStringLiteral("select %1 from %2 order by rowid")
                                 .arg(parts.join(QStringLiteral("||char(31)||")), quoteName(tbl::xscj)));
    while (s.step() == Statement::Step::Row) {
        const std::string_view row = s.columnUtf8(0);
        hash.addData(QByteArrayView(row.data(), qsizetype(row.size())));
        // A separator after each row keeps the row boundaries part of the hash.
        hash.addData(QByteArrayView("\x1e", 1));
    }
    return QString::fromLatin1(hash.result().toHex());
}

void recordAnalysedGrades(Database &db) { writeSavedSetting(db, Item, gradesFingerprint(db)); }

bool gradesChangedSinceAnalysis(Database &db)
{
    try {
        const std::optional<QString> recorded = readSavedSetting(db, Item);
        // Nothing recorded yet means no change is reported.
        if (!recorded || recorded->isEmpty())
            return false;
        const QString now = gradesFingerprint(db);
        // An empty fingerprint now, because xscj is gone, is not reported as a change.
        return !now.isEmpty() && now != *recorded;
    } catch (const DbError &) {
        // A database error is also reported as no change.
        return false;
    }
}

QString gradesChangedText()
{
    return QStringLiteral("学生的成绩在上次“生成统计表”以后有了改动（添加、修改或删除了学生），"
                          "这里用的还是改动以前的统计结果。请先在“学生成绩分析”窗口中按“生成统计表”重新统计。");
}

QString gradesChangedTextHere()
{
    return QStringLiteral("学生的成绩在上次“生成统计表”以后有了改动（添加、修改或删除了学生），"
                          "下面的分析表还是改动以前的统计结果。请按“生成统计表”重新统计。");
}

}  // namespace qv
