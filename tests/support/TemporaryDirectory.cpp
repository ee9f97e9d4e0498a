// A test's private directory from mkdtemp (see TemporaryDirectory.h).
#include "TemporaryDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

TemporaryDirectory::TemporaryDirectory(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    }
    directory = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    // A test may have left files that only their owner could remove; nothing is to be done then.
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

} // namespace testsupport
