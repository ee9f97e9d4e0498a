// Files written whole or not at all, and the directories they go into (see OutputFiles.h).
#include "OutputFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace quorlith {

namespace {

// The temporary file being written, for the signal handler: its directory and name, published
// by `temporaryActive` only once both are set.
int temporaryDirectory = -1;
char temporaryName[256];
volatile std::sig_atomic_t temporaryActive = 0;

void removeTemporaryAndEnd(int signalNumber) {
    if (temporaryActive != 0) {
        unlinkat(temporaryDirectory, temporaryName, 0);
    }
    // The handler was installed with SA_RESETHAND: the signal now does what it always does.
    raise(signalNumber);
}

std::string errnoText(int error) {
    return std::strerror(error);
}

// ".NAME.XXXXXX" with a random suffix; a hidden name nothing else writes.
std::string temporaryNameFor(const std::string& name) {
    static std::minstd_rand random(static_cast<unsigned>(getpid()) ^ std::random_device{}());
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string temporary = "." + name + ".";
    for (int i = 0; i < 6; ++i) {
        temporary += letters[random() % (sizeof letters - 1)];
    }
    return temporary;
}

// Creates a new temporary beside `name`; its descriptor, or -1 with errno set.
int createTemporary(int directory, const std::string& name, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryNameFor(name);
        const int file = openat(directory, temporary.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (file >= 0 || errno != EEXIST) {
            return file;
        }
    }
    return -1;
}

// The whole write once the temporary exists; "" or why it failed. Closes `file` in every case.
std::string fillAndClose(int file, const WriteContents& contents) {
    std::FILE* stream = fdopen(file, "wb");
    if (stream == nullptr) {
        const int error = errno;
        close(file);
        return errnoText(error);
    }
    errno = 0;
    std::string failure = contents(stream);
    if (failure.empty() && std::fflush(stream) != 0) {
        failure = errnoText(errno);
    }
    // A rename is only as durable as the data it names.
    if (failure.empty() && fsync(fileno(stream)) != 0) {
        failure = errnoText(errno);
    }
    if (std::fclose(stream) != 0 && failure.empty()) {
        failure = errnoText(errno);
    }
    return failure;
}

// Refuses a directory another user owns: links they plant there could point anywhere.
std::string checkOwner(int directory) {
    struct stat status {};
    if (fstat(directory, &status) != 0) {
        return errnoText(errno);
    }
    if (status.st_uid != geteuid() && status.st_uid != 0) {
        return "it belongs to another user (uid " + std::to_string(status.st_uid) + ")";
    }
    return "";
}

// Why opening the directory `name` in `parent` failed with `error`. A link refused by
// O_NOFOLLOW reads "Too many levels of symbolic links" or, with O_DIRECTORY, "Not a
// directory", which say little.
std::string openError(int parent, const char* name, int error) {
    struct stat status {};
    if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
        return "it is a symbolic link";
    }
    return errnoText(error);
}

// `path` without trailing slashes and "." components: "out/", "out/." and "out/./" name the
// directory "out" itself, and O_NOFOLLOW looks only at the last component, so a link at "out"
// would be followed through any of them.
std::string withoutTrailingSelf(std::string path) {
    for (;;) {
        if (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        } else if (path.size() > 2 && path.compare(path.size() - 2, 2, "/.") == 0) {
            path.resize(path.size() - 2);
        } else {
            return path;
        }
    }
}

} // namespace

std::string writeWholeFile(int directory, const std::string& name, const WriteContents& contents) {
    std::string temporary;
    const int file = createTemporary(directory, name, temporary);
    if (file < 0) {
        return errnoText(errno);
    }
    if (temporary.size() < sizeof temporaryName) {
        temporaryDirectory = directory;
        std::memcpy(temporaryName, temporary.c_str(), temporary.size() + 1);
        temporaryActive = 1;
    }
    std::string failure = fillAndClose(file, contents);
    // renameat replaces a link planted under the final name; it never writes through it.
    if (failure.empty() && renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) {
        failure = errnoText(errno);
    }
    if (!failure.empty()) {
        unlinkat(directory, temporary.c_str(), 0);
    }
    temporaryActive = 0;
    return failure;
}

