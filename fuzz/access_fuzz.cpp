// Fuzz target of the Access reader's walk over the rows of a Jet file's
// tables (in this process, without the reading child).
#include "fuzz_input.h"

#include "state/access_reader.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = qv::fuzzing::inputFile(data, size, ".mdb");
    try {
        qv::fuzzing::walkAccessFile(path);
    } catch (const std::exception &) {
    }
    return 0;
}
