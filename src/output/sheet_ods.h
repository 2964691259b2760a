// Our reader of .ods workbooks (OpenDocument spreadsheets) from their
// content part. Rows and cells written once with a repeat count
// (table:number-rows-repeated, table:number-columns-repeated, as
// LibreOffice writes identical neighbours) are read as many times; only
// values are kept: numbers as doubles, dates and times as their text
// ("2024-09-01", "08:30:00"), booleans as 1 and 0, texts with their spans,
// spaces, tabs and line breaks, and formula results as the file holds them
// (office:string-value for a text result).
#pragma once

#include "output/excel_workbook.h"

#include <QByteArray>
#include <QStringList>

namespace qv::sheetread {

class OdsBook {
public:
    // content: the content.xml part. Throws ReadFailure.
    explicit OdsBook(QByteArray content);

    QStringList sheetNames() const { return names_; }
    // Throws ReadFailure.
    Sheet read(int index) const;

private:
    QByteArray content_;
    QStringList names_;
};

}  // namespace qv::sheetread
