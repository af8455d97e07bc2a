#include "firmware/FirmwareSearch.h"

#include "FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace jov::motion::host::FWDownload {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

std::vector<fs::path> Sorted(std::vector<fs::path> paths)
{
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(FindFirmwareFilesTest, WalksTheFolderAndItsSubfolders)
{
    TemporaryFolder folder;
    const fs::path& root = folder.Path();
    folder.Write("A.FCF", "x");
    const fs::path package = folder.Write("b.fcf", "x");
    const fs::path image = folder.Write("sub/c.iff", "x");
    const fs::path deepImage = folder.Write("sub/deep/d.iff2", "x");
    folder.Write("sub/e.txt", "x");
    folder.Write("sub/f.iff.bak", "x");
    folder.Write("sub/g.IFF2", "x");
    fs::create_directory(root / "folder.fcf");
    fs::create_symlink(package, root / "link.fcf");                   // a link to a file counts
    fs::create_directory_symlink(root / "sub", root / "linked-sub");  // a link to a folder is not walked
    fs::create_symlink(root / "missing.fcf", root / "dangling.fcf");

    std::vector<fs::path> found;
    EXPECT_TRUE(FindFirmwareFiles(root, found));
    EXPECT_EQ(Sorted(found), Sorted({package, image, deepImage, root / "link.fcf"}));
}

TEST(FindFirmwareFilesTest, SingleFilesAndMissingPaths)
{
    TemporaryFolder folder;
    const fs::path image = folder.Write("d.iff2", "x");
    const fs::path text = folder.Write("notes.txt", "x");

    std::vector<fs::path> found{"left over"};
    EXPECT_TRUE(FindFirmwareFiles(image, found));
    EXPECT_EQ(found, std::vector<fs::path>{image});

    EXPECT_FALSE(FindFirmwareFiles(text, found));
    EXPECT_TRUE(found.empty());

    found = {"left over"};
    EXPECT_FALSE(FindFirmwareFiles(folder.Path() / "nowhere", found));
    EXPECT_TRUE(found.empty());

    fs::create_directory(folder.Path() / "empty");
    EXPECT_FALSE(FindFirmwareFiles(folder.Path() / "empty", found));
}

TEST(FindFirmwareFilesTest, FileSystemErrorsArePassedOn)
{
    // A name longer than any file system allows cannot even be looked up.
    const fs::path unusable = fs::temp_directory_path() / std::string(300, 'x');
    std::vector<fs::path> found{"left over"};
    EXPECT_THROW(FindFirmwareFiles(unusable, found), fs::filesystem_error);
    EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace jov::motion::host::FWDownload
