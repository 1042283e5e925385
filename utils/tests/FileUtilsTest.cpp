// Folder deletion and file listing on a scratch tree.
#include "utils/FileUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

using quorvis::utility::FileUtils;
namespace fs = std::filesystem;

namespace
{

// Gives each test an empty scratch tree named after the test, so that tests do not share files,
// and puts the working directory back afterwards.
class FileUtilsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved here because some tests change into root.
        workingDirectory = fs::current_path();
        root = fs::path(testing::TempDir()) /
               ("quorvis-fileutils-" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left; a missing path is no error for remove_all.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override
    {
        // Leaves root before it is deleted. Otherwise the process would stand in a removed folder,
        // and current_path in the next SetUp would throw.
        fs::current_path(workingDirectory);
        fs::remove_all(root);
    }

    // Creates the missing parent folders too, so one call builds a nested path. The temporary
    // stream closes the file at the end of its statement.
    void touch(const fs::path& file)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }

    fs::path root;
    fs::path workingDirectory;
};

} // namespace

TEST_F(FileUtilsTest, RecursiveDeleteRemovesTheWholeTree)
{
    const fs::path target = root / "target";
    touch(target / "a.txt");
    touch(target / "sub" / "b.txt");
    touch(target / "sub" / "deeper" / "c.txt");
    // A trailing separator here and none in the second call: both spellings are accepted.
    EXPECT_EQ(FileUtils::deleteDirectory(target.string() + "/", true), 0);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(FileUtils::deleteDirectory(target.string(), true), 0); // already gone
}

TEST_F(FileUtilsTest, DotFileStaysAndKeepsTheFolder)
{
    const fs::path target = root / "target";
    touch(target / "a.txt");
    touch(target / ".hidden");
    // The dot file is left in place, so the folder cannot be removed and that error comes back.
    // What was deleted before it, a.txt, is not restored.
    EXPECT_EQ(FileUtils::deleteDirectory(target.string(), true), ENOTEMPTY);
    EXPECT_FALSE(fs::exists(target / "a.txt"));
    EXPECT_TRUE(fs::exists(target / ".hidden"));
}

TEST_F(FileUtilsTest, WithoutRecursionSubfoldersAndTheFolderStay)
{
    const fs::path target = root / "target";
    touch(target / "a.txt");
    touch(target / "sub" / "b.txt");
    // Success although the folder stays: without recursion a remaining subfolder is not an error.
    EXPECT_EQ(FileUtils::deleteDirectory(target.string(), false), 0);
    EXPECT_FALSE(fs::exists(target / "a.txt"));
    EXPECT_TRUE(fs::exists(target / "sub" / "b.txt"));
}

TEST_F(FileUtilsTest, ContentsGoAndTheFolderStays)
{
    const fs::path target = root / "target";
    touch(target / "a.txt");
    touch(target / "sub" / "b.txt");
    touch(target / "kept" / ".hidden");
    // Without recursion `kept` is not emptied, so its dot file cannot cause an error yet.
    EXPECT_EQ(FileUtils::deleteDirectoryContents(target.string(), false), 0);
    EXPECT_TRUE(fs::exists(target / "sub" / "b.txt"));
    EXPECT_FALSE(fs::exists(target / "a.txt"));

    EXPECT_EQ(FileUtils::deleteDirectoryContents(target.string(), true),
              ENOTEMPTY); // blocked by kept/.hidden
    // Whatever order the entries are visited in, the failure at `kept` must not stop `sub` from
    // being deleted.
    EXPECT_FALSE(fs::exists(target / "sub"));
    EXPECT_TRUE(fs::is_directory(target));
}

