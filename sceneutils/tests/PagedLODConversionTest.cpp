/*
 * Runs the paged-LOD conversion and the range-comment conversion on small generated OpenFlight
 * databases, then checks the returned graph, the files on disk, the printed progress and the log.
 * Conversions go through quietly(), which hands stderr back as text, and collect() picks the nodes
 * of one type out of a graph. Where the returned graph cannot show what was written, the tiles are
 * read back from disk. Every test starts with a ScratchDirectory, because the relative file names
 * resolve against the working directory it switches to.
 */
#include "logging/testing/LogCapture.h"
#include "sceneutils/CreatePagedLODVisitor.h"
#include "sceneutils/OpenFlightLODCreator.h"
#include "sceneutils/testing/FrameRenderer.h"
#include "sceneutils/tests/OpenFlightFixtures.h"
#include "sceneutils/tests/ScratchDirectory.h"

#include <osg/LOD>
#include <osg/PagedLOD>
#include <osg/ProxyNode>
#include <osg/Texture2D>
#include <osgDB/FileNameUtils>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

using namespace quorvis::sceneutils;
using namespace quorvis::sceneutils::test;
using quorvis::logging::testing::LogCapture;
using quorvis::sceneutils::testing::FrameRenderer;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace
{

// Matches by dynamic_cast, so classes derived from T count too: with T = osg::LOD a PagedLOD is
// found as well. The pointers own nothing, so the graph must outlive them.
template <class T> struct Collect : osg::NodeVisitor
{
    // A visitor following active children only would miss what an LOD or switch currently hides.
    Collect() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    // The visitor's overloads for specific node types fall back to this one, so a single override
    // sees them all. A node shared by several parents is stored once per path that leads to it.
    void apply(osg::Node& node) override
    {
        if (auto* found = dynamic_cast<T*>(&node))
            nodes.push_back(found);
        // Goes on below a match as well, so nested matches are found, parents before their
        // children.
        traverse(node);
    }
    std::vector<T*> nodes;
};

template <class T> std::vector<T*> collect(osg::Node& node)
{
    Collect<T> visitor;
    node.accept(visitor);
    return visitor.nodes;
}

// Counts the files osgDB reads, by simple name, while it is installed.
struct CountingReads : osgDB::ReadFileCallback
{
    // Counts before delegating, so a failed read is counted too; the base class then does the
    // normal read. The key drops the directory: db/house.flt and house.flt share one count.
    osgDB::ReaderWriter::ReadResult readNode(const std::string& file, const osgDB::Options* options) override
    {
        ++reads[osgDB::getSimpleFileName(file)];
        return osgDB::ReadFileCallback::readNode(file, options);
    }
    std::map<std::string, int> reads;
};

// Scope guard for the registry's one read callback. The destructor sets it to null instead of
// restoring an earlier callback, so two guards must not be nested.
struct InstalledCounter
{
    // Initialised before the constructor body runs, so the callback exists when it is registered.
    // The reference held here keeps the counts readable.
    osg::ref_ptr<CountingReads> counter = new CountingReads;
    InstalledCounter() { osgDB::Registry::instance()->setReadFileCallback(counter); }
    ~InstalledCounter() { osgDB::Registry::instance()->setReadFileCallback(nullptr); }
};

// Gives -1 for a file that cannot be read, so a comparison fails instead of dereferencing null.
float radiusOf(const std::string& file)
{
    osg::ref_ptr<osg::Node> node = osgDB::readRefNodeFile(file);
    return node ? node->getBound().radius() : -1.0f;
}

// Converting prints progress; the tests keep it out of their own output.
osg::ref_ptr<osg::Node> quietly(CreatePagedLODVisitor& visitor, const std::string& in, const std::string& out,
                                std::string* report = nullptr)
{
    ::testing::internal::CaptureStderr();
    // Google Test allows one stderr capture at a time, so a caller must finish its own capture
    // before it gets here.
    osg::ref_ptr<osg::Node> model = visitor.convert(in, out);
    // Fetched even when no report is wanted, because this call is also what ends the capture.
    const std::string text = ::testing::internal::GetCapturedStderr();
    if (report)
        *report = text;
    return model;
}

} // namespace

