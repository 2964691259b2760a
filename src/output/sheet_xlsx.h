// Our reader of .xlsx workbooks (Office Open XML, transitional and strict)
// from a checked zip. The parts are found as the package's relationships
// name them, relative or absolute ("/xl/worksheets/sheet1.xml", as openpyxl
// writes them); elements are matched by their local names, so the strict
// namespaces read as the transitional ones. Only the workbook and the sheet
// read are needed: shared strings and styles are read when present.
//
// Values: numbers as doubles, a number shown as a date or time as its text
// ("2024-09-01", "08:30:00"), booleans as 1 and 0, texts (shared, inline,
// formula results, error values) as QString.
#pragma once

#include "output/excel_workbook.h"

#include <QStringList>

namespace qv::sheetread {

class ZipFile;

class XlsxBook {
public:
    // Reads the workbook's sheet list. Throws ReadFailure.
    explicit XlsxBook(const ZipFile &zip);

    QStringList sheetNames() const { return names_; }
    // Throws ReadFailure.
    Sheet read(int index) const;

private:
    const ZipFile &zip_;
    QStringList names_;
    QStringList parts_;  // each sheet's part; empty when its relationship is missing
    QString sharedStrings_, styles_;
    bool date1904_ = false;
};

}  // namespace qv::sheetread
