// The terrain manager's physics world, its scene as a file reader sees it, and its scene settings.
#include "terrain/tests/TerrainFixture.h"

#include "agent/AgentNode.h"
#include "dynamics/DynamicsWorld.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "terrain/HeightMapGroup.h"
#include "terrain/OsgHeightMapManager.h"

#include <osg/ColorMask>
#include <osg/Depth>
#include <osg/PolygonOffset>
#include <osg/Stencil>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>
#include <osgSim/OverlayNode>

#include <cstdlib>
#include <filesystem>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

using TerrainManagerTest = TerrainTest;

// The world must not exist until a start location is given, so this test needs to run before
// anything else in the process sets one. The pointer comparisons after the second call show that
// the same world is moved, not replaced, which matters to whoever still holds the pointer.
TEST_F(TerrainManagerTest, FirstStartLocationCreatesTheWorldLaterOnesMoveIt)
{
    ASSERT_EQ(terrain->getDynamicsWorld(), nullptr);
    terrain->setStartLocation(gmtl::Vec3d(10, 20, 30));
    dynamics::DynamicsWorld* world = terrain->getDynamicsWorld();
    ASSERT_NE(world, nullptr) << "quorvis_dynamics_bullet is loaded by name";
    // Agents reach the world through this static pointer, so it has to be set together with the
    // manager's own and must stay equal to it after the move.
    EXPECT_EQ(agent::AgentNode::dynamicsWorld, world);
    EXPECT_EQ(world->getOrigin(), gmtl::Vec3d(10, 20, 30));
    EXPECT_EQ(terrain->getStartLocation(), gmtl::Vec3d(10, 20, 30));

    terrain->setStartLocation(gmtl::Vec3d(40, 50, 60));
    EXPECT_EQ(terrain->getDynamicsWorld(), world);
    EXPECT_EQ(agent::AgentNode::dynamicsWorld, world);
    EXPECT_EQ(world->getOrigin(), gmtl::Vec3d(40, 50, 60));
}

/// The scene written to .osgt, converted by osgconv and read back.
osg::ref_ptr<osg::Node> throughOsgconv(osg::Node& scene)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quorvis_terrain_scene";
    std::filesystem::create_directories(folder);
    const std::string written = (folder / "terrain.osgt").string();
    const std::string converted = (folder / "converted.osgt").string();
    // Each step that fails, be it writing, converting or reading, gives a null node, so the caller
    // needs just one check.
    if (!osgDB::writeNodeFile(scene, written))
        return nullptr;
    // Running osgconv puts the scene through a separate process, which has to understand the file
    // by itself. Its optimizer is switched off because it could merge or remove nodes, and the
    // test depends on their names and order. The quotes keep a folder name with spaces in one
    // piece.
    const std::string command =
        "OSG_OPTIMIZER=OFF osgconv '" + written + "' '" + converted + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return nullptr;
    return osgDB::readRefNodeFile(converted);
}

// Gives null when the attribute is absent or of another class. When it is absent, value is not
// written and keeps what an earlier lookup left there, so callers check the pointer before they
// look at value. The state set keeps ownership of the result.
template <typename T>
const T* attribute(const osg::StateSet* state, osg::StateAttribute::Type type,
                   osg::StateAttribute::OverrideValue& value)
{
    const osg::StateSet::RefAttributePair* pair = state->getAttributePair(type);
    if (!pair)
        return nullptr;
    value = pair->second;
    return dynamic_cast<const T*>(pair->first.get());
}

// Returns -1 for a missing state set, a missing uniform or one that is not a float. The thresholds
// compared here are all positive, so any of these cases fails the comparison without a crash.
float floatUniform(const osg::StateSet* state, const char* name)
{
    float value = -1.0f;
    const osg::Uniform* uniform = state ? state->getUniform(name) : nullptr;
    return uniform && uniform->get(value) ? value : -1.0f;
}

