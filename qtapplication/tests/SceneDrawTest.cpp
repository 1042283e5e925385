// The scene keeps drawing in the real window frame after frame, with Qt painting between the frames.
#include <QGLWidget>

#include "qtapplication/tests/ShellFixture.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/Projection>

using namespace quorvis;
using namespace quorvis::qtapplication::test;

namespace
{

using SceneDrawTest = ShellTest;

// A red square over the middle of the view, drawn from vertex and colour arrays in buffer objects.
osg::ref_ptr<osg::Node> redSquare()
{
    osg::ref_ptr<osg::Geometry> square = new osg::Geometry;
    square->setUseVertexBufferObjects(true);
    osg::ref_ptr<osg::Vec3Array> corners = new osg::Vec3Array;
    // The projection below spans 0 to 1 both ways, so these corners cover the middle half of the
    // view. Pixel (200, 150) of 400 x 300 lies near 0.5, 0.5, well inside the square.
    for (const osg::Vec3& corner : {osg::Vec3(0.25f, 0.25f, 0.0f), osg::Vec3(0.75f, 0.25f, 0.0f),
                                    osg::Vec3(0.75f, 0.75f, 0.0f), osg::Vec3(0.25f, 0.75f, 0.0f)})
        corners->push_back(corner);
    square->setVertexArray(corners);
    osg::ref_ptr<osg::Vec4Array> red = new osg::Vec4Array;
    red->push_back(osg::Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    square->setColorArray(red, osg::Array::BIND_OVERALL);
    square->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(square);
    // PROTECTED keeps lighting off even if a parent overrides it. Lighting would change the pure
    // red compared below.
    geode->getOrCreateStateSet()->setMode(GL_LIGHTING,
                                          osg::StateAttribute::OFF | osg::StateAttribute::PROTECTED);
    // Without the depth test, nothing drawn earlier can hide the square.
    geode->getStateSet()->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    osg::ref_ptr<osg::MatrixTransform> view = new osg::MatrixTransform;
    // The absolute frame ignores the camera's view matrix, so the square stays put wherever the
    // camera is.
    view->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    view->addChild(geode);
    osg::ref_ptr<osg::Projection> projection = new osg::Projection(osg::Matrix::ortho2D(0, 1, 0, 1));
    projection->addChild(view);
    return projection;
}

TEST_F(SceneDrawTest, GeometryStaysOnTheViewFrameAfterFrame)
{
    osg::ref_ptr<osg::Node> square = redSquare();
    core()->getSceneData()->addChild(square);
    auto* gl = qobject_cast<QGLWidget*>(viewport());
    ASSERT_NE(gl, nullptr);
    for (int frame = 1; frame <= 4; ++frame)
    {
        SCOPED_TRACE(frame);
        // Unlike update, repaint draws before it returns, so the grab below reads a frame drawn in
        // this turn of the loop.
        viewport()->repaint();
        const QString centre = gl->grabFrameBuffer().pixelColor(viewWidth / 2, viewHeight / 2).name();
        EXPECT_EQ(centre.toStdString(), "#ff0000");
    }
    // The scene belongs to the core, which outlives this test.
    core()->getSceneData()->removeChild(square);
}

} // namespace
