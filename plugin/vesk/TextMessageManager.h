// One block of centred text over the 3D view, optionally on a horizontal band, that can disappear after a
// given time. The HUD subgraph hangs under the application core's scene root.
#pragma once

#include "platform/gmtl/Vec.h"
#include "sceneutils/SimpleGeometryGenerator.h"

#include <osg/MatrixTransform>
#include <osg/Projection>
#include <osg/Vec4>
#include <osg/ref_ptr>
#include <osgText/Text>

#include <string>

namespace quorvis
{
namespace plugin
{
namespace vesk
{

// Main thread only: remote text reaches it through the plug-in's frame hook.
class TextMessageManager
{
public:
    // Created on the first call; the application core must exist.
    static TextMessageManager* instance();
    // Deletes the manager; the HUD nodes stay in the scene while something else holds them.
    static void kill();

    virtual ~TextMessageManager();
    TextMessageManager(const TextMessageManager&) = default;
    TextMessageManager& operator=(const TextMessageManager&) = default;

    // Shows the text; with seconds above 0 it is cleared once that much time has passed in update.
    void setText(const std::string& text, bool withBackground = false, double seconds = -1);
    void clearText();
    void centerText();
    // The text's centre as fractions of the window, from the bottom left; applied at the next refresh.
    void setTextPosition(double x, double y);
    void setTextPosition(const gmtl::Vec2d& position);
    void setTextColor(double r, double g, double b, double a = 1.0);
    void setTextColor(const gmtl::Vec4d& color);
    // The colour of the next band; a band already shown keeps its colour.
    void setBackgroundColor(double r, double g, double b, double a = 1.0);
    void setBackgroundColor(const gmtl::Vec4d& color);
    void setTextFontSize(float size);

    // Once per frame with the seconds since the last call.
    void update(double seconds);

    // Read access for the frame hook's owner and tests.
    osgText::Text* getText() const { return text.get(); }
    osg::MatrixTransform* getContentTransform() const { return contentTransform.get(); }
    osg::MatrixTransform* getPositionTransform() const { return positionTransform.get(); }
    osg::Projection* getProjection() const { return projection.get(); }
    sceneutils::SimpleGeometryGenerator* getBackground() const { return background.get(); }
    double getSecondsLeft() const { return secondsLeft; }

protected:
    TextMessageManager();

    void createBackground();
    bool removeBackground();
    void refresh();
    void updateHudProjection();
    void updateTextPosition();

private:
    osg::ref_ptr<osg::Projection> projection;
    osg::ref_ptr<osg::MatrixTransform> positionTransform;
    osg::ref_ptr<osg::MatrixTransform> contentTransform;
    osg::ref_ptr<osgText::Text> text;
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> background;
    double x = 0.5;
    double y = 0.5;
    osg::Vec4 backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    double secondsLeft = 0.0;

    static TextMessageManager* _instance;
};

} // namespace vesk
} // namespace plugin
} // namespace quorvis