// Follows the masking scheme through the saved file: the original pages mark the stencil without
// drawing anything visible, the loaded terrain is left out where they marked it, and the deformed
// pages are drawn in the gap.
TEST_F(TerrainManagerTest, SceneStructureSurvivesAFileRoundTrip)
{
    osg::ref_ptr<osg::Node> read = throughOsgconv(*terrain);
    ASSERT_TRUE(read.valid()) << "osgconv must read the written scene";
    osg::Group* group = read->asGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getName(), "TerrainManager");
    ASSERT_EQ(group->getNumChildren(), 3u);
    EXPECT_EQ(group->getChild(0)->getName(), "ParticleEffects");
    EXPECT_EQ(group->getChild(1)->getName(), "HeightMapMask");
    // The cast succeeds only when the reader rebuilt a real overlay node; a plain group in its
    // place would give null.
    auto* overlay = dynamic_cast<osgSim::OverlayNode*>(group->getChild(2));
    ASSERT_NE(overlay, nullptr);
    // These two limits come back below as changedThreshold: the mask uses the maximum, 0.499, and
    // the deformed pages use the minimum, 0.05.
    EXPECT_FLOAT_EQ(floatUniform(group->getStateSet(), "changedThresholdMin"), 0.05f);
    EXPECT_FLOAT_EQ(floatUniform(group->getStateSet(), "changedThresholdMax"), 0.499f);

    // Attributes keep the override bits, modes the on bit as well.
    const unsigned overriding = osg::StateAttribute::OVERRIDE;
    const unsigned forced = osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE;
    const osg::StateSet* mask = group->getChild(1)->getStateSet();
    ASSERT_NE(mask, nullptr);
    osg::StateAttribute::OverrideValue value = 0;
    const auto* stencil = attribute<osg::Stencil>(mask, osg::StateAttribute::STENCIL, value);
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(value, overriding);
    EXPECT_EQ(stencil->getFunction(), osg::Stencil::ALWAYS);
    EXPECT_EQ(stencil->getFunctionRef(), 1);
    EXPECT_EQ(stencil->getFunctionMask(), ~0u);
    // Where a fragment of the mask passes both tests, the reference value 1 replaces the stencil
    // value. The overlay node tests against that mark.
    EXPECT_EQ(stencil->getStencilPassAndDepthPassOperation(), osg::Stencil::REPLACE);
    EXPECT_EQ(stencil->getStencilFailOperation(), osg::Stencil::KEEP);
    EXPECT_EQ(mask->getMode(GL_STENCIL_TEST), forced);
    const auto* colour = attribute<osg::ColorMask>(mask, osg::StateAttribute::COLORMASK, value);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(value, overriding);
    // With all colour channels and depth writing off, the mask leaves nothing behind but its
    // stencil marks.
    EXPECT_FALSE(colour->getRedMask() || colour->getGreenMask() || colour->getBlueMask() ||
                 colour->getAlphaMask());
    const auto* depth = attribute<osg::Depth>(mask, osg::StateAttribute::DEPTH, value);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->getFunction(), osg::Depth::LESS);
    EXPECT_FALSE(depth->getWriteMask());
    EXPECT_EQ(depth->getZNear(), 0.0);
    EXPECT_EQ(depth->getZFar(), 1.0);
    const auto* offset = attribute<osg::PolygonOffset>(mask, osg::StateAttribute::POLYGONOFFSET, value);
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(value, overriding);
    // A negative factor and negative units pull the mask's depth towards the viewer, so that it
    // can pass the LESS test against a surface lying at the same place.
    EXPECT_FLOAT_EQ(offset->getFactor(), -1.5f);
    EXPECT_FLOAT_EQ(offset->getUnits(), -1.4f);
    EXPECT_EQ(mask->getMode(GL_POLYGON_OFFSET_FILL), forced);
    EXPECT_FLOAT_EQ(floatUniform(mask, "changedThreshold"), 0.499f);
    ASSERT_EQ(group->getChild(1)->asGroup()->getNumChildren(), 1u) << "the original pages";

    // The loaded terrain draws where the stencil is not 1; the deformed pages, first under the overlay
    // node, draw without the stencil test.
    const auto* notChanged =
        attribute<osg::Stencil>(overlay->getStateSet(), osg::StateAttribute::STENCIL, value);
    ASSERT_NE(notChanged, nullptr);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(overlay->getStateSet()->getMode(GL_STENCIL_TEST), unsigned(osg::StateAttribute::ON));
    EXPECT_EQ(notChanged->getFunction(), osg::Stencil::NOTEQUAL);
    // Drawing the loaded terrain must not alter the marks, or later parts of it would be tested
    // against a changed stencil.
    EXPECT_EQ(notChanged->getStencilPassAndDepthPassOperation(), osg::Stencil::KEEP);
    EXPECT_EQ(overlay->getOverlayTextureUnit(), 6u);
    EXPECT_EQ(overlay->getOverlayTextureSizeHint(), 2048u);
    // A lower bound is enough, because loaded terrain is added behind the pages as further
    // children of this node.
    ASSERT_GE(overlay->getNumChildren(), 1u);
    const osg::StateSet* pages = overlay->getChild(0)->getStateSet();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(overlay->getChild(0)->getName(), "OsgHeightMapManager.heightMapGroup");
    // OVERRIDE without the ON bit means off and forced: the stencil test that the overlay node
    // turns on is cancelled for the pages, and nodes below them cannot turn it on again unless
    // they are protected.
    EXPECT_EQ(pages->getMode(GL_STENCIL_TEST), unsigned(osg::StateAttribute::OVERRIDE));
    EXPECT_EQ(pages->getMode(GL_BLEND), unsigned(osg::StateAttribute::ON));
    EXPECT_FLOAT_EQ(floatUniform(pages, "changedThreshold"), 0.05f);
}

