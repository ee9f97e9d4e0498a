// A private directory for one test's files: made by mkdtemp (a fresh name, mode 0700, so no
// other user can plant a link in it) and removed with everything in it when the object ends.
#pragma once

#include <filesystem>

namespace testsupport {

class TemporaryDirectory {
  public:
    /// Makes $TMPDIR (else /tmp)/<prefix>XXXXXX; throws std::runtime_error if it cannot.
    explicit TemporaryDirectory(const char* prefix = "quorlith-test-");
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return directory; }
    /// A path inside the directory.
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return directory / name;
    }

  private:
    std::filesystem::path directory;
};

} // namespace testsupport
