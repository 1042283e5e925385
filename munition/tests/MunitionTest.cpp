// Crater sizes, the two table readers and look-ups through the manager.
#include "logging/testing/LogCapture.h"
#include "munition/MunitionManager.h"
#include "utils/CoreConfiguration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace
{
using quorvis::logging::LEVEL_ERROR;
using quorvis::logging::LEVEL_INFO;
using quorvis::munition::Munition;
using quorvis::munition::MunitionManager;

// The expected radius is the square root of the equivalent and the depth is that root divided by
// 3.5, both held within limits. 49 gives radius 7 and depth 2; 1000 has a root of about 31.6,
// which is cut to radius 25 and depth 3. Neither value falls below 0.2.
TEST(Munition, CraterDepthAndRadiusFollowTheTntEquivalent)
{
    struct Case
    {
        float tnt, depth, radius;
    };
    // Negative equivalents have no real root: they make the smallest crater rather than a NaN one.
    const Case cases[] = {{100, 10 / 3.5f, 10}, {49, 2, 7},       {1000, 3, 25}, {0, 0.2f, 0.2f},
                          {0.49f, 0.2f, 0.7f},  {-1, 0.2f, 0.2f}, {1e9f, 3, 25}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tnt);
        Munition m;
        m.setPoundsTNTEquivalent(c.tnt);
        EXPECT_NEAR(m.calculateDetonationDepth(), c.depth, 1e-6);
        EXPECT_NEAR(m.calculateDetonationRadius(), c.radius, 1e-6);
    }
}

TEST(Munition, ConstructorTakesDisplayNameFirstAndTntLast)
{
    // The strings and numbers all differ, so two swapped arguments of the same type would show up
    // below.
    const Munition m("Shell", "SHELL_ID", "fire", "c1", "c2", "c3", 1.5f, 2.5f, 49.0f);
    EXPECT_EQ(m.getDisplayName(), "Shell");
    EXPECT_EQ(m.getID(), "SHELL_ID");
    EXPECT_EQ(m.getMunitionCapability(), "fire");
    EXPECT_EQ(m.getWeight(), 1.5f);
    EXPECT_EQ(m.getVolume(), 2.5f);
    EXPECT_EQ(m.getPoundsTNTEquivalent(), 49.0f);
}

// Gives each test an empty asset folder under the working directory. A test must write its XML
// files before its first instance() call, because the manager reads them once, in its constructor.
class MunitionTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::filesystem::current_path() / "munition_root";
        // Removes what an earlier test or run left behind, since TearDown does not delete the
        // folder.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "assets/visualizers/munitions");
        // The slash is needed because the manager appends "assets/..." directly to the root path.
        quorvis::utility::CoreConfiguration::setRootPath(root.string() + "/");
    }
    // Without this the next test would get the tables already loaded here instead of its own
    // files.
    void TearDown() override { MunitionManager::kill(); }

    void write(const std::string& name, const std::string& text)
    {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the manager parses it.
        std::ofstream(root / "assets/visualizers/munitions" / name) << text;
    }

    // Names and texts go in unescaped, so callers must not pass XML special characters in them.
    static std::string entry(const std::string& name, const std::string& children)
    {
        return "<entry name=\"" + name + "\">" + children + "</entry>";
    }
    static std::string child(const std::string& element, const std::string& text)
    {
        return "<" + element + ">" + text + "</" + element + ">";
    }
    // The three children without which the handler drops an entry; only the two that tests vary
    // are parameters.
    static std::string required(const std::string& display, const std::string& tnt)
    {
        return child("displayName", display) + child("munitionCapability", "fire") +
               child("poundsTNTEquivalent", tnt);
    }

    std::filesystem::path root;
};

