/*
 * Builds small graphs with known coordinates and compares the computed box, or the renamed image
 * files, with exact expectations. In the box tests the parts that must not count lie far outside
 * the expected box, so that counting one by mistake changes the result. The extension test reads
 * both the file names and the text printed to stderr.
 */
#include "sceneutils/CalculateBoundingBox.h"
#include "sceneutils/ChangeTextureExtension.h"
#include "sceneutils/tests/SceneFixtures.h"

#include <osg/Billboard>
#include <osg/ComputeBoundsVisitor>
#include <osg/MatrixTransform>
#include <osg/PositionAttitudeTransform>
#include <osg/Texture2D>
#include <osgSim/MultiSwitch>

#include <gtest/gtest.h>

using namespace quorvis::sceneutils;
using quorvis::sceneutils::test::expectSameBox;
using quorvis::sceneutils::test::makeQuad;

namespace
{

// A geode holding one drawable whose box is exactly `box`.
osg::ref_ptr<osg::Geode> boxGeode(const osg::BoundingBox& box)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> corners = new osg::Vec3Array;
    // Two opposite corners are enough: the box of the vertices is then `box` itself.
    corners->push_back(box._min);
    corners->push_back(box._max);
    geometry->setVertexArray(corners);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_LINES, 0, 2));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry);
    return geode;
}

} // namespace

TEST(CalculateBoundingBox, FollowsMatrixTransformsInnermostFirst)
{
    osg::ref_ptr<osg::MatrixTransform> translate = new osg::MatrixTransform(osg::Matrix::translate(10, 0, 0));
    translate->addChild(boxGeode(osg::BoundingBox(0, 0, 0, 1, 1, 1)));
    // The node handed in is itself a transform, and its own matrix counts: 0..1 in x becomes
    // 10..11.
    expectSameBox(CalculateBoundingBox::process(*translate), osg::BoundingBox(10, 0, 0, 11, 1, 1));

    osg::ref_ptr<osg::MatrixTransform> outer =
        new osg::MatrixTransform(osg::Matrix::rotate(osg::PI_2, osg::Vec3(0, 0, 1)));
    osg::ref_ptr<osg::MatrixTransform> inner = new osg::MatrixTransform(osg::Matrix::translate(10, 0, 0));
    // A box without extent is still valid, as its minimum does not exceed its maximum; it reduces
    // the check to one point. The inner matrix takes (0, 0, 0) to (10, 0, 0) and the outer quarter
    // turn takes that to (0, 10, 0). In the opposite order the point would end at (10, 0, 0).
    inner->addChild(boxGeode(osg::BoundingBox(0, 0, 0, 0, 0, 0)));
    outer->addChild(inner);
    expectSameBox(CalculateBoundingBox::process(*outer), osg::BoundingBox(0, 10, 0, 0, 10, 0));
    // Where only matrix transforms are involved, it agrees with OSG's own bounds.
    osg::ComputeBoundsVisitor reference;
    outer->accept(reference);
    expectSameBox(CalculateBoundingBox::process(*outer), reference.getBoundingBox());
}

TEST(CalculateBoundingBox, CountsOnlyWhatTheRulesSay)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(new osg::Geode); // empty
    osg::ref_ptr<osg::Billboard> billboard = new osg::Billboard;
    billboard->addDrawable(makeQuad(osg::Vec3(100, 100, 100)));
    root->addChild(billboard);
    osg::ref_ptr<osg::PositionAttitudeTransform> pat = new osg::PositionAttitudeTransform;
    pat->setPosition(osg::Vec3d(5, 0, 0));
    pat->addChild(boxGeode(osg::BoundingBox(0, 0, 0, 1, 1, 1))); // measured where it would be without it
    root->addChild(pat);
    osg::ref_ptr<osg::Geode> hidden = boxGeode(osg::BoundingBox(-50, -50, -50, -40, -40, -40));
    // Mask 0 keeps visitors out; if this geode counted, the minimum would drop to -50.
    hidden->setNodeMask(0);
    root->addChild(hidden);
    osg::ref_ptr<osgSim::MultiSwitch> multiSwitch = new osgSim::MultiSwitch;
    multiSwitch->addChild(boxGeode(osg::BoundingBox(0, 0, -2, 1, 1, 0)));
    multiSwitch->addChild(boxGeode(osg::BoundingBox(0, 0, 0, 30, 30, 30)));
    // The arguments are switch set, child and value: in set 0 the first child is on and the
    // second, which reaches up to 30, is off.
    multiSwitch->setValue(0, 0, true);
    multiSwitch->setValue(0, 1, false);
    root->addChild(multiSwitch);
    root->addChild(makeQuad(osg::Vec3(-3, 0, 0))); // a drawable straight under the group

    // The quad gives the minimum x of -3, the switched-on child the minimum z of -2, and the box
    // under the position transform the maximum of 1; with its position applied, x would reach 6.
    expectSameBox(CalculateBoundingBox::process(*root), osg::BoundingBox(-3, 0, -2, 1, 1, 1));

    multiSwitch->setActiveSwitchSet(5); // no such set: nothing under the switch is on
    // The switched-on child was the only part below z = 0, so the minimum z rises from -2 to 0.
    expectSameBox(CalculateBoundingBox::process(*root), osg::BoundingBox(-3, 0, 0, 1, 1, 1));

    // With no drawable at all the result stays invalid instead of becoming a point at the origin.
    osg::ref_ptr<osg::Group> empty = new osg::Group;
    empty->addChild(new osg::Geode);
    EXPECT_FALSE(CalculateBoundingBox::process(*empty).valid());
}

TEST(ChangeTextureExtension, RenamesOnlyExactExtensions)
{
    auto texture = [](const std::string& file)
    {
        osg::ref_ptr<osg::Image> image = new osg::Image;
        image->setFileName(file);
        return osg::ref_ptr<osg::Texture2D>(new osg::Texture2D(image));
    };
    osg::ref_ptr<osg::Texture2D> rgb = texture("tex/wall.rgb"), upper = texture("tex/wall.RGB"),
                                 png = texture("tex/wall.png");
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->getOrCreateStateSet()->setTextureAttributeAndModes(0, rgb);
    root->getStateSet()->setTextureAttributeAndModes(1, upper);
    osg::ref_ptr<osg::Geode> geode = quorvis::sceneutils::test::makeQuadGeode(osg::Vec3());
    geode->getDrawable(0)->getOrCreateStateSet()->setTextureAttributeAndModes(0, png);
    // Unit 1 stays empty here and unit 2 has a texture without an image, so the walk meets both a
    // gap and a null image.
    geode->getDrawable(0)->getStateSet()->setTextureAttributeAndModes(2, new osg::Texture2D); // no image
    root->addChild(geode);

    testing::internal::CaptureStderr();
    ChangeTextureExtension::process(root.get(), "rgb", "dds");
    // Comparing the whole text also proves that nothing was printed for the other three textures.
    // The upper-case "RGB" stays, so the extension is compared with case.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Changing tex/wall.rgb to tex/wall.dds\n");
    EXPECT_EQ(rgb->getImage()->getFileName(), "tex/wall.dds");
    EXPECT_EQ(upper->getImage()->getFileName(), "tex/wall.RGB");
    EXPECT_EQ(png->getImage()->getFileName(), "tex/wall.png");
}
