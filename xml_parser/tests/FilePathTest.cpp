/*
 * Pins down how concatPath joins a folder and a name, whichever of them brings the slash, and
 * which paths isAbsolutePath accepts.
 */
#include "xml_parser/FilePath.h"

#include <gtest/gtest.h>

namespace quorvis
{
namespace xml_parser
{
namespace
{

TEST(FilePathTest, JoinsWithExactlyOneSeparator)
{
    struct Case
    {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // The last two cases differ on purpose: an empty folder adds no separator, which would make
    // the name absolute, while an empty name still leaves the folder with a trailing one.
    for (const Case& c : {Case{"/data/terrain", "scene.ive", "/data/terrain/scene.ive"},
                          Case{"/data/terrain/", "scene.ive", "/data/terrain/scene.ive"},
                          Case{"/data/terrain/", "/scene.ive", "/data/terrain/scene.ive"},
                          Case{"data", "sub/scene.ive", "data/sub/scene.ive"},
                          Case{"", "scene.ive", "scene.ive"}, Case{"/data", "", "/data/"}})
    {
        EXPECT_EQ(c.joined, concatPath(c.folder, c.name)) << c.folder << " + " << c.name;
    }
}

TEST(FilePathTest, AbsoluteMeansFromTheRoot)
{
    EXPECT_TRUE(isAbsolutePath("/data/scene.ive"));
    EXPECT_TRUE(isAbsolutePath("/"));
    EXPECT_FALSE(isAbsolutePath("data/scene.ive"));
    EXPECT_FALSE(isAbsolutePath("./scene.ive"));
    EXPECT_FALSE(isAbsolutePath(""));
}

} // namespace
} // namespace xml_parser
} // namespace quorvis