TEST_F(MunitionTables, TuplesFindTheirMunitions)
{
    // The third entry names a munition absent from the other table, and the fourth has no
    // oosIdentifier, so it never enters the map.
    write("tarnelMunitionTypeMappings.xml",
          "<tarnelMunitionTypeMappings>"
          "<entry oosIdentifier=\"A\" externalIdentifier=\"2:9:225:2:14:1:0\"/>"
          "<entry oosIdentifier=\"B\" externalIdentifier=\"2:9:225:2:14:3:0\"/>"
          "<entry oosIdentifier=\"NOT_IN_TABLE\" externalIdentifier=\"1:1:1:1:1:1:1\"/>"
          "<entry externalIdentifier=\"9:9:9:9:9:9:9\"/>"
          "</tarnelMunitionTypeMappings>");
    // "12kg" checks that text after a number is ignored. Bravo has none of the optional children
    // and must still load.
    write("munitionTypeEnum.xml",
          "<munitionTypeEnum>" +
              entry("A", required("Alpha", "100") + child("weightPerContainer", "12kg") +
                             child("volumePerContainer", "0.5") + child("ammunitionCategoryID", "HE")) +
              entry("B", required("Bravo", "49")) + "</munitionTypeEnum>");
    auto* manager = MunitionManager::instance();
    const Munition a = manager->getMunition("2:9:225:2:14:1:0");
    EXPECT_EQ(a.getID(), "A");
    EXPECT_EQ(a.getDisplayName(), "Alpha");
    EXPECT_EQ(a.getWeight(), 12.0f);
    EXPECT_EQ(a.getVolume(), 0.5f);
    EXPECT_FLOAT_EQ(a.calculateDetonationRadius(), 10.0f);
    // Bravo comes from the second entry, whose tuple differs from Alpha's in a single field.
    EXPECT_EQ(manager->getMunition("2:9:225:2:14:3:0").getDisplayName(), "Bravo");
    // Exact text only; unknown tuples and tuples without a munition give the default.
    for (const char* miss : {"2:9:225:2:14:1:0 ", "2:9:225:2:14:9:0", "1:1:1:1:1:1:1", "9:9:9:9:9:9:9"})
    {
        SCOPED_TRACE(miss);
        EXPECT_EQ(manager->getMunition(miss).getID(), "");
        EXPECT_EQ(manager->getMunition(miss).getPoundsTNTEquivalent(), 0.0f);
    }
    EXPECT_EQ(manager->getMunitionXMLHandler()->getMunitionToDisNameMap().size(), 2u);
    EXPECT_EQ(manager->getTarnelMunitionXMLHandler()->getDisNameToDisTupleMap().at("B"), "2:9:225:2:14:3:0");
}

TEST_F(MunitionTables, DuplicatesKeepTheDocumentedWinner)
{
    // Declared before the manager exists, because the messages are written while it parses. INFO
    // is needed for the skipped-tuple message.
    quorvis::logging::testing::LogCapture log({"munition.xml"}, LEVEL_INFO);
    write("tarnelMunitionTypeMappings.xml", "<tarnelMunitionTypeMappings>"
                                            "<entry oosIdentifier=\"FIRST\" externalIdentifier=\"t\"/>"
                                            "<entry oosIdentifier=\"SECOND\" externalIdentifier=\"t\"/>"
                                            "</tarnelMunitionTypeMappings>");
    write("munitionTypeEnum.xml", "<munitionTypeEnum>" + entry("FIRST", required("One", "1")) +
                                      entry("FIRST", required("Two", "4")) +
                                      entry("SECOND", required("One", "9")) + "</munitionTypeEnum>");
    auto* manager = MunitionManager::instance();
    // Two rules meet here: the first mapping of "t" keeps it on FIRST, and the second FIRST entry
    // replaces the munition "One" with "Two".
    EXPECT_EQ(manager->getMunition("t").getDisplayName(), "Two");
    EXPECT_TRUE(log.contains(LEVEL_INFO,
                             "Skipping disName: SECOND with tuple t (This disTuple already maps to a name)"));
    // By display name the first record stays the key, with the last name.
    const auto& byDisplay = manager->getMunitionXMLHandler()->getMunitionToDisNameMap();
    // Three entries but two display names: "One" from the first and third, "Two" from the second.
    // The "One" key keeps its equivalent of 1, although the third entry, with 9, supplied the
    // name.
    ASSERT_EQ(byDisplay.size(), 2u);
    EXPECT_EQ(byDisplay.begin()->first.getPoundsTNTEquivalent(), 1.0f);
    EXPECT_EQ(byDisplay.begin()->second, "SECOND");
}

