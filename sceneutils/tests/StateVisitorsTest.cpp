/*
 * Sends each visitor through a small hand-built scene with accept() on the root, then checks what
 * it met or changed. The state set and texture visitors are tested through recording subclasses,
 * which note the items passed to apply() in order. The filter and polygon visitors are judged by
 * the texture filters and node masks they leave behind.
 */
#include "sceneutils/ForceTextureFilter.h"
#include "sceneutils/IRPolyRemover.h"
#include "sceneutils/StateSetVisitor.h"
#include "sceneutils/TextureVisitor.h"
#include "sceneutils/tests/SceneFixtures.h"

#include <osg/LOD>
#include <osg/Switch>
#include <osg/TexEnv>
#include <osg/Texture2D>
#include <osg/TextureRectangle>

#include <gtest/gtest.h>

#include <vector>

using namespace quorvis::sceneutils;
using quorvis::sceneutils::test::makeQuad;
using quorvis::sceneutils::test::makeQuadGeode;

namespace
{

// Keeps plain pointers in visiting order, repeats included, so the scene has to outlive the
// comparison. The using declaration is needed because overriding one apply() would hide the
// inherited overloads.
class RecordStateSets : public StateSetVisitor
{
public:
    using StateSetVisitor::apply;
    void apply(osg::StateSet& stateSet) override { seen.push_back(&stateSet); }
    std::vector<osg::StateSet*> seen;
};

// Does not drop repeats, so a texture used in three places is listed three times.
class CountTextures : public TextureVisitor
{
public:
    using TextureVisitor::apply;
    void apply(osg::Texture& texture) override { seen.push_back(&texture); }
    std::vector<osg::Texture*> seen;
};

} // namespace

TEST(StateSetVisitor, ReachesEveryChildAndDrawableInOrder)
{
    osg::ref_ptr<osg::Switch> root = new osg::Switch;
    osg::ref_ptr<osg::Geode> off = makeQuadGeode(osg::Vec3());
    // Added switched off, like the other children of the root: a traversal of active children only
    // would stop at the switch.
    root->addChild(off, false);
    osg::ref_ptr<osg::LOD> lod = new osg::LOD;
    osg::ref_ptr<osg::Geode> near = makeQuadGeode(osg::Vec3()), far = makeQuadGeode(osg::Vec3());
    lod->addChild(near, 0, 10);
    // This range does not overlap the first, so no single viewing distance would select both
    // children.
    lod->addChild(far, 1000, 2000);
    root->addChild(lod, false);
    osg::ref_ptr<osg::Geometry> loose = makeQuad(osg::Vec3());
    root->addChild(loose, false);

    // Each state set is created here, before the visitor runs. The order is parent before child
    // and node before its drawables; the geodes off and far get no state set and must be skipped.
    std::vector<osg::StateSet*> expected = {root->getOrCreateStateSet(),
                                            off->getDrawable(0)->getOrCreateStateSet(), // geode has none
                                            lod->getOrCreateStateSet(),
                                            near->getOrCreateStateSet(),
                                            near->getDrawable(0)->getOrCreateStateSet(),
                                            far->getDrawable(0)->getOrCreateStateSet(),
                                            loose->getOrCreateStateSet()};
    osg::ref_ptr<RecordStateSets> visitor = new RecordStateSets;
    root->accept(*visitor);
    EXPECT_EQ(visitor->seen, expected);
}

TEST(TextureVisitor, HandsOverTexturesOnlyOncePerPlace)
{
    osg::ref_ptr<osg::Texture2D> shared = new osg::Texture2D;
    osg::ref_ptr<osg::Group> root = new osg::Group;
    for (int i = 0; i < 3; ++i)
    {
        osg::ref_ptr<osg::Geode> geode = makeQuadGeode(osg::Vec3());
        geode->getOrCreateStateSet()->setTextureAttributeAndModes(0, shared);
        root->addChild(geode);
    }
    osg::ref_ptr<osg::Geode> envOnly = makeQuadGeode(osg::Vec3());
    // A TexEnv is a texture attribute but not a texture, so neither unit may reach apply(). Using
    // unit 3 also leaves units 1 and 2 empty in between.
    envOnly->getOrCreateStateSet()->setTextureAttribute(0, new osg::TexEnv);
    envOnly->getOrCreateStateSet()->setTextureAttribute(3, new osg::TexEnv);
    root->addChild(envOnly);
    osg::ref_ptr<osg::TextureRectangle> rectangle = new osg::TextureRectangle;
    // The root is visited before its children, so this texture comes first in the result although
    // it is set last.
    root->getOrCreateStateSet()->setTextureAttributeAndModes(2, rectangle);

    osg::ref_ptr<CountTextures> visitor = new CountTextures;
    root->accept(*visitor);
    EXPECT_EQ(visitor->seen,
              (std::vector<osg::Texture*>{rectangle.get(), shared.get(), shared.get(), shared.get()}));
}

