// A minimal writer of Access 2000 (Jet 4) and Access 97 (Jet 3) .mdb files, for tests that read
// legacy Access files: a database page, the page usage maps, a catalog
// (MSysObjects) and one definition page plus data pages per table; memo and
// OLE values inside the row when short, else on long-value pages of their
// own (one page, or a chain). No indexes, no compression of texts: just
// enough for the reader's tests to read files written by our own code.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace qv::test {

struct JetColumn {
    enum Type {
        Bool = 0x01,      // yes/no; a row's value is true/false (null reads as false)
        Byte = 0x02,
        Integer = 0x03,   // 16 bits
        Long = 0x04,      // 32 bits
        Currency = 0x05,
        Single = 0x06,
        Double = 0x07,
        Date = 0x08,      // value: QDateTime or QDate
        Text = 0x0a,      // value: QString, at most `length` characters
        Ole = 0x0b,       // value: QByteArray, stored inside the row
        Memo = 0x0c,      // value: QString, stored inside the row
        DateTimeExtended = 0x14,  // Access 2016's extended date/time: value QString, 42 ASCII bytes
    };
    QString name;
    Type type = Text;
    int length = 50;  // characters of a Text column
};

struct JetTable {
    QString name;
    QList<JetColumn> columns;
    QList<QVariantList> rows;  // one value per column; a null QVariant is Null
    bool system = false;       // flagged as a system table in the catalog
    // Rows (by position) written as an edit in Access leaves a row that no
    // longer fits its page: in its place a pointer to the row, the row
    // itself on a page of the table after the others (an overflow row).
    QList<int> movedRows = {};
};

// The bytes of a Jet 4 file holding these tables, in this order. Throws
// std::invalid_argument when a value does not suit its column or a row does
// not fit on a page.
QByteArray jet4File(const QList<JetTable> &tables);
// The same with another version at 0x14 (0x103: Access 2010, whose files
// say "Standard ACE DB").
QByteArray jet4File(const QList<JetTable> &tables, quint32 version);

// The same as an Access 97 (Jet 3) file whose texts are in the given code
// page (936 with codec "GB18030" for a Chinese system, 1252 with
// "windows-1252" for a Western one). Rows must stay under 256 bytes. A
// `password` (at most 20 bytes) protects the file as Access 97 does.
QByteArray jet3File(const QList<JetTable> &tables, int codePage, const QByteArray &codec,
                    const QByteArray &password = {});

// Writes jet4File(tables) to `path`; false when the file cannot be written.
bool writeJet4(const QString &path, const QList<JetTable> &tables);
bool writeBytes(const QString &path, const QByteArray &bytes);

}  // namespace qv::test
