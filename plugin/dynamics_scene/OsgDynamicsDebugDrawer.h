// Turns the physics world's debug drawing into scene-graph lines, points and labels, rebuilt every frame.
#pragma once

#include "dynamics/DynamicsDebugDrawer.h"

#include <osg/Array>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/NodeCallback>
#include <osg/ref_ptr>
#include <osgText/Font>

namespace quorvis
{
namespace dynamics
{
class DynamicsWorld;
}

namespace plugin
{
namespace dynamics_scene
{

// The world's debug drawer while it lives; its group hangs under the parent. Main thread only.
class OsgDynamicsDebugDrawer : public dynamics::DynamicsDebugDrawer, private osg::NodeCallback
{
public:
    OsgDynamicsDebugDrawer(dynamics::DynamicsWorld* world, osg::Group* parent);
    // Unregisters from the world and takes the group off the parent.
    ~OsgDynamicsDebugDrawer() override;
    OsgDynamicsDebugDrawer(const OsgDynamicsDebugDrawer&) = delete;
    OsgDynamicsDebugDrawer& operator=(const OsgDynamicsDebugDrawer&) = delete;

    // Yellow lines are drawn at 60 % of their length.
    void drawLine(const gmtl::Vec3f& from, const gmtl::Vec3f& to, const gmtl::Vec3f& color) override;
    // A point and its normal, half a metre long.
    void drawContactPoint(const gmtl::Vec3f& pointOnB, const gmtl::Vec3f& normalOnB, float distance,
                          int lifeTime, const gmtl::Vec3f& color) override;
    void reportErrorWarning(const char*) override {}
    // Added whether or not drawing is enabled.
    void draw3dText(const gmtl::Vec3f& location, const char* text) override;
    void setDebugMode(int mode) override { debugMode = mode; }
    int getDebugMode() override { return debugMode; }

    void setEnabled(bool on) { enabled = on; }
    osg::Group* getDrawGroup() const { return drawGroup.get(); }
    osg::Geometry* getLineGeometry() const { return lineGeometry.get(); }
    osg::Geometry* getPointGeometry() const { return pointGeometry.get(); }
    osg::Geode* getTextGeode() const { return textGeode.get(); }

private:
    // The update traversal of the group: clears the last frame's drawing and has the world draw again.
    void operator()(osg::Node* node, osg::NodeVisitor* visitor) override;

    bool enabled = false;
    int debugMode = 0;
    osg::Group* parentNode;
    dynamics::DynamicsWorld* world;
    osg::ref_ptr<osg::Geode> shapeGeode;
    osg::ref_ptr<osg::Group> drawGroup;
    osg::ref_ptr<osg::Geometry> pointGeometry;
    osg::ref_ptr<osg::Geometry> lineGeometry;
    osg::ref_ptr<osg::Geode> textGeode;
    osg::ref_ptr<osgText::Font> font;
    osg::ref_ptr<osg::Vec3Array> pointVertices;
    osg::ref_ptr<osg::Vec4Array> pointColors;
    osg::ref_ptr<osg::Vec3Array> lineVertices;
    osg::ref_ptr<osg::Vec4Array> lineColors;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
