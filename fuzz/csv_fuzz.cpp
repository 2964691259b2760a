// Fuzz target of the CSV reader: decoding, quoted fields and the shaping of
// the rows into an import table, as the import reads a .csv file.
#include "fuzz_input.h"

#include "state/import_source.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = qv::fuzzing::inputFile(data, size, ".csv");
    try {
        qv::readSheetSource(path, QStringLiteral("Sheet1"));
    } catch (const std::exception &) {
    }
    return 0;
}
