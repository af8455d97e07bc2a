#include "files/DurableFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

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
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<Case> cases = {
        {"the disk takes only part of the bytes", path,
         [] {
             rlimit small{4096, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] { ::setrlimit(RLIMIT_FSIZE, &previousLimit); }},
        {"the target is a folder that holds files", folder / "taken",
         [&] {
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

}  // namespace
