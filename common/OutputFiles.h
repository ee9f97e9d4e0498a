// Files written whole or not at all, and the directories they go into. This is the one place
// the program (and the tests) write files: the PNG writer, the tour's pictures and its reports
// all come here.
//
// A file is written to a temporary file beside its final name (created with O_CREAT | O_EXCL |
// O_NOFOLLOW, so nothing planted there is written through), flushed, synced and closed with
// every result checked, then renamed over the final name. A reader sees the old file or the
// whole new one, never a part; a failure (a full disk, a killed process) leaves the old file as
// it was. An interrupted write's temporary is removed by the signal handler that
// removeTemporaryFileOnSignal() installs.
//
// An OutputDirectory is opened with O_DIRECTORY | O_NOFOLLOW and every file in it is reached
// through its descriptor (openat, renameat), so a link planted in it, at any depth, is replaced
// and never followed. A directory another user owns (root's excepted) is refused, since links
// planted there could point anywhere; the top directory is locked (flock, released when the
// process ends however it ends) so that two programs never write into one directory at once.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace quorlith {

/// Writes a file's contents to `file`; returns "" or why it could not ("Write Error", an
/// errno text). Called once, on a temporary file.
using WriteContents = std::function<std::string(std::FILE* file)>;

/// Writes `name` in the directory open as `directoryDescriptor`, whole or not at all (see the
/// file comment). Returns "" or why it could not, e.g. "No space left on device".
std::string writeWholeFile(int directoryDescriptor, const std::string& name,
                           const WriteContents& contents);
/// The same for a path, whose directory is opened as it is named (links followed): for files
/// whose place the caller chose itself, such as the tests' captures.
std::string writeWholeFile(const std::string& path, const WriteContents& contents);
/// Contents that are one text.
WriteContents textContents(const std::string& text);

/// Installs handlers for SIGINT, SIGTERM, SIGHUP and SIGXFSZ that remove the temporary file
/// being written (if any) and then end the process as the signal would have. A signal that is
/// ignored stays ignored.
void removeTemporaryFileOnSignal();

class OutputDirectory {
  public:
    /// Creates `path` (and its parents) if missing and opens it for writing files: refused
    /// when it is a link, another user's (root's excepted), locked by another process, or no
    /// file can be created in it. Null then, with the reason in `error`.
    static std::unique_ptr<OutputDirectory> open(const std::string& path, std::string& error);
    /// The subdirectory `name`, created if missing, with the same checks but no lock of its
    /// own (the top directory's covers it). Null then, with the reason in `error`.
    std::unique_ptr<OutputDirectory> subdirectory(const std::string& name,
                                                  std::string& error) const;
    ~OutputDirectory();
    OutputDirectory(const OutputDirectory&) = delete;
    OutputDirectory& operator=(const OutputDirectory&) = delete;

    /// writeWholeFile into this directory.
    std::string writeFile(const std::string& name, const WriteContents& contents) const;
    /// Removes the file `name` if there is one (never a directory); "" or why it could not.
    std::string removeFile(const std::string& name) const;
    /// Removes the subdirectory `name` if there is one and it is empty (one that holds files
    /// stays); "" or why it could not.
    std::string removeEmptySubdirectory(const std::string& name) const;
    /// The directory's path joined with `name`, for messages.
    std::string pathOf(const std::string& name) const;
    const std::string& path() const { return directoryPath; }

  private:
    OutputDirectory(int descriptor, std::string path);
    int descriptor;
    std::string directoryPath;
};

} // namespace quorlith
