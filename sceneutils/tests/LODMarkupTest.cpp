/*
 * Checks LODMarkup on small hand-built scenes: boxes and labels put beside LODs in a graph, the
 * same markup for a single child, and the description of node paths leading to a model. The
 * helpers read results out of a SimpleGeometryGenerator, whose child 0 is a geode for the line
 * geometry and whose further children are labels. The path tests also read the report on stderr,
 * so capture starts just before the call and ends just after it. Fonts are found through the
 * process-wide osgDB registry, which the font test changes and then restores.
 */
#include "sceneutils/LODMarkup.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "sceneutils/tests/SceneFixtures.h"
#include "sceneutils/tests/ScratchDirectory.h"

#include <osg/LOD>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/PagedLOD>
#include <osg/Texture2D>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgText/Text>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace quorvis::sceneutils;
using quorvis::sceneutils::test::makeQuadGeode;
using quorvis::sceneutils::test::ScratchDirectory;
using ::testing::HasSubstr;

namespace
{

// Child 0 must be a geode with at least one drawable, so a generator that may have drawn nothing
// has to be checked before this is called.
const osg::Geometry* linesOf(const SimpleGeometryGenerator& generator)
{
    return generator.getChild(0)->asGeode()->getDrawable(0)->asGeometry();
}

// The cast is unchecked: the colours must be stored as a Vec4Array. The reference points into the
// generator's geometry and is valid only while that lives.
const osg::Vec4Array& coloursOf(const SimpleGeometryGenerator& generator)
{
    return *static_cast<const osg::Vec4Array*>(linesOf(generator)->getColorArray());
}

std::size_t lineCount(const SimpleGeometryGenerator& generator)
{
    // Lines are stored as separate vertex pairs, so 96 vertices make 48 lines.
    return linesOf(generator)->getVertexArray()->getNumElements() / 2;
}

bool hasColour(const SimpleGeometryGenerator& generator, const osg::Vec4& colour)
{
    const osg::Vec4Array& colours = coloursOf(generator);
    // Exact float comparison is enough because the tests look only for components of 0 and 1.
    return std::find(colours.begin(), colours.end(), colour) != colours.end();
}

// The generator put beside `lod` by process.
const SimpleGeometryGenerator* markupBeside(const osg::LOD& lod)
{
    // After process the first parent is the group holding generator and LOD. Had no group been
    // inserted, child 0 would not be a generator and the cast would give null, which the caller
    // can assert on.
    const osg::Group* q = lod.getParent(0);
    return dynamic_cast<const SimpleGeometryGenerator*>(q->getChild(0));
}

} // namespace

TEST(LODMarkup, ProcessPutsBoxesBesideEachLod)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::LOD> lod = new osg::LOD;
    lod->setCenterMode(osg::LOD::USER_DEFINED_CENTER);
    lod->setCenter(osg::Vec3(1, 2, 3));
    lod->setRadius(100);
    lod->addChild(makeQuadGeode(osg::Vec3()), 0, 500);
    lod->addChild(makeQuadGeode(osg::Vec3()), 500, 2000);
    osg::ref_ptr<osg::LOD> unset = new osg::LOD;
    unset->setCenterMode(osg::LOD::USER_DEFINED_CENTER); // user centre without a radius
    unset->addChild(makeQuadGeode(osg::Vec3()), 0, 10);
    osg::ref_ptr<osg::PagedLOD> paged = new osg::PagedLOD;
    paged->setRadius(10);
    paged->addChild(makeQuadGeode(osg::Vec3()), 0, 10);
    root->addChild(lod);
    root->addChild(unset);
    root->addChild(paged);

    LODMarkup::process(root.get());

    // The count stays at 3 because the markup goes into a new group in the LOD's old slot, not
    // into extra children of the root.
    ASSERT_EQ(root->getNumChildren(), 3u);
    const osg::Group* q = root->getChild(0)->asGroup();
    ASSERT_EQ(q->getNumChildren(), 2u);
    EXPECT_EQ(q->getChild(1), lod.get());
    const SimpleGeometryGenerator* g = markupBeside(*lod);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(lineCount(*g), 48u); // 4 + 12 + 2 x (12 + 4)
    const auto& v = *static_cast<const osg::Vec3Array*>(linesOf(*g)->getVertexArray());
    // Centre (1, 2, 3) and radius 100 give x = 1 - 100, y = 2 - 100 and z = 3 + 100.
    EXPECT_EQ(v[1], osg::Vec3(-99, -98, 103)); // first line: centre to the (−,−) corner at the radius
    EXPECT_TRUE(hasColour(*g, osg::Vec4(1, 0, 0, 1)));
    EXPECT_TRUE(hasColour(*g, osg::Vec4(0, 1, 0, 1)));

    const SimpleGeometryGenerator* white = markupBeside(*unset);
    EXPECT_TRUE(hasColour(*white, osg::Vec4(1, 1, 1, 1)));
    EXPECT_FALSE(hasColour(*white, osg::Vec4(1, 0, 0, 1)));
    const auto& w = *static_cast<const osg::Vec3Array*>(linesOf(*white)->getVertexArray());
    // No radius was set, so the box falls back to reaching 5 units from the centre.
    EXPECT_EQ(w[1], unset->getCenter() + osg::Vec3(-5, -5, 5));

    const SimpleGeometryGenerator* yellow = markupBeside(*paged);
    for (const osg::Vec4& colour : {osg::Vec4(1, 1, 0, 1), osg::Vec4(0, 1, 1, 1), osg::Vec4(1, 0, 1, 1)})
        EXPECT_TRUE(hasColour(*yellow, colour));
}