TEST(CreatePagedLODVisitor, PagesEachReferenceAndReadsAFileOnce)
{
    ScratchDirectory scratch;
    fs::create_directories("db");
    ASSERT_TRUE(writeDatabaseFile("db/house.flt", {}, osg::Vec3(0, 0, 0), 10.0f));
    ASSERT_TRUE(writeDatabaseFile("db/town.flt", {"house.flt", "house.flt", "house.flt"}));
    // Measured before the counter is installed, so this read does not add to the single one
    // expected of the conversion.
    const osg::BoundingSphere house = osgDB::readRefNodeFile("db/house.flt")->getBound();

    InstalledCounter counting;
    osg::ref_ptr<CreatePagedLODVisitor> visitor = new CreatePagedLODVisitor;
    std::string report;
    osg::ref_ptr<osg::Node> town = quietly(*visitor, "db/town.flt", "db/town.osgt", &report);
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(counting.counter->reads["house.flt"], 1);
    EXPECT_THAT(report, HasSubstr("Converting town.flt\n"));
    EXPECT_THAT(report, HasSubstr("Saving db/town.osgt\n"));
    EXPECT_THAT(report, HasSubstr("done convert\n"));

    const std::vector<osg::PagedLOD*> paged = collect<osg::PagedLOD>(*town);
    ASSERT_EQ(paged.size(), 3u);
    // While its tile is not loaded, a paged LOD has no geometry to derive bounds from, so centre
    // and radius must come from the referenced file. The maximum range is that file's radius plus
    // 10000. In the returned graph the only child is still the proxy node; the file name is what
    // the pager would load.
    for (osg::PagedLOD* lod : paged)
    {
        EXPECT_EQ(lod->getCenterMode(), osg::LOD::USER_DEFINED_CENTER);
        EXPECT_NEAR((lod->getCenter() - house.center()).length(), 0.0f, 1e-4f);
        EXPECT_FLOAT_EQ(lod->getRadius(), house.radius());
        EXPECT_EQ(lod->getFileName(0), "house.flt");
        ASSERT_EQ(lod->getNumChildren(), 1u);
        EXPECT_NE(dynamic_cast<osg::ProxyNode*>(lod->getChild(0)), nullptr);
        EXPECT_FLOAT_EQ(lod->getMaxRange(0), house.radius() + 10000.0f);
    }
    EXPECT_TRUE(fs::exists("db/town.osgt"));
    EXPECT_FALSE(fs::exists("db/house.ive")); // no conversion of references asked for
}

