// The compass overlay drawn in the lower left corner of the 3D view.
#include "plugin/compass_widget/CompassWidgetPlugin.h"

#include "platform/application/Application.h"
#include "sceneutils/ShaderGenerator.h"
#include "sceneutils/SimpleGeometryGenerator.h"

#include <osg/Geode>
#include <osg/StateSet>
#include <osgText/Text>

#include <cmath>
#include <iostream>

namespace quorvis
{
namespace plugin
{
namespace compass_widget
{

namespace
{

// A red arrowhead along +Y (left half brighter) with a black notched tail, and the ring around it.
osg::ref_ptr<sceneutils::SimpleGeometryGenerator> pointerAndRing(double ringRadius)
{
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> geometry = new sceneutils::SimpleGeometryGenerator();
    geometry->setLineThinkness(2.0f);
    // With k about 0.354 and q about 0.707 the rear corners lie at (-0.354, -0.707) and (0.354,
    // -0.707). The notch at y = -0.3 lies ahead of them, which makes the tail concave.
    const float k = float(0.5 * std::cos(M_PI / 4.0));
    const float q = float(std::sin(M_PI / 4.0));
    const osg::Vec3 origin(0, 0, 0), tip(0, 1, 0), left(-k, -q, -0.1f), right(k, -q, -0.1f),
        notch(0, -0.3f, -0.1f);
    geometry->addTriangle(origin, tip, left, osg::Vec4(1, 0, 0, 1));
    geometry->addTriangle(origin, right, tip, osg::Vec4(0.8f, 0, 0, 1));
    geometry->addTriangle(origin, left, notch, osg::Vec4(0, 0, 0, 1));
    geometry->addTriangle(origin, notch, right, osg::Vec4(0, 0, 0, 1));
    // Ten degrees in radians, so the 36 segments below make one full turn and the last one ends
    // where the first began.
    const double step = 0.17453292519943295;
    auto ringPoint = [ringRadius](double angle)
    { return osg::Vec3(float(ringRadius * std::cos(angle)), float(ringRadius * std::sin(angle)), -0.2f); };
    for (int i = 0; i < 36; ++i)
        geometry->addLine(ringPoint(i * step), ringPoint((i + 1) * step), osg::Vec4(0.8f, 0.8f, 0.8f, 0.4f));
    return geometry;
}

osg::ref_ptr<osg::Geode> letters()
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    osg::ref_ptr<osgText::Text> text = new osgText::Text();
    text->setFont("LiberationSans-Regular.ttf");
    text->setCharacterSize(1.0f);
    text->setAlignment(osgText::Text::CENTER_CENTER);
    text->setColor(osg::Vec4(0, 0, 0, 1));
    text->setText("N");
    text->setPosition(osg::Vec3(0, 1.5f, 0));
    geode->addDrawable(text);
    const std::pair<const char*, osg::Vec3> others[] = {
        {"W", osg::Vec3(-1.5f, 0, 0)}, {"E", osg::Vec3(1.5f, 0, 0)}, {"S", osg::Vec3(0, -1.5f, 0)}};
    for (const auto& [letter, position] : others)
    {
        // Copies the previous text so that font, size, alignment and colour carry over. Each
        // letter needs its own drawable, because changing the one already in the geode would
        // change that letter too.
        text = new osgText::Text(*text, osg::CopyOp::SHALLOW_COPY);
        text->setText(letter);
        text->setPosition(position);
        geode->addDrawable(text);
    }
    return geode;
}

} // namespace

// Builds the chain of projection, model view, position and rotation nodes and attaches it to the
// scene last, once it is complete. The graphics window must already exist, because its size sets
// the projection.
void CompassWidgetPlugin::createHudCompass()
{
    application::Application* app = application::Application::instance();
    int x, y, width, height;
    app->getGraphicsWindow()->getWindowRectangle(x, y, width, height);

    // One unit is one pixel, with (0, 0) in the window's lower left corner.
    osg::ref_ptr<osg::Projection> projection =
        new osg::Projection(osg::Matrixd::ortho2D(0, width, 0, height));
    hudProjection = projection;
    projection->setName("HUD Projection");
    projection->setNodeMask(1);
    osg::ref_ptr<osg::MatrixTransform> modelView = new osg::MatrixTransform();
    modelView->setName("HUD Model View Matrix");
    // An absolute frame ignores the camera's view matrix, so the overlay stays put while the
    // camera moves.
    modelView->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    projection->addChild(modelView);

    osg::ref_ptr<osg::MatrixTransform> position = new osg::MatrixTransform();
    compassPosition = position;
    position->setName("Compass Position");
    setCompassOn3DSize(15);
    modelView->addChild(position);

    // Turning happens below the positioning node, so the compass rotates about its own centre.
    // ReadoutTest expects this node to be the first child there.
    osg::ref_ptr<osg::MatrixTransform> rotation = new osg::MatrixTransform();
    compassRotation = rotation;
    osg::StateSet* state = rotation->getOrCreateStateSet();
    // Without the depth test, nearer scene geometry cannot hide the overlay.
    state->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    state->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    // Bin 11 is drawn after the usual transparent bin 10. This call has to follow the rendering
    // hint, which sets bin details of its own and would overwrite these.
    state->setRenderBinDetails(11, "RenderBin");
    rotation->addChild(pointerAndRing(ringRadius));
    rotation->addChild(letters());
    sceneutils::ShaderGenerator::instance()->process(rotation.get(), false, false, false, false);
    position->addChild(rotation);

    std::cerr << "View = " << width << " " << height << std::endl;
    app->getSceneData()->addChild(projection);
}

} // namespace compass_widget
} // namespace plugin
} // namespace quorvis