std::string writeWholeFile(const std::string& path, const WriteContents& contents) {
    const std::filesystem::path file(path);
    const std::string parent = file.has_parent_path() ? file.parent_path().string() : ".";
    const int directory = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        return errnoText(errno);
    }
    std::string failure = writeWholeFile(directory, file.filename().string(), contents);
    close(directory);
    return failure;
}

WriteContents textContents(const std::string& text) {
    return [text](std::FILE* file) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size() ? std::string()
                                                                             : errnoText(errno);
    };
}

void removeTemporaryFileOnSignal() {
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    // SIGXFSZ too: a file-size limit met in the middle of a write ends the process there.
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
        // A signal the caller chose to ignore (nohup, trap '') stays ignored: a write past a
        // file-size limit then fails with EFBIG and is reported like any failed write.
        struct sigaction current {};
        if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signalNumber, &action, nullptr);
    }
}

OutputDirectory::OutputDirectory(int descriptor, std::string path)
    : descriptor(descriptor), directoryPath(std::move(path)) {}

OutputDirectory::~OutputDirectory() {
    close(descriptor);
}

std::unique_ptr<OutputDirectory> OutputDirectory::open(const std::string& path,
                                                       std::string& error) {
    std::error_code created;
    std::filesystem::create_directories(path, created);
    if (created) {
        error = created.message();
        return nullptr;
    }
    const std::string openedPath = withoutTrailingSelf(path);
    const int directory =
        ::open(openedPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) {
        error = openError(AT_FDCWD, openedPath.c_str(), errno);
        return nullptr;
    }
    std::unique_ptr<OutputDirectory> opened(new OutputDirectory(directory, path));
    error = checkOwner(directory);
    if (!error.empty()) {
        return nullptr;
    }
    // The lock goes with the descriptor: the process's end, however it comes, releases it.
    if (flock(directory, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "another quorlith is writing into it" : errnoText(errno);
        return nullptr;
    }
    // A directory that takes no file is found out now, not after the work that fills it.
    std::string probe;
    const int file = createTemporary(directory, "probe", probe);
    if (file < 0) {
        error = errnoText(errno);
        return nullptr;
    }
    close(file);
    unlinkat(directory, probe.c_str(), 0);
    return opened;
}

std::unique_ptr<OutputDirectory> OutputDirectory::subdirectory(const std::string& name,
                                                               std::string& error) const {
    if (mkdirat(descriptor, name.c_str(), 0755) != 0 && errno != EEXIST) {
        error = errnoText(errno);
        return nullptr;
    }
    const int directory =
        openat(descriptor, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) {
        error = openError(descriptor, name.c_str(), errno);
        return nullptr;
    }
    std::unique_ptr<OutputDirectory> opened(new OutputDirectory(directory, pathOf(name)));
    error = checkOwner(directory);
    return error.empty() ? std::move(opened) : nullptr;
}

std::string OutputDirectory::writeFile(const std::string& name,
                                       const WriteContents& contents) const {
    return writeWholeFile(descriptor, name, contents);
}

std::string OutputDirectory::removeFile(const std::string& name) const {
    if (unlinkat(descriptor, name.c_str(), 0) != 0 && errno != ENOENT) {
        return errnoText(errno);
    }
    return "";
}

std::string OutputDirectory::removeEmptySubdirectory(const std::string& name) const {
    if (unlinkat(descriptor, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT &&
        errno != ENOTEMPTY) {
        return errnoText(errno);
    }
    return "";
}

std::string OutputDirectory::pathOf(const std::string& name) const {
    return (std::filesystem::path(directoryPath) / name).string();
}

} // namespace quorlith
