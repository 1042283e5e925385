/*
 * Keeps a single text block on screen by hanging a projection, an absolute model view, a position
 * transform and a content transform under the scene root. Setters change the text, its colour or
 * the stored position, while refresh turns the window's current size into the projection and
 * position matrices. Calling update each frame repeats that refresh and runs the countdown, which
 * ends in clearText. The band is rebuilt from the text and stored colour at each setText, so the
 * colour must be set beforehand.
 */
#include "plugin/vesk/TextMessageManager.h"
#include "platform/application/Application.h"
#include "sceneutils/ShaderGenerator.h"

#include <osg/Depth>
#include <osg/Geode>
#include <osg/StateSet>

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace plugin
{
namespace vesk
{

TextMessageManager* TextMessageManager::_instance = nullptr;

namespace
{

// The size of the core's embedded window in pixels.
osg::Vec2d windowSize()
{
    int left = 0, bottom = 0, width = 0, height = 0;
    application::Application::instance()->getGraphicsWindow()->getWindowRectangle(left, bottom, width,
                                                                                  height);
    return osg::Vec2d(width, height);
}

} // namespace

TextMessageManager* TextMessageManager::instance()
{
    if (_instance == nullptr)
        _instance = new TextMessageManager;
    return _instance;
}

void TextMessageManager::kill()
{
    // Deleting null does nothing, so this may run without a manager; resetting the pointer lets
    // the next instance call build a new one.
    delete _instance;
    _instance = nullptr;
}

TextMessageManager::TextMessageManager()
    : projection(new osg::Projection), positionTransform(new osg::MatrixTransform),
      contentTransform(new osg::MatrixTransform), text(new osgText::Text)
{
    projection->setName("Text HUD Projection");
    osg::ref_ptr<osg::MatrixTransform> modelView = new osg::MatrixTransform;
    modelView->setName("Text HUD Model View Matrix");
    // An absolute frame ignores the transforms above it, so the text stays put on screen while the
    // 3D camera moves.
    modelView->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    modelView->setMatrix(osg::Matrix::identity());
    positionTransform->setName("Text Position");

    application::Application::instance()->getSceneData()->addChild(projection);
    projection->addChild(modelView);
    modelView->addChild(positionTransform);
    positionTransform->addChild(contentTransform);

    text->setFont("LiberationSans-Regular.ttf");
    text->setCharacterSize(12.0f);
    text->setAlignment(osgText::Text::CENTER_CENTER);
    text->setPosition(osg::Vec3(0.0f, 0.0f, 0.0f));
    text->setColor(osg::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    text->setText("");
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(text);
    contentTransform->addChild(geode);

    osg::StateSet* state = contentTransform->getOrCreateStateSet();
    // Without the depth test, scene geometry nearer to the viewer cannot hide the text.
    state->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    state->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    // Must follow the rendering hint, which sets bin details of its own; bin 11 draws after the
    // transparent bin's usual 10.
    state->setRenderBinDetails(11, "RenderBin", osg::StateSet::USE_RENDERBIN_DETAILS);

    // Runs once the geode and the state are in place, so the generator meets both.
    sceneutils::ShaderGenerator::instance()->process(contentTransform.get(), false, false, false, false);
    refresh();
}

TextMessageManager::~TextMessageManager() = default;

void TextMessageManager::setText(const std::string& message, bool withBackground, double seconds)
{
    secondsLeft = seconds;
    text->setText(message, osgText::String::ENCODING_UTF8);
    // The old band goes first, so two never overlap, and the new text is already set because
    // createBackground counts its lines.
    removeBackground();
    if (withBackground)
        createBackground();
    refresh();
}

void TextMessageManager::clearText()
{
    text->setText("");
    secondsLeft = -1;
    removeBackground();
    refresh();
}

void TextMessageManager::centerText()
{
    setTextPosition(0.5, 0.5);
}

void TextMessageManager::setTextPosition(double atX, double atY)
{
    x = atX;
    y = atY;
}

void TextMessageManager::setTextPosition(const gmtl::Vec2d& position)
{
    setTextPosition(position[0], position[1]);
}

void TextMessageManager::setTextColor(double r, double g, double b, double a)
{
    text->setColor(osg::Vec4(float(r), float(g), float(b), float(a)));
}

void TextMessageManager::setTextColor(const gmtl::Vec4d& color)
{
    setTextColor(color[0], color[1], color[2], color[3]);
}

void TextMessageManager::setBackgroundColor(double r, double g, double b, double a)
{
    backgroundColor = osg::Vec4(float(r), float(g), float(b), float(a));
}

void TextMessageManager::setBackgroundColor(const gmtl::Vec4d& color)
{
    setBackgroundColor(color[0], color[1], color[2], color[3]);
}

void TextMessageManager::setTextFontSize(float size)
{
    text->setCharacterSize(size);
}

void TextMessageManager::update(double seconds)
{
    // Comes before the early return so that untimed text also follows a resized window.
    refresh();
    if (secondsLeft <= 0.0)
        return;
    // Clamped at zero when a frame outlasts the remainder: 0.5 left and a 0.6 second frame give 0,
    // which clears the text below.
    secondsLeft = std::max(0.0, secondsLeft - seconds);
    if (std::fabs(secondsLeft) < 0.001)
    {
        secondsLeft = 0.0;
        clearText();
    }
}

void TextMessageManager::createBackground()
{
    const std::string message = text->getText().createUTF8EncodedString();
    const unsigned lines = unsigned(std::count(message.begin(), message.end(), '\n')) + 1;
    // Half the band's height, as it spans -h to h around the centre: one newline makes two lines,
    // and a font height of 32 then gives h = 64.
    const float h = float(lines * text->getFontHeight());
    background = new sceneutils::SimpleGeometryGenerator;
    background->addTriangle({-5000.0f, -h, 0.0f}, {-5000.0f, h, 0.0f}, {5000.0f, -h, 0.0f}, backgroundColor);
    background->addTriangle({-5000.0f, h, 0.0f}, {5000.0f, h, 0.0f}, {5000.0f, -h, 0.0f}, backgroundColor);
    // Goes ahead of the text's geode so that traversal reaches the band first; depth cannot order
    // the two.
    contentTransform->insertChild(0, background);
}

bool TextMessageManager::removeBackground()
{
    if (!background)
        return false;
    contentTransform->removeChild(background);
    return true;
}

void TextMessageManager::refresh()
{
    updateTextPosition();
    updateHudProjection();
}

void TextMessageManager::updateHudProjection()
{
    const osg::Vec2d size = windowSize();
    // One unit equals one pixel, with the origin at the bottom left.
    projection->setMatrix(osg::Matrix::ortho2D(0.0, size.x(), 0.0, size.y()));
}

void TextMessageManager::updateTextPosition()
{
    const osg::Vec2d size = windowSize();
    // Fractions become pixels here: 0.5 and 0.5 in an 800 by 600 window put the centre at 400,
    // 300.
    positionTransform->setMatrix(osg::Matrix::translate(size.x() * x, size.y() * y, -1.0));
}

} // namespace vesk
} // namespace plugin
} // namespace quorvis
