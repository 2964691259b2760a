// How a workbook reaches its file: written to a temporary file in the
// target's folder (a staging file, state/staging.h), checked, and only then
// given the target's name. A failed, short or killed write never leaves a
// truncated target: a failure removes the temporary file, and what a kill
// left the next export to that name removes. An existing file is never
// replaced.
#pragma once

#include <QString>

#include <memory>

namespace qv {

class StagingFile;

class StagedFile {
public:
    // Creates an empty temporary file beside `target`. Throws ExcelError
    // (with a sentence that says what to do) when the target exists, its
    // folder does not, or nothing can be written there.
    explicit StagedFile(const QString &target);
    ~StagedFile();  // removes the temporary file unless committed
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    QString tempPath() const { return temp_; }
    // Writes all of `bytes` to the temporary file, flushed and closed, and
    // checks its size on disk. Throws ExcelError.
    void write(const QByteArray &bytes);
    // Gives the temporary file the target's name. Throws ExcelError when the
    // target has appeared meanwhile or the name cannot be given.
    void commit();

private:
    QString target_;
    QString temp_;
    std::unique_ptr<StagingFile> staged_;
};

// The sentence for a write that failed part way: nothing was exported, and
// what to try. `code`, when given, is the engine's error number.
QString writeFailedText(const QString &target, const QString &code = {});

}  // namespace qv
