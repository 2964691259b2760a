// New files that replace or become another file: they are written under a
// hidden name beside the file they become, ".NAME.xxxxxxxx.tmp" (eight hex
// digits), and renamed into place at the end, so that the file's own name
// never holds a half-written file.
//
// A staging file is locked (flock) for as long as its writer lives. A writer
// killed half-way leaves the file unlocked; removeLeftovers(NAME) removes such
// files, with the engine's journals beside them, and never a file that is
// still being written or a file of another name pattern.
#pragma once

#include <QString>

#include <memory>

namespace qv {

class StagingFile {
public:
    // Makes a new, empty staging file beside `target` (`target` itself when it
    // is not a symbolic link; pass the resolved path for a link). With `like`
    // the new file takes that file's permission bits and, where the user may
    // set them, its owner and group; without, the permissions of a new file.
    // Null when the folder cannot be written.
    static std::unique_ptr<StagingFile> create(const QString &target, const QString &like = {});
    // Removes the file and the engine's files beside it unless it was renamed.
    ~StagingFile();
    StagingFile(const StagingFile &) = delete;
    StagingFile &operator=(const StagingFile &) = delete;

    QString path() const { return path_; }
    // Renames the staging file to `target`, replacing it when `replace`, else
    // only when there is no file (and no link) of that name. False when it
    // could not be renamed; then the staging file is left as it was.
    bool moveTo(const QString &target, bool replace);

private:
    StagingFile(int fd, const QString &path) : fd_(fd), path_(path) {}
    int fd_;
    QString path_;
    bool moved_ = false;
};

// Removes what killed writers left beside `target`: its staging files that no
// living writer holds, and their journals. `target` is used as given (pass
// the resolved path of a link). Files of other names are never touched.
void removeLeftovers(const QString &target);

// True when `fileName` is a staging name of `targetName` (or a journal of one).
bool isStagingName(const QString &fileName, const QString &targetName);

}  // namespace qv
