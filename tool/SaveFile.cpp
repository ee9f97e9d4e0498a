// Saving the tour's and the probe's files (see SaveFile.h).
#include "SaveFile.h"

#include "Console.h"

#include <cstdio>

// Turns the failure text from writeFile, empty on success, into a bool and one message naming the
// full path, so callers need only test the result.
bool saveFile(const quorlith::OutputDirectory& directory, const std::string& name,
              const quorlith::WriteContents& contents) {
    const std::string failure = directory.writeFile(name, contents);
    if (!failure.empty()) {
        std::fprintf(stderr, "quorlith: cannot write %s: %s\n",
                     printable(directory.pathOf(name)).c_str(), failure.c_str());
        return false;
    }
    return true;
}
