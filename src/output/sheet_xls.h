// Our reader of .xls workbooks: BIFF8 (Excel 97-2003) and BIFF5/7 (Excel
// 5.0/95) in a compound file. Every sector chain is followed with loop
// detection, every offset and length checked against what holds it, and a
// sheet counts as read only when its end record was reached; anything else
// throws ReadFailure, never returns part of a sheet.
#pragma once

#include "output/excel_workbook.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVector>

namespace qv::sheetread {

// The stream of a compound file with the given name (case ignored) among the
// root's children: empty when there is none. Throws ReadFailure when the
// compound file is damaged.
QByteArray compoundStream(const QByteArray &file, const QString &name);

class XlsBook {
public:
    // Reads the compound file and the workbook globals. Throws ReadFailure.
    explicit XlsBook(const QByteArray &file);

    // The worksheets (chart and macro sheets are left out).
    QStringList sheetNames() const { return names_; }
    // Throws ReadFailure.
    Sheet read(int index) const;

private:
    void readGlobals();
    QString bytesText(QByteArrayView bytes) const;
    QVariant numberCell(double v, quint16 xf) const;

    QByteArray stream_;
    bool biff8_ = true;
    quint16 codepage_ = 1252;
    bool date1904_ = false;
    QStringList names_;
    QVector<quint32> offsets_;  // where each worksheet's records start
    QVector<quint32> starts_;   // where every sheet's records start (charts too), in order
    QStringList sst_;
    QVector<quint16> xfFormat_;  // number format of each XF record
    QHash<quint16, QString> formats_;
};

}  // namespace qv::sheetread
