// Fuzz target of the spreadsheet readers: the .xls reader (FUZZ_SUFFIX
// ".xls"), the zip container with orcus behind it (".xlsx", ".ods"). Every
// sheet of the input is read; a refused file is fine, a crash, a leak of
// memory beyond the limits or a sanitizer report is a finding.
#include "fuzz_input.h"

#include "output/sheet_reader.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = qv::fuzzing::inputFile(data, size, FUZZ_SUFFIX);
    try {
        const QStringList names = qv::SheetReader::sheetNames(path);
        for (int i = 0; i < names.size(); ++i)
            qv::SheetReader::read(path, i);
    } catch (const std::exception &) {
        // Refused as damaged: what a damaged file should get.
    }
    return 0;
}