TEST_F(TerrainManagerTest, RenderBinsShadowsAndMasks)
{
    // The given number is the first of a run, not one bin for all: the nodes listed below get 10
    // to 15 in drawing order. The mask at 12 has to come before the overlay at 13, which reads the
    // stencil marks.
    terrain->setRenderBin(10);
    terrain->setDebugGeometry(true);
    // this group, drawn pages, mask, overlay, then the two debug generators (now children of the group).
    osg::Node* nodes[] = {terrain.get(),
                          terrain->getHeightMapsGroup().get(),
                          terrain->getHeightMapMask(),
                          terrain->getOverlayNode(),
                          terrain->getChild(3),
                          terrain->getChild(4)};
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(nodes[k]->getStateSet()->getBinNumber(), 10 + k) << k;
        EXPECT_EQ(nodes[k]->getStateSet()->getBinName(), "RenderBin") << k;
        EXPECT_EQ(nodes[k]->getStateSet()->getRenderBinMode(), osg::StateSet::USE_RENDERBIN_DETAILS) << k;
    }
    // Debugging adds three children to the fixed three, of which the list above checks the first
    // two. Switching it off must take all three away again.
    EXPECT_EQ(terrain->getNumChildren(), 6u);
    EXPECT_TRUE(terrain->getHeightMapManager()->getDebugGeometry().valid());
    terrain->setDebugGeometry(false);
    EXPECT_EQ(terrain->getNumChildren(), 3u);
    EXPECT_FALSE(terrain->getHeightMapManager()->getDebugGeometry().valid());

    // The texture unit is ignored while shadows are disabled: passing 3 still reports -1.
    terrain->enableShadows(false, 3);
    EXPECT_EQ(terrain->getShadowTexUnit(), -1);
    terrain->enableShadows(true, 3);
    EXPECT_EQ(terrain->getShadowTexUnit(), 3);
    // Starts at a value other than 3, so a uniform that cannot be read fails the check.
    int unit = 0;
    terrain->getHeightMapsGroup()->getStateSet()->getUniform("ShadowTex")->get(unit);
    EXPECT_EQ(unit, 3);

    // The drawn pages and the overlay get both bits, 1 | 2 = 3. The mask draws nothing visible and
    // casts no shadow, so it gets just the receive bit, 1.
    terrain->receiveAndCastShadows(1, 2);
    EXPECT_EQ(terrain->getHeightMapMask()->getNodeMask(), 1u);
    EXPECT_EQ(terrain->getHeightMapsGroup()->getNodeMask(), 3u);
    EXPECT_EQ(terrain->getOverlayNode()->getNodeMask(), 3u);
    // Restores all mask bits, since the manager is shared with later tests; the mask node is reset
    // by its own call.
    terrain->useNodeMask(~0);
    terrain->getHeightMapMask()->setNodeMask(~0u);

    const osg::Vec4f ambient(0.1f, 0.2f, 0.3f, 1.0f);
    terrain->updateSunUniforms(ambient, osg::Vec4f(), osg::Vec4f());
    osg::Vec4f read;
    terrain->getHeightMapsGroup()->getStateSet()->getUniform("SunAmbient")->get(read);
    EXPECT_EQ(read, ambient);
    EXPECT_EQ(terrain->getTerrainVersion(), 1);
    EXPECT_FALSE(terrain->getClayTexture().valid()) << "no soil images installed";
    // The flag is false while no decal generator has been counted and turns true with the first
    // one, so the test needs a count that starts at zero.
    EXPECT_FALSE(terrain->getDecalIG());
    terrain->increaseDecalIgCount();
    EXPECT_TRUE(terrain->getDecalIG());
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