// An entry missing a child must not lend its neighbour's value nor take the next one's.
TEST_F(MunitionTables, MissingChildrenStayWithTheirOwnEntry)
{
    quorvis::logging::testing::LogCapture log({"munition.xml"}, LEVEL_INFO);
    // No mapping file is written: the munition table loads without it. Of the seven entries,
    // NO_DISPLAY, the nameless one and NO_TNT are dropped.
    write("munitionTypeEnum.xml",
          "<munitionTypeEnum>" +
              entry("NO_DISPLAY", child("munitionCapability", "fire") + child("poundsTNTEquivalent", "1")) +
              entry("NO_WEIGHT", required("Second", "4") + child("volumePerContainer", "7")) +
              entry("FULL", required("Third", "9") + child("weightPerContainer", "3") +
                                child("volumePerContainer", "8")) +
              entry("BAD_TNT", required("Fourth", "abc")) + "<entry>" + required("Nameless", "2") +
              "</entry>" +
              entry("NO_TNT", child("displayName", "Sixth") + child("munitionCapability", "fire")) +
              entry("LAST", required("Seventh", "16")) + "</munitionTypeEnum>");
    const auto& table = MunitionManager::instance()->getMunitionXMLHandler()->getDisNameToMunitionMap();

    EXPECT_EQ(table.count("NO_DISPLAY"), 0u);
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "Missing munition displayName for NO_DISPLAY"));
    ASSERT_EQ(table.count("NO_WEIGHT"), 1u);
    EXPECT_EQ(table.at("NO_WEIGHT").getDisplayName(), "Second");
    // The file's first weightPerContainer is the 3 of FULL; reading by entry number or by plain
    // occurrence could hand it to this entry.
    EXPECT_EQ(table.at("NO_WEIGHT").getWeight(), 0.0f);
    EXPECT_EQ(table.at("NO_WEIGHT").getVolume(), 7.0f);
    EXPECT_TRUE(log.contains(LEVEL_INFO, "Missing weightPerContainer for NO_WEIGHT"));
    EXPECT_EQ(table.at("FULL").getDisplayName(), "Third");
    EXPECT_EQ(table.at("FULL").getWeight(), 3.0f);
    EXPECT_EQ(table.at("FULL").getVolume(), 8.0f);
    EXPECT_EQ(table.at("FULL").getPoundsTNTEquivalent(), 9.0f);
    // An unreadable equivalent counts as present, so the entry stays, with 0 and the smallest
    // crater.
    ASSERT_EQ(table.count("BAD_TNT"), 1u);
    EXPECT_EQ(table.at("BAD_TNT").getPoundsTNTEquivalent(), 0.0f);
    EXPECT_FLOAT_EQ(table.at("BAD_TNT").calculateDetonationDepth(), 0.2f);
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "Error parsing poundsTNTEquivalent \"abc\" as float\n"));
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "Entry has no name"));
    EXPECT_EQ(table.count("NO_TNT"), 0u);
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "Missing lbs TNT for NO_TNT"));
    // Counting from 0, "Seventh" is displayName number 5, as NO_DISPLAY has none, and 16 is
    // poundsTNTEquivalent number 5, as NO_TNT has none. The nameless entry's children count too,
    // although it is dropped.
    EXPECT_EQ(table.at("LAST").getDisplayName(), "Seventh");
    EXPECT_EQ(table.at("LAST").getPoundsTNTEquivalent(), 16.0f);
    EXPECT_EQ(table.size(), 4u);
}

// The folder exists but is empty, so both look-up tables stay empty and any tuple gives the
// default munition.
TEST_F(MunitionTables, MissingFilesGiveDefaults)
{
    EXPECT_EQ(MunitionManager::instance()->getMunition("2:9:225:2:14:1:0").getID(), "");
    MunitionManager::kill();
    // The second call deletes a null pointer, which does nothing; TearDown then makes a third.
    MunitionManager::kill();
    EXPECT_EQ(MunitionManager::_instance, nullptr);
}

// Loads the real asset files from the tree named by QUORVIS_SOURCE_DIR, copied to where the
// manager looks for them. The expected values below belong to those files and must change along
// with them.
TEST_F(MunitionTables, ShippedTablesLoad)
{
    const std::filesystem::path shipped =
        std::filesystem::path(std::getenv("QUORVIS_SOURCE_DIR")) / "assets/visualizers/munitions";
    // copy_file does not overwrite by default, so this relies on SetUp having emptied the folder.
    for (const char* name : {"munitionTypeEnum.xml", "tarnelMunitionTypeMappings.xml"})
        std::filesystem::copy_file(shipped / name, root / "assets/visualizers/munitions" / name);
    auto* manager = MunitionManager::instance();
    EXPECT_EQ(manager->getMunitionXMLHandler()->getDisNameToMunitionMap().size(), 3u);
    const Munition charge = manager->getMunition("2:11:225:9:1:0:0");
    EXPECT_EQ(charge.getDisplayName(), "Demolition charge");
    // By the square root seen in the first test, radius 10 corresponds to an equivalent of 100.
    EXPECT_FLOAT_EQ(charge.calculateDetonationRadius(), 10.0f);
}

} // namespace