TEST(ForceTextureFilter, SetsMinificationOnlyAndSparesRectangles)
{
    osg::ref_ptr<osg::Texture2D> texture = new osg::Texture2D;
    texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::NEAREST);
    texture->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
    osg::ref_ptr<osg::TextureRectangle> rectangle = new osg::TextureRectangle;
    rectangle->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->getOrCreateStateSet()->setTextureAttributeAndModes(0, texture);
    osg::ref_ptr<osg::Geode> geode = makeQuadGeode(osg::Vec3());
    // Placed on the drawable at unit 1, so the filter has to look beyond nodes and beyond unit 0.
    geode->getDrawable(0)->getOrCreateStateSet()->setTextureAttributeAndModes(1, rectangle);
    root->addChild(geode);

    osg::ref_ptr<ForceTextureFilter> filter =
        new ForceTextureFilter(static_cast<osg::Texture::FilterMode>(9987)); // GL_LINEAR_MIPMAP_LINEAR
    root->accept(*filter);
    EXPECT_EQ(texture->getFilter(osg::Texture::MIN_FILTER), osg::Texture::LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(texture->getFilter(osg::Texture::MAG_FILTER), osg::Texture::NEAREST);
    EXPECT_EQ(texture->getWrap(osg::Texture::WRAP_S), osg::Texture::REPEAT);
    // Rectangle textures have no mipmaps, so a mipmap filter must leave this one at LINEAR.
    EXPECT_EQ(rectangle->getFilter(osg::Texture::MIN_FILTER), osg::Texture::LINEAR);

    // NEAREST needs no mipmaps, so this time the rectangle is changed as well: it is spared
    // because of the filter, not because of its type alone.
    osg::ref_ptr<ForceTextureFilter> nearest = new ForceTextureFilter(osg::Texture::NEAREST);
    root->accept(*nearest);
    EXPECT_EQ(rectangle->getFilter(osg::Texture::MIN_FILTER), osg::Texture::NEAREST);
}

TEST(IRPolyRemover, HidesOnlyLeafGeometryDescribedAsIRpoly)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::Group> describedGroup = new osg::Group;
    // A match on a group hides nothing; its children are still visited and judged by their own
    // descriptions.
    describedGroup->addDescription("IRpoly");
    osg::ref_ptr<osg::Geode> ir = makeQuadGeode(osg::Vec3());
    ir->addDescription("material");
    // Matches as part of a longer text and as the second entry, so each description has to be
    // searched.
    ir->addDescription("layer IRpoly 2");
    osg::ref_ptr<osg::Geode> visible = makeQuadGeode(osg::Vec3());
    // Differs only in case and must not match.
    visible->addDescription("irpoly");
    osg::ref_ptr<osg::Geometry> irGeometry = makeQuad(osg::Vec3());
    irGeometry->addDescription("IRpoly");
    // Only this drawable gets hidden; the geode and its first quad stay visible.
    visible->addDrawable(irGeometry);
    describedGroup->addChild(ir);
    describedGroup->addChild(visible);
    root->addChild(describedGroup);

    osg::ref_ptr<IRPolyRemover> remover = new IRPolyRemover;
    root->accept(*remover);
    // Hiding sets the node mask to 0 and leaves the node in the tree with its descriptions.
    EXPECT_EQ(ir->getNodeMask(), 0u);
    EXPECT_EQ(irGeometry->getNodeMask(), 0u);
    EXPECT_EQ(visible->getNodeMask(), 0xffffffffu);
    EXPECT_EQ(visible->getDrawable(0)->getNodeMask(), 0xffffffffu);
    EXPECT_EQ(describedGroup->getNodeMask(), 0xffffffffu);
    EXPECT_EQ(ir->getDescriptions().size(), 2u);
}