TEST(LODMarkup, AddToGeometrySkipsFarRangesAndStrangers)
{
    osg::ref_ptr<osg::LOD> lod = new osg::LOD;
    lod->setName("tile");
    lod->setCenterMode(osg::LOD::USER_DEFINED_CENTER);
    lod->setRadius(10);
    osg::ref_ptr<osg::Geode> near = makeQuadGeode(osg::Vec3()), far = makeQuadGeode(osg::Vec3());
    lod->addChild(near, 0, 100);
    lod->addChild(far, 100, 6000);
    LODMarkup markup;
    // Takes a new generator for each child so that lines and labels of earlier calls do not add
    // up.
    auto linesAndLabels = [&](osg::Node* child)
    {
        osg::ref_ptr<SimpleGeometryGenerator> g = new SimpleGeometryGenerator;
        markup.addToGeometry(lod.get(), child, g.get());
        // lineCount needs a drawable, and the geode stays empty for a node that is not a child of
        // the LOD.
        const std::size_t lines = g->getChild(0)->asGeode()->getNumDrawables() ? lineCount(*g) : 0;
        return std::make_pair(lines, g->getNumChildren() - 1);
    };
    EXPECT_EQ(linesAndLabels(near.get()), std::make_pair(std::size_t(16), 2u));
    // The near child gets 16 lines and 2 labels for its range 0 to 100. Here the end at 6000 is
    // left out, which leaves half of that.
    EXPECT_EQ(linesAndLabels(far.get()), std::make_pair(std::size_t(8), 1u));
    osg::ref_ptr<osg::Node> stranger = new osg::Node;
    EXPECT_EQ(linesAndLabels(stranger.get()), std::make_pair(std::size_t(0), 0u));
}

