// The one file writer: a file is the old one or the whole new one, never a part, whatever
// happens during the write; nothing planted under a name or in a directory is written through;
// a directory is refused when another user owns it or another program is writing into it.
#include "OutputFiles.h"
#include "Png.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using quorlith::OutputDirectory;
using testsupport::TemporaryDirectory;

std::string readFile(const fs::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every name in a directory, hidden ones included.
std::vector<std::string> namesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::unique_ptr<OutputDirectory> openDirectory(const fs::path& path) {
    std::string error;
    std::unique_ptr<OutputDirectory> directory = OutputDirectory::open(path.string(), error);
    EXPECT_TRUE(directory) << error;
    return directory;
}

TEST(OutputFilesTest, ReplacesAFileWhole) {
    const TemporaryDirectory scratch;
    const auto directory = openDirectory(scratch.path());
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->writeFile("report.json", quorlith::textContents("old\n")), "");
    EXPECT_EQ(directory->writeFile("report.json", quorlith::textContents("new\n")), "");
    EXPECT_EQ(readFile(scratch / "report.json"), "new\n");
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"report.json"});
}

TEST(OutputFilesTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    const TemporaryDirectory scratch;
    const auto directory = openDirectory(scratch.path());
    ASSERT_TRUE(directory);
    ASSERT_EQ(directory->writeFile("mode-3.png", quorlith::textContents("whole\n")), "");
    const std::string failure = directory->writeFile("mode-3.png", [](std::FILE* file) {
        std::fputs("half", file);
        return std::string("No space left on device");
    });
    EXPECT_EQ(failure, "No space left on device");
    EXPECT_EQ(readFile(scratch / "mode-3.png"), "whole\n");
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"mode-3.png"});
}

// Raises `signalNumber` halfway through a write, as a Ctrl-C, a kill, a closed terminal or a
// file-size limit would arrive.
void interruptAWrite(const fs::path& path, int signalNumber) {
    // A run under nohup (or a trap '') ignores SIGHUP, and an ignored signal stays ignored: the
    // handler is what is tried here, so the signal starts at its default.
    std::signal(signalNumber, SIG_DFL);
    quorlith::removeTemporaryFileOnSignal();
    std::string error;
    const auto directory = OutputDirectory::open(path.string(), error);
    directory->writeFile("mode-3.png", [signalNumber](std::FILE* file) {
        std::fputs("half", file);
        std::fflush(file);
        raise(signalNumber);
        return std::string();
    });
    std::exit(0);
}

class OutputFilesDeathTest : public testing::TestWithParam<int> {};

TEST_P(OutputFilesDeathTest, AnInterruptedWriteLeavesTheOldFileAndNoTemporary) {
    const TemporaryDirectory scratch;
    std::ofstream(scratch / "mode-3.png") << "whole\n";
    EXPECT_EXIT(interruptAWrite(scratch.path(), GetParam()), testing::KilledBySignal(GetParam()),
                "");
    EXPECT_EQ(readFile(scratch / "mode-3.png"), "whole\n");
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"mode-3.png"});
}

INSTANTIATE_TEST_SUITE_P(Signals, OutputFilesDeathTest,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGXFSZ),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

TEST(OutputFilesTest, ReplacesALinkPlantedUnderTheNameAndNeverItsTarget) {
    const TemporaryDirectory scratch;
    const TemporaryDirectory elsewhere;
    std::ofstream(elsewhere / "precious") << "keep me\n";
    fs::create_symlink(elsewhere / "precious", scratch / "report.json");
    const auto directory = openDirectory(scratch.path());
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->writeFile("report.json", quorlith::textContents("{}\n")), "");
    EXPECT_FALSE(fs::is_symlink(scratch / "report.json"));
    EXPECT_EQ(readFile(scratch / "report.json"), "{}\n");
    EXPECT_EQ(readFile(elsewhere / "precious"), "keep me\n");
}

TEST(OutputFilesTest, RefusesLinkedDirectoriesAtTheTopAndBelow) {
    const TemporaryDirectory scratch;
    const TemporaryDirectory elsewhere;
    fs::create_directory_symlink(elsewhere.path(), scratch / "tour");
    std::string error;
    // A trailing slash or "." (which shell completion adds) names the same link.
    for (const char* ending : {"", "/", "//", "/.", "/./", "/./."}) {
        SCOPED_TRACE(std::string("tour") + ending);
        error.clear();
        EXPECT_FALSE(OutputDirectory::open((scratch / "tour").string() + ending, error));
        EXPECT_EQ(error, "it is a symbolic link");
    }

    fs::create_directory_symlink(elsewhere.path(), scratch / "mode-0");
    const auto directory = openDirectory(scratch.path());
    ASSERT_TRUE(directory);
    EXPECT_FALSE(directory->subdirectory("mode-0", error));
    EXPECT_EQ(error, "it is a symbolic link");
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

TEST(OutputFilesTest, OneWriterAtATimeAndTheLockGoesWithIt) {
    const TemporaryDirectory scratch;
    {
        const auto first = openDirectory(scratch.path());
        ASSERT_TRUE(first);
        std::string error;
        EXPECT_FALSE(OutputDirectory::open(scratch.path().string(), error));
        EXPECT_EQ(error, "another quorlith is writing into it");
        // A subdirectory needs no lock of its own.
        EXPECT_TRUE(first->subdirectory("mode-0", error)) << error;
    }
    EXPECT_TRUE(openDirectory(scratch.path()));
}

TEST(OutputFilesTest, RefusesADirectoryAnotherUserOwnsButNotRoots) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give a directory to another user";
    }
    const TemporaryDirectory scratch;
    fs::create_directories(scratch / "theirs" / "mode-0");
    ASSERT_EQ(chown((scratch / "theirs").c_str(), 65534, 65534), 0);
    std::string error;
    EXPECT_FALSE(OutputDirectory::open((scratch / "theirs").string(), error));
    EXPECT_EQ(error, "it belongs to another user (uid 65534)");
    ASSERT_EQ(chown((scratch / "theirs").c_str(), 0, 0), 0);
    ASSERT_EQ(chown((scratch / "theirs" / "mode-0").c_str(), 65534, 65534), 0);
    const auto directory = openDirectory(scratch / "theirs");
    ASSERT_TRUE(directory);
    EXPECT_FALSE(directory->subdirectory("mode-0", error));
    EXPECT_EQ(error, "it belongs to another user (uid 65534)");
}

TEST(OutputFilesTest, NamesWhyAPngCouldNotBeWritten) {
    const TemporaryDirectory scratch;
    quorlith::RgbImage image;
    image.width = 64;
    image.height = 64;
    image.rgb.assign(64 * 64 * 3, 200);
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Unbuffered, so that libpng's own write meets the full device.
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(quorlith::writePng(image, full), "No space left on device");
    std::fclose(full);
    EXPECT_TRUE(quorlith::writePng(image, (scratch / "whole.png").string()));
    EXPECT_TRUE(quorlith::readPng((scratch / "whole.png").string()));
}

} // namespace
