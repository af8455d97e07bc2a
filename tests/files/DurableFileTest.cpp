/*
 * Checks that ReplaceFileDurably swaps the contents of a file as a whole or leaves it untouched,
 * and that it clears up after saves that were killed. The fixture gives the test process a folder
 * of its own, and the tests compare its complete listing so that a leftover shows up as an extra
 * name. Failures are forced with a file size limit, a target that cannot be replaced and a missing
 * folder. A finished child, a running child and a file lock stand for the writers whose files may
 * or may not be removed.
 */
#include "files/DurableFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using jov::motion::persist::ReplaceFileDurably;

class DurableFileTest : public ::testing::Test {
protected:
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    DurableFileTest() : folder(fs::temp_directory_path() / ("qor-durable-" + std::to_string(::getpid())))
    {
        fs::create_directories(folder);
    }
    ~DurableFileTest() override { fs::remove_all(folder); }

    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Directory order is unspecified, so a test that expects several names has to sort them first.
    std::vector<fs::path> Files() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            files.push_back(entry.path().filename());
        }
        return files;
    }

    fs::path folder;
};

TEST_F(DurableFileTest, ReplacesTheFileAndLeavesNothingBesideIt)
{
    const fs::path path = folder / "project.qxf";
    std::string error;
    ASSERT_TRUE(ReplaceFileDurably(path, "first", error)) << error;
    ASSERT_TRUE(ReplaceFileDurably(path, std::string(100000, 'x'), error)) << error;
    EXPECT_EQ(Read(path), std::string(100000, 'x'));
    EXPECT_EQ(Files(), std::vector<fs::path>{"project.qxf"});
}

// A write that fails part-way, a rename that fails and a folder that is missing leave the earlier
// file as it was, no partial file beside it, and say why.
TEST_F(DurableFileTest, AFailedReplacementKeepsTheEarlierFileWhole)
{
    const fs::path path = folder / "project.qxf";
    struct Case {
        const char* what;
        fs::path target;
        std::function<void()> before;
        std::function<void()> after;
    };
    rlimit previousLimit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    // Passing the size limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error instead.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<Case> cases = {
        {"the disk takes only part of the bytes", path,
         [] {
             // The new contents are 64 KiB, so a write gets through the first 4096 bytes and then
             // fails.
             rlimit small{4096, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] { ::setrlimit(RLIMIT_FSIZE, &previousLimit); }},
        {"the target is a folder that holds files", folder / "taken",
         [&] {
             // A file cannot be renamed over a folder, so this case fails at the last step, after
             // the new contents are written.
             fs::create_directories(folder / "taken");
             std::ofstream(folder / "taken" / "inside") << "kept";
         },
         [&] { fs::remove_all(folder / "taken"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path) << "earlier";
        c.before();
        std::string error;
        const bool replaced = ReplaceFileDurably(c.target, std::string(64 * 1024, 'n'), error);
        // Runs before the checks because the size limit holds for the whole process, and because
        // the folder "taken" would otherwise appear in Files().
        c.after();
        EXPECT_FALSE(replaced);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Read(path), "earlier");
        EXPECT_EQ(Files(), std::vector<fs::path>{"project.qxf"});
    }
    std::signal(SIGXFSZ, previousSignal);

    std::string error;
    EXPECT_FALSE(ReplaceFileDurably(folder / "missing" / "project.qxf", "new", error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_EQ(Files(), std::vector<fs::path>{"project.qxf"});
}

// A save killed before its rename leaves its fresh file beside the project; the next save of the
// project removes such files, but never one whose writer may still be at work.
TEST_F(DurableFileTest, ASaveRemovesTheFilesKilledSavesOfTheProjectLeft)
{
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    // The child leaves with _exit so that it neither goes on with the test nor runs the parent's
    // exit handlers a second time.
    if (gone == 0) {
        ::_exit(0);
    }
    // Until it is waited for, a finished child still occupies its process id. Afterwards the id
    // stands for a writer that is gone.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    int holdRunning[2];
    ASSERT_EQ(::pipe(holdRunning), 0);
    const pid_t running = ::fork();
    ASSERT_GE(running, 0);
    // The read blocks until the last write end of the pipe is closed. The child must therefore
    // close its own copy, or it would wait forever.
    if (running == 0) {
        char byte = 0;
        ::close(holdRunning[1]);
        (void)!::read(holdRunning[0], &byte, 1);  // runs until the test closes the pipe
        ::_exit(0);
    }
    ::close(holdRunning[0]);

    const std::string fresh = "project.qxf.saving";
    const std::string dead = std::to_string(gone);
    const std::vector<std::string> removed = {fresh + dead + "-0", fresh + dead + "-17"};
    // The last four names miss the pattern of process id, dash and number in one place each, so
    // they are not taken for leftovers of a save.
    const std::vector<std::string> kept = {
        fresh + std::to_string(running) + "-0",      // its writer still runs
        fresh + std::to_string(::getpid()) + "-99",  // this process's own
        fresh + dead + "-3",                         // locked: a writer whose id means nothing here
        "other.qxf.saving" + dead + "-0",            // another project's
        fresh + dead,
        fresh + dead + "-1x",
        fresh + "-" + dead + "-0",
        "project.qxf.savings",
    };
    for (const auto* names : {&removed, &kept}) {
        for (const std::string& name : *names) {
            std::ofstream(folder / name) << "partial";
        }
    }
    // flock belongs to this open descriptor, so the lock lasts until it is closed after the save.
    const int locked = ::open((folder / (fresh + dead + "-3")).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(locked, 0);
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);

    std::string error;
    // The result is asserted after the running child has been released and collected, as a failed
    // ASSERT at this point would skip that.
    const bool replaced = ReplaceFileDurably(folder / "project.qxf", "new", error);
    ::close(locked);
    ::close(holdRunning[1]);
    ::waitpid(running, nullptr, 0);
    ASSERT_TRUE(replaced) << error;

    std::vector<fs::path> expected(kept.begin(), kept.end());
    expected.emplace_back("project.qxf");
    std::vector<fs::path> files = Files();
    std::sort(expected.begin(), expected.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected);
    EXPECT_EQ(Read(folder / "project.qxf"), "new");
}

}  // namespace