TEST(LODMarkup, MarkupPathDescribesEveryPathAndLeavesTheModelAlone)
{
    ScratchDirectory scratch;
    const std::filesystem::path liberation =
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
    // These relative paths and the registered scratch.path() / "data" must name the same place, so
    // the scratch directory has to be the working directory.
    std::filesystem::create_directories("data/fonts");
    // Throws if the font is not installed, which fails the test at this point.
    std::filesystem::copy_file(liberation, "data/fonts/arial.ttf");
    // Goes to the front so that this copy is found before an arial.ttf in another data directory.
    osgDB::Registry::instance()->getDataFilePathList().push_front((scratch.path() / "data").string());

    // root -> {left, right} -> lod -> geode: the geode is reached by two paths.
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::MatrixTransform> left = new osg::MatrixTransform(osg::Matrix::translate(-10, 0, 0));
    left->setName("left");
    osg::ref_ptr<osg::Material> material = new osg::Material;
    material->setColorMode(osg::Material::AMBIENT);
    // Black differs from the default diffuse colour, so a change to the model's own material shows
    // up in the check near the end.
    material->setDiffuse(osg::Material::FRONT_AND_BACK, osg::Vec4(0, 0, 0, 1));
    left->getOrCreateStateSet()->setAttribute(material);
    osg::ref_ptr<osg::MatrixTransform> right = new osg::MatrixTransform(osg::Matrix::translate(10, 0, 0));
    osg::ref_ptr<osg::PagedLOD> lod = new osg::PagedLOD;
    lod->setName("tile");
    osg::ref_ptr<osg::Geode> geode = makeQuadGeode(osg::Vec3());
    geode->setName("house");
    geode->getOrCreateStateSet()->setTextureAttributeAndModes(0, new osg::Texture2D);
    geode->setUserValue("floors", 3);
    lod->addChild(geode, 0, 300); // a paged LOD without file names
    root->addChild(left);
    root->addChild(right);
    left->addChild(lod);
    right->addChild(lod);

    testing::internal::CaptureStderr();
    osg::ref_ptr<osg::Group> described = LODMarkup().markupPath(geode.get());
    const std::string report = testing::internal::GetCapturedStderr();
    // The registry outlives the test, so the entry is taken out before the assertions, where a
    // failing ASSERT would return early.
    osgDB::Registry::instance()->getDataFilePathList().pop_front();

    EXPECT_THAT(report, HasSubstr("num paths = 2\n"));
    EXPECT_THAT(report, HasSubstr("PATH-----\nGroup , 2 children, bound radius="));
    EXPECT_THAT(report, HasSubstr("Transform left, 1 children, bound radius="));
    EXPECT_THAT(report, HasSubstr("PagedLOD tile  0...300, 1 children, bound radius="));
    // One parent in spite of two paths: the sharing happens higher up, at the LOD.
    EXPECT_THAT(report, HasSubstr("Geode  house, 1 drawables , parents 1\n   floors (IntValueObject) = 3\n"));
    ASSERT_EQ(described->getNumChildren(), 2u);
    const osg::Group* chain = described->getChild(1)->asGroup();
    // The second path runs through the unnamed right transform, because left became a parent of
    // the LOD first.
    EXPECT_EQ(chain->getChild(0)->getName(), "no name Transform");
    EXPECT_TRUE(std::filesystem::exists("lodmarkup.osg"));
    EXPECT_TRUE(std::filesystem::exists("geode.osg"));
    EXPECT_TRUE(std::filesystem::exists("pagedlod.osg"));
    EXPECT_NE(osgDB::readRefNodeFile("lodmarkup.osg"), nullptr);

    // The inspected model has no programs and its material is as it was.
    EXPECT_EQ(geode->getStateSet()->getAttribute(osg::StateAttribute::PROGRAM), nullptr);
    EXPECT_EQ(left->getStateSet()->getAttribute(osg::StateAttribute::PROGRAM), nullptr);
    EXPECT_EQ(geode->getStateSet()->getUniformList().size(), 0u);
    EXPECT_EQ(material->getDiffuse(osg::Material::FRONT), osg::Vec4(0, 0, 0, 1));

    // Labels use the stand-in for "fonts/arial.ttf".
    const osg::Group* lodMarkup = chain->getChild(0)->asGroup()->getChild(0)->asGroup();
    // Child 1 is the first label, after the line geode at 0.
    const osg::Geode* label = lodMarkup->getChild(1)->asGeode();
    ASSERT_NE(label, nullptr);
    const auto* text = dynamic_cast<const osgText::Text*>(label->getDrawable(0));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->getFont(), nullptr);
    EXPECT_THAT(text->getFont()->getFileName(), HasSubstr("arial.ttf"));
}

TEST(LODMarkup, LodAtTheEndOfAPathReadsNothingPastIt)
{
    ScratchDirectory scratch;
    osg::ref_ptr<osg::PagedLOD> lod = new osg::PagedLOD;
    lod->addChild(makeQuadGeode(osg::Vec3()), 0, 10);
    // The path stops at the LOD, so there is no next node to tell which child's range to report,
    // even though the LOD has a child.
    std::vector<osg::Node*> path = {lod.get()};
    testing::internal::CaptureStderr();
    osg::ref_ptr<osg::Group> described = LODMarkup().markupPath(path);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_THAT(report, HasSubstr("(no range)"));
    ASSERT_EQ(described->getNumChildren(), 1u);
    EXPECT_EQ(described->getChild(0)->getName(), "no name LOD");
}