TEST(CreatePagedLODVisitor, ConvertedTilesReadBackWithOsgconvAndThePager)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(writeDatabaseFile("house.flt", {}, osg::Vec3(-5, -5, -6), 10.0f));
    ASSERT_TRUE(writeDatabaseFile("town.flt", {"house.flt", "house.flt"}, osg::Vec3(-5, -5, -6)));

    osg::ref_ptr<CreatePagedLODVisitor> visitor = new CreatePagedLODVisitor;
    visitor->setConvertExRefsToIVE(true);
    ASSERT_NE(quietly(*visitor, "town.flt", "town.ive"), nullptr); // no directory: the working one
    ASSERT_TRUE(fs::exists("house.ive"));
    ASSERT_TRUE(fs::exists("town.ive"));
    // The child process inherits the scratch directory as its working directory. A result of 0
    // means the command was found and succeeded, so osgconv has to be on the search path.
    EXPECT_EQ(std::system("osgconv town.ive town_check.osgt > osgconv.log 2>&1"), 0);
    EXPECT_EQ(std::system("osgconv house.ive house_check.osgt >> osgconv.log 2>&1"), 0);
    EXPECT_TRUE(fs::exists("town_check.osgt"));

    // Written out, the paged LODs name the tiles and leave loading them to the pager.
    osg::ref_ptr<osg::Node> town = osgDB::readRefNodeFile("town.ive");
    ASSERT_NE(town, nullptr);
    const std::vector<osg::PagedLOD*> paged = collect<osg::PagedLOD>(*town);
    ASSERT_EQ(paged.size(), 2u);
    // The name has changed from house.flt to house.ive along with the converted reference.
    EXPECT_EQ(paged[0]->getFileName(0), "house.ive");
    EXPECT_EQ(paged[0]->getNumChildren(), 0u);

    FrameRenderer& renderer = FrameRenderer::shared();
    renderer.setProjection(osg::Matrixd::perspective(60.0, 1.0, 0.5, 1000.0));
    // Drawing is what requests the tile, and the pager loads it on its own thread, so frames are
    // repeated until the child turns up. The limit of 500 frames with 10 ms pauses gives up after
    // about five seconds plus drawing time.
    for (int frame = 0; frame < 500 && paged[0]->getNumChildren() == 0; ++frame)
    {
        renderer.draw(town.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Also catches the loop running out, before child 0 is used.
    ASSERT_EQ(paged[0]->getNumChildren(), 1u);
    EXPECT_NEAR(paged[0]->getChild(0)->getBound().radius(), radiusOf("house.flt"), 1e-3f);
    renderer.draw(new osg::Group); // let go of the scene before the pager outlives it
}

TEST(CreatePagedLODVisitor, RecursionQuartersTheRangePerLevel)
{
    ScratchDirectory scratch;
    fs::create_directories("db/tiles");
    ASSERT_TRUE(writeDatabaseFile("db/level3.flt", {}, osg::Vec3(), 1.0f));
    ASSERT_TRUE(writeDatabaseFile("db/level2.flt", {"level3.flt"}, osg::Vec3(), 2.0f));
    ASSERT_TRUE(writeDatabaseFile("db/level1.flt", {"level2.flt"}, osg::Vec3(), 4.0f));
    ASSERT_TRUE(writeDatabaseFile("db/level0.flt", {"level1.flt"}, osg::Vec3(), 8.0f));

    osg::ref_ptr<CreatePagedLODVisitor> visitor = new CreatePagedLODVisitor;
    visitor->setRecurse(true);
    ::testing::internal::CaptureStderr();
    // Recursion depends on converted references, so once it is on, this call only prints a
    // message. The .ive files checked below show that conversion stayed enabled.
    visitor->setConvertExRefsToIVE(false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Cannot set convertExRefsToIVE to false if recurse is true\n");
    osg::ref_ptr<osg::Node> top = quietly(*visitor, "db/level0.flt", "db/level0.ive");
    ASSERT_NE(top, nullptr);

    // One expected link: the tile to open, the tile it refers to, and the part of the range that
    // comes on top of the child's radius.
    struct Level
    {
        const char* file;
        const char* child;
        float range;
    };
    // The added range starts at 10000 and is divided by four per level: 10000 / 4 = 2500, then
    // 2500 / 4 = 625. So level1.ive must page level2.ive up to the radius of level 2 plus 2500.
    for (const Level& level :
         {Level{"db/level0.ive", "db/level1.ive", 10000.0f}, Level{"db/level1.ive", "db/level2.ive", 2500.0f},
          Level{"db/level2.ive", "db/level3.ive", 625.0f}})
    {
        // Read from disk because the returned graph covers the top level only; the deeper links
        // exist just in the written tiles.
        osg::ref_ptr<osg::Node> node = osgDB::readRefNodeFile(level.file);
        ASSERT_NE(node, nullptr) << level.file;
        const std::vector<osg::PagedLOD*> paged = collect<osg::PagedLOD>(*node);
        ASSERT_EQ(paged.size(), 1u) << level.file;
        EXPECT_NEAR(paged[0]->getMaxRange(0), radiusOf(level.child) + level.range, 1e-2f) << level.file;
    }
    // The last level refers to nothing and so has no paged LOD to check, but it must still have
    // been converted.
    EXPECT_TRUE(fs::exists("db/level3.ive"));
}

TEST(CreatePagedLODVisitor, ReferencesLeavingTheDatabaseAreRefused)
{
    ScratchDirectory scratch;
    fs::create_directories("db");
    // This file and house.osgt really exist, so their refusal cannot be put down to a missing
    // file.
    ASSERT_TRUE(writeDatabaseFile("outside.flt", {}));
    ASSERT_TRUE(writeDatabaseFile("db/house.osgt", {}));
    const std::string absolute = (scratch.path() / "outside.flt").string();
    // Four ways to be refused: climbing out of the directory, an absolute path, another format,
    // and a name that contains .flt without ending in it, which a plain substring check would
    // accept.
    ASSERT_TRUE(
        writeDatabaseFile("db/city.flt", {"../outside.flt", absolute, "house.osgt", "house.flt.bak"}));

    LogCapture log({"sceneutils"});
    osg::ref_ptr<CreatePagedLODVisitor> visitor = new CreatePagedLODVisitor;
    visitor->setRecurse(true);
    // A name of its own: the OpenFlight reader keeps models it read by file name.
    osg::ref_ptr<osg::Node> town = quietly(*visitor, "db/city.flt", "db/city.ive");
    ASSERT_NE(town, nullptr);
    EXPECT_TRUE(collect<osg::PagedLOD>(*town).empty());
    // A refused reference stays in the graph as an ordinary proxy node: four references, four
    // proxies, no paged LOD.
    EXPECT_EQ(collect<osg::ProxyNode>(*town).size(), 4u);
    // With recursion on, an accepted reference would have left an .ive file behind.
    EXPECT_FALSE(fs::exists("outside.ive"));
    EXPECT_FALSE(fs::exists("db/house.ive"));
    const auto warnings = log.messages("sceneutils", quorvis::logging::LEVEL_WARN);
    // One warning per reference, in the order they were written; the assertion also protects the
    // indexing below.
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_THAT(warnings[0], HasSubstr("../outside.flt"));
    EXPECT_THAT(warnings[1], HasSubstr("absolute"));
    EXPECT_THAT(warnings[2], HasSubstr("not an OpenFlight file"));
}

TEST(CreatePagedLODVisitor, CyclicReferencesEndWithAnError)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(writeDatabaseFile("a.flt", {"b.flt"}));
    // Two kinds of cycle: b leads back to a, which is still being converted, and b refers to
    // itself.
    ASSERT_TRUE(writeDatabaseFile("b.flt", {"a.flt", "b.flt"}));

    LogCapture log({"sceneutils"});
    osg::ref_ptr<CreatePagedLODVisitor> visitor = new CreatePagedLODVisitor;
    visitor->setRecurse(true);
    osg::ref_ptr<osg::Node> a = quietly(*visitor, "a.flt", "a.ive");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(collect<osg::PagedLOD>(*a).size(), 1u); // b is paged; b's way back to a and to itself is not
    // One error for b to a and one for b to b; a to b is legitimate. The conversion carries on, so
    // b.ive is still written.
    EXPECT_EQ(log.messages("sceneutils", quorvis::logging::LEVEL_ERROR).size(), 2u);
    EXPECT_TRUE(fs::exists("b.ive"));
}

TEST(CreatePagedLODVisitor, WrittenTilesKeepTheirTextureFiles)
{
    ScratchDirectory scratch;
    osg::ref_ptr<osg::Group> root = new osg::Group;
    for (int i = 0; i < 2; ++i)
    {
        osg::ref_ptr<osg::Image> image = new osg::Image;
        image->allocateImage(16, 16, 1, GL_RGB, GL_UNSIGNED_BYTE);
        // allocateImage leaves the pixels unset. The fill values are 40 for the first image and
        // 140 for the second.
        std::fill(image->data(), image->data() + image->getTotalSizeInBytes(),
                  static_cast<unsigned char>(40 + 100 * i));
        const std::string file = "texture" + std::to_string(i) + ".png";
        ASSERT_TRUE(osgDB::writeImageFile(*image, file));
        osg::ref_ptr<osg::Geode> geode = makeQuadGeode(osg::Vec3(2.0f * i, 0, 0));
        // The image is read back from its file because that gives it a file name, which the one
        // built in memory lacks.
        geode->getOrCreateStateSet()->setTextureAttributeAndModes(
            0, new osg::Texture2D(osgDB::readRefImageFile(file)));
        root->addChild(geode);
    }
    ASSERT_TRUE(osgDB::writeNodeFile(*root, "textured.flt"));

    osg::ref_ptr<CreatePagedLODVisitor> visitor = new CreatePagedLODVisitor;
    ASSERT_NE(quietly(*visitor, "textured.flt", "textured.ive"), nullptr);
    osg::ref_ptr<osg::Node> written = osgDB::readRefNodeFile("textured.ive");
    ASSERT_NE(written, nullptr);
    int textures = 0;
    // A texture may sit on the geode or on its drawable after the round trip, so both state sets
    // are examined and null ones skipped.
    for (osg::Geode* geode : collect<osg::Geode>(*written))
        for (osg::StateSet* state : {geode->getStateSet(), geode->getDrawable(0)->getStateSet()})
            if (state)
                if (auto* texture = dynamic_cast<osg::Texture*>(
                        state->getTextureAttribute(0, osg::StateAttribute::TEXTURE)))
                {
                    ++textures;
                    ASSERT_NE(texture->getImage(0), nullptr);
                    EXPECT_TRUE(fs::exists(texture->getImage(0)->getFileName()))
                        << texture->getImage(0)->getFileName();
                }
    // Without this the loop could pass without having met a single texture.
    EXPECT_GE(textures, 1);
}

TEST(CreatePagedLODVisitor, UnreadableInputIsReportedOnce)
{
    ScratchDirectory scratch;
    osg::ref_ptr<CreatePagedLODVisitor> visitor = new CreatePagedLODVisitor;
    std::string first, second;
    EXPECT_EQ(quietly(*visitor, "db/missing.flt", "out.ive", &first), nullptr);
    // The same visitor is used again on purpose: it remembers the failed file, so the second run
    // returns null again but does not repeat the error.
    EXPECT_EQ(quietly(*visitor, "db/missing.flt", "out.ive", &second), nullptr);
    // OSG's reader adds a notice of its own ("...: file not found").
    EXPECT_THAT(first, HasSubstr("Converting missing.flt\n"));
    EXPECT_THAT(first, HasSubstr("\nError reading file db/missing.flt\n"));
    // A failed conversion still prints its closing message.
    EXPECT_THAT(first, ::testing::EndsWith("done convert\n"));
    EXPECT_THAT(second, ::testing::Not(HasSubstr("\nError reading file db/missing.flt\n")));
}

TEST(OpenFlightLODCreator, TransitionRangeCommentsBecomeLods)
{
    ScratchDirectory scratch;
    osg::ref_ptr<osg::Group> root = new osg::Group;
    // Adds a group to the root that holds one quad and carries the given comment.
    auto commented = [&](const std::string& comment)
    {
        osg::ref_ptr<osg::Group> group = new osg::Group;
        group->addDescription(comment);
        group->addChild(makeQuadGeode(osg::Vec3()));
        root->addChild(group);
    };
    // Of these four, the first is valid and becomes an LOD, the second has the keyword but no
    // number and prints an error, and the last two, with other case and a longer keyword, are
    // ignored.
    commented("LOD_Transition_Range 200");
    commented("LOD_Transition_Range abc");
    commented("lod_transition_range 200");
    commented("LOD_Transition_Ranges 200");
    root->addChild(makeQuadGeode(osg::Vec3()));
    // Through the OpenFlight writer and reader, as a database would come.
    ASSERT_TRUE(osgDB::writeNodeFile(*root, "lods.flt"));
    osg::ref_ptr<osg::Node> loaded = osgDB::readRefNodeFile("lods.flt");
    ASSERT_NE(loaded, nullptr);
    osg::Group* parent = nullptr;
    // The reader may insert levels of its own, so the parent is found through the comment instead
    // of being taken to be the loaded root.
    for (osg::Group* group : collect<osg::Group>(*loaded))
        if (!group->getDescriptions().empty() && group->getDescriptions()[0] == "LOD_Transition_Range 200")
            parent = group->getParent(0);
    ASSERT_NE(parent, nullptr);
    const unsigned int children = parent->getNumChildren();
    // A geode carrying the comment is a leaf, not a group to switch.
    parent->getChild(children - 1)->asGeode()->addDescription("LOD_Transition_Range 50");

    OpenFlightLODCreator creator;
    ::testing::internal::CaptureStderr();
    creator.process(loaded.get());
    // An exact match: only the abc comment prints, while the other ignored comments and the
    // geode's pass silently.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error reading LOS_Transition_Range value\n");

    ASSERT_EQ(parent->getNumChildren(), children);
    // The commented group is removed and its LOD appended, so the child count stays the same but
    // the LOD is now last, where the plain geode was before.
    auto* lod = dynamic_cast<osg::LOD*>(parent->getChild(children - 1));
    ASSERT_NE(lod, nullptr);
    EXPECT_FLOAT_EQ(lod->getMinRange(0), 0.0f);
    // The range is five times the number in the comment: 200 gives 1000.
    EXPECT_FLOAT_EQ(lod->getMaxRange(0), 1000.0f);
    EXPECT_EQ(lod->getChild(0)->getDescriptions(), osg::Node::DescriptionList{""});
    EXPECT_EQ(collect<osg::LOD>(*loaded).size(), 1u);

    // On the top node the LOD is left alone: no LOD becomes its own child.
    osg::ref_ptr<osg::Group> top = new osg::Group;
    top->addDescription("LOD_Transition_Range 10");
    OpenFlightLODCreator().process(top.get());
    // An LOD placed above the node would show up here as a parent.
    EXPECT_EQ(top->getNumParents(), 0u);
}
