// Writes the seed files of the Access fuzz target into the folder given:
// small Jet 4 and Jet 3 files made by the tests' Jet writer.
#include "support/jet_writer.h"

#include <QDate>
#include <QDir>

#include <cstdio>

using namespace qv::test;

int main(int argc, char **argv)
{
    // Exactly one argument, the folder, is accepted.
    if (argc != 2) {
        std::fputs("usage: fuzz_access_seeds FOLDER\n", stderr);
        return 1;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // The grade table covers text, integer, double, bool, date and memo columns; its second row
    // leaves 语文 and 生日 null and carries a memo of 3000 characters.
    JetTable grades{QStringLiteral("成绩"),
                    {{QStringLiteral("学号"), JetColumn::Text, 10},
                     {QStringLiteral("姓名"), JetColumn::Text, 20},
                     {QStringLiteral("班级"), JetColumn::Integer},
                     {QStringLiteral("语文"), JetColumn::Double},
                     {QStringLiteral("在校"), JetColumn::Bool},
                     {QStringLiteral("生日"), JetColumn::Date},
                     {QStringLiteral("备注"), JetColumn::Memo}},
                    {{QStringLiteral("2024001"), QStringLiteral("张三"), 1, 98.5, true, QDate(2010, 9, 1),
                      QStringLiteral("短")},
                     {QStringLiteral("2024002"), QStringLiteral("李四"), 2, QVariant(), false, QVariant(),
                      QString(QStringLiteral("长")).repeated(3000)}},
                    false};
    // A second table adds the Long, Currency, Byte and Single column types, with one row.
    JetTable other{QStringLiteral("kcinfo"),
                   {{QStringLiteral("kc"), JetColumn::Text, 20}, {QStringLiteral("zf"), JetColumn::Long},
                    {QStringLiteral("fee"), JetColumn::Currency}, {QStringLiteral("b"), JetColumn::Byte},
                    {QStringLiteral("s"), JetColumn::Single}},
                   {{QStringLiteral("语文"), 150, 12.5, 3, 1.5f}},
                   false};
    // Both tables go into one Jet 4 file.
    bool ok = writeJet4(dir.filePath(QStringLiteral("jet4.mdb")), {grades, other});
    JetTable small = other;
    // The Jet 3 file holds only a copy of the second table, written with code page 936 and GB18030
    // text; ok is placed after the call so this file is still written when the Jet 4 write failed.
    ok = writeBytes(dir.filePath(QStringLiteral("jet3.mdb")), jet3File({small}, 936, "GB18030")) && ok;
    // The exit status is 0 only when both files were written.
    return ok ? 0 : 1;
}