TEST_F(FileUtilsTest, LinksAreDeletedNeverFollowed)
{
    const fs::path outside = root / "outside";
    touch(outside / "precious.txt");
    const fs::path target = root / "target";
    touch(target / "a.txt");
    // Both links point out of the tree to be deleted. Removing target must take the links
    // themselves and leave precious.txt.
    fs::create_directory_symlink(outside, target / "dirLink");
    fs::create_symlink(outside / "precious.txt", target / "fileLink");
    fs::create_directory_symlink(outside, root / "targetLink");

    // The folder itself given as a link, with and without a trailing separator: refused, nothing deleted.
    EXPECT_EQ(FileUtils::deleteDirectory((root / "targetLink").string(), true), ENOTDIR);
    // A trailing separator makes the system resolve the link during path lookup, so this spelling
    // can look like a real folder and needs its own check.
    EXPECT_EQ(FileUtils::deleteDirectory((root / "targetLink").string() + "/", true), ENOTDIR);
    EXPECT_EQ(FileUtils::deleteDirectoryContents((root / "targetLink").string(), true), ENOTDIR);

    EXPECT_EQ(FileUtils::deleteDirectory(target.string(), true), 0);
    // symlink_status does not follow links, so a link left at this path would still count as
    // existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}

// The refusal is checked as a decision, so that a regression cannot delete the machine the test runs on.
TEST_F(FileUtilsTest, EmptyPathAndRootAreRefusedWhateverTheirSpelling)
{
    // For the spellings that reach / only through a link. TearDown's remove_all deletes this link
    // without following it.
    fs::create_directory_symlink("/", root / "toRoot");
    fs::create_directory(root / "sub");
    // The relative cases below resolve from here.
    fs::current_path(root);
    // Pairs a path with the expected refusal, where 0 lets the deletion go on, also for a folder
    // that does not exist. "sub/../toRoot/." enters sub, returns to the scratch root and follows
    // the link to /, hence EPERM.
    const std::pair<std::string, int> cases[] = {
        {"", EINVAL},
        {"/", EPERM},
        {"//", EPERM},
        {"/..", EPERM},
        {"/tmp/..", EPERM},
        {"/./.", EPERM},
        {(root / "toRoot").string(), EPERM},
        {(root / "toRoot").string() + "/", EPERM},
        {"toRoot", EPERM},
        {"sub/../toRoot/.", EPERM},
        {root.string(), 0},
        {"sub", 0},
        {"missing/folder", 0},
        {"/tmp", 0},
    };
    for (const auto& [path, refusal] : cases)
        EXPECT_EQ(quorvis::utility::detail::deletionRefusal(path), refusal) << '"' << path << '"';

    // Both deletions consult it: the empty path is refused by each.
    EXPECT_EQ(FileUtils::deleteDirectory("", true), EINVAL);
    EXPECT_EQ(FileUtils::deleteDirectoryContents("", true), EINVAL);
}

TEST_F(FileUtilsTest, ANonFolderIsAnError)
{
    touch(root / "file.txt");
    EXPECT_EQ(FileUtils::deleteDirectory((root / "file.txt").string(), true), ENOTDIR);
    EXPECT_TRUE(fs::exists(root / "file.txt"));
}

TEST_F(FileUtilsTest, GetFilesListsMatchesWithTheParentPath)
{
    touch(root / "b.txt");
    touch(root / "a.txt");
    touch(root / "c.dat");
    touch(root / "noext");
    // A folder whose name matches the pattern: the listing does not filter by type.
    fs::create_directory(root / "d.txt");
    const std::string dir = root.string() + "/";

    // b.txt was created before a.txt, so the expected order is by name and not by creation.
    EXPECT_EQ(FileUtils::getFiles(dir + "*.txt"),
              (std::vector<std::string>{dir + "a.txt", dir + "b.txt", dir + "d.txt"}));
    // "*.*" also takes names without a dot, such as noext, and the entries "." and "..".
    EXPECT_EQ(FileUtils::getFiles(dir + "*.*"),
              (std::vector<std::string>{dir + ".", dir + "..", dir + "a.txt", dir + "b.txt", dir + "c.dat",
                                        dir + "d.txt", dir + "noext"}));
    // The form with a vector appends and keeps what was there.
    std::vector<std::string> appended{"first"};
    FileUtils::getFiles(dir + "?.dat", appended);
    EXPECT_EQ(appended, (std::vector<std::string>{"first", dir + "c.dat"}));
    EXPECT_TRUE(FileUtils::getFiles(dir + "missing/*").empty());

    fs::current_path(root);
    // A pattern without a folder part gives bare names, with no "./" in front.
    EXPECT_EQ(FileUtils::getFiles("c.*"), std::vector<std::string>{"c.dat"});
}

TEST(FileUtils, ParentPath)
{
    // The last separator of either kind ends the parent and is kept, so parent plus name gives the
    // path again: "x/y\z" splits after the backslash. Without a separator the parent is empty.
    EXPECT_EQ(FileUtils::getParentPath("a/b.c"), "a/");
    EXPECT_EQ(FileUtils::getParentPath("a\\b"), "a\\");
    EXPECT_EQ(FileUtils::getParentPath("x/y\\z"), "x/y\\");
    EXPECT_EQ(FileUtils::getParentPath("b"), "");
    EXPECT_EQ(FileUtils::getParentPath("/"), "/");
}
