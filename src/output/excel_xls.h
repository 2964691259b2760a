// The pieces of the Excel 97-2003 writer, open for tests that walk the file.
#pragma once

#include <QByteArray>

namespace qv {

class Workbook;

namespace xls {

// BIFF8 record numbers the writer uses.
namespace rec {
constexpr quint16 BOF = 0x0809, EOF_ = 0x000A, CODEPAGE = 0x0042, WINDOW1 = 0x003D, WINDOW2 = 0x023E,
                  FONT = 0x0031, FORMAT = 0x041E, XF = 0x00E0, STYLE = 0x0293, BOUNDSHEET = 0x0085,
                  SST = 0x00FC, EXTSST = 0x00FF, CONTINUE = 0x003C, DIMENSIONS = 0x0200, ROW = 0x0208,
                  NUMBER = 0x0203, LABELSST = 0x00FD, DBCELL = 0x00D7, INDEX = 0x020B, DEFCOLWIDTH = 0x0055,
                  COLINFO = 0x007D;
}

// The longest record body BIFF8 allows.
constexpr int MaxRecordData = 8224;
// Streams shorter than this would belong in the compound file's mini
// stream; the workbook stream is padded up to it instead.
constexpr int MinStreamSize = 4096;

// The "Workbook" stream: workbook globals, then one substream per sheet.
QByteArray workbookStream(const Workbook &book);

// A compound file (version 3, 512-byte sectors) holding one stream named
// "Workbook"; a stream shorter than MinStreamSize is padded with zeros.
QByteArray compoundFile(const QByteArray &workbook);

}  // namespace xls
}  // namespace qv
