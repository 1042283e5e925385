/*
 * Collects what the physics world draws into vertex and colour arrays and text labels under one
 * group, and rebuilds them in that group's update traversal. The callback empties the last frame's
 * drawing, has the world draw, which comes back through drawLine, drawContactPoint and draw3dText,
 * and only then adds the primitive sets, because their counts are taken from the filled arrays.
 * While drawing is disabled the callback returns at once and leaves the arrays as they are.
 */
#include "plugin/dynamics_scene/OsgDynamicsDebugDrawer.h"
#include "dynamics/DynamicsWorld.h"

#include <osg/Point>
#include <osg/PolygonOffset>
#include <osgText/Text>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

namespace
{

osg::ref_ptr<osg::Geometry> makeGeometry(osg::Vec3Array* vertices, osg::Vec4Array* colors)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    // The arrays are rewritten in each update, so DYNAMIC has a threaded OSG viewer finish drawing
    // them before the next update begins. A display list would keep showing the vertices it was
    // compiled from.
    geometry->setDataVariance(osg::Object::DYNAMIC);
    geometry->setUseDisplayList(false);
    geometry->setUseVertexBufferObjects(false);
    geometry->setVertexArray(vertices);
    geometry->setColorArray(colors, osg::Array::BIND_PER_VERTEX);
    return geometry;
}

osg::Vec3f toOsg(const gmtl::Vec3f& v)
{
    return osg::Vec3f(v[0], v[1], v[2]);
}

// Empties the arrays and takes the geometry's primitive set away when something was drawn.
void clear(osg::Geometry* geometry, osg::Vec3Array* vertices, osg::Vec4Array* colors)
{
    // An empty vertex array also means that there is no primitive set, since addPrimitives adds
    // none for it.
    if (vertices->empty())
        return;
    geometry->removePrimitiveSet(0, geometry->getNumPrimitiveSets());
    vertices->clear();
    colors->clear();
    vertices->dirty();
    colors->dirty();
}

void addPrimitives(osg::Geometry* geometry, osg::Vec3Array* vertices, GLenum mode)
{
    if (vertices->empty())
        return;
    // The count is fixed here: two lines give four vertices and a count of 4, and vertices pushed
    // later would not be drawn.
    geometry->addPrimitiveSet(new osg::DrawArrays(mode, 0, GLsizei(vertices->size())));
    vertices->dirty();
    // Without this the geometry could be culled by the extent of an earlier frame.
    geometry->dirtyBound();
}

} // namespace

OsgDynamicsDebugDrawer::OsgDynamicsDebugDrawer(dynamics::DynamicsWorld* world, osg::Group* parent)
    : parentNode(parent), world(world), shapeGeode(new osg::Geode), drawGroup(new osg::Group),
      textGeode(new osg::Geode), pointVertices(new osg::Vec3Array), pointColors(new osg::Vec4Array),
      lineVertices(new osg::Vec3Array), lineColors(new osg::Vec4Array)
{
    world->setDebugDrawer(this);
    drawGroup->addChild(shapeGeode.get());
    drawGroup->addChild(textGeode.get());
    lineGeometry = makeGeometry(lineVertices.get(), lineColors.get());
    shapeGeode->addDrawable(lineGeometry.get());
    pointGeometry = makeGeometry(pointVertices.get(), pointColors.get());
    font = osgText::readFontFile("fonts/arial.ttf");

    osg::StateSet* state = shapeGeode->getOrCreateStateSet();
    state->setMode(GL_POINT_SMOOTH, osg::StateAttribute::ON);
    state->setAttribute(new osg::Point(15.0f));
    state->setAttributeAndModes(new osg::PolygonOffset(2.0f, 1.0f),
                                osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE);
    shapeGeode->addDrawable(pointGeometry.get());

    // The drawer's owner deletes it, never the group's reference to its callback.
    ref();
    drawGroup->setUpdateCallback(this);
    parentNode->addChild(drawGroup.get());
}

OsgDynamicsDebugDrawer::~OsgDynamicsDebugDrawer()
{
    // Another drawer may have been registered since; its registration is left alone.
    if (world->getDebugDrawer() == this)
        world->setDebugDrawer(nullptr);
    // The group gives up its reference while the one taken in the constructor still stands, so the
    // count cannot reach zero and delete the object a second time. unref_nodelete() then returns
    // that last reference without deleting.
    drawGroup->setUpdateCallback(nullptr);
    parentNode->removeChild(drawGroup.get());
    unref_nodelete();
}

void OsgDynamicsDebugDrawer::operator()(osg::Node* node, osg::NodeVisitor* visitor)
{
    if (!enabled)
        return;
    textGeode->removeDrawables(0, textGeode->getNumDrawables());
    clear(lineGeometry.get(), lineVertices.get(), lineColors.get());
    clear(pointGeometry.get(), pointVertices.get(), pointColors.get());
    world->debugDrawWorld();
    addPrimitives(lineGeometry.get(), lineVertices.get(), GL_LINES);
    addPrimitives(pointGeometry.get(), pointVertices.get(), GL_POINTS);
    // A node callback takes the place of the node's own update traversal, so the children are
    // reached only through this call.
    traverse(node, visitor);
}

void OsgDynamicsDebugDrawer::drawLine(const gmtl::Vec3f& from, const gmtl::Vec3f& to,
                                      const gmtl::Vec3f& color)
{
    if (!enabled)
        return;
    const osg::Vec3f start = toOsg(from);
    osg::Vec3f end = toOsg(to);
    // Red and green need only be above 0.999, but blue must be exactly 0. A yellow line from x = 0
    // to x = 10 ends at 0 + 10 * 0.6 = 6.
    if (color[0] > 0.999f && color[1] > 0.999f && color[2] == 0.0f)
        end = start + (end - start) * 0.6f;
    // The end is stored before the start. Two colours go with the two vertices, as per-vertex
    // binding needs arrays of equal length.
    lineVertices->push_back(end);
    lineVertices->push_back(start);
    const osg::Vec4f rgba(color[0], color[1], color[2], 1.0f);
    lineColors->push_back(rgba);
    lineColors->push_back(rgba);
}

void OsgDynamicsDebugDrawer::drawContactPoint(const gmtl::Vec3f& pointOnB, const gmtl::Vec3f& normalOnB,
                                              float, int, const gmtl::Vec3f& color)
{
    if (!enabled)
        return;
    pointVertices->push_back(toOsg(pointOnB));
    pointColors->push_back(osg::Vec4f(color[0], color[1], color[2], 1.0f));
    const gmtl::Vec3f tip(pointOnB[0] + 0.5f * normalOnB[0], pointOnB[1] + 0.5f * normalOnB[1],
                          pointOnB[2] + 0.5f * normalOnB[2]);
    // Going through drawLine means that a yellow contact's normal is shortened as well, from 0.5
    // to 0.3 for a unit normal.
    drawLine(pointOnB, tip, color);
}

void OsgDynamicsDebugDrawer::draw3dText(const gmtl::Vec3f& location, const char* text)
{
    osg::ref_ptr<osgText::Text> label = new osgText::Text;
    label->setFont(font.get());
    label->setColor(osg::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    label->setCharacterSize(0.5f);
    label->setPosition(toOsg(location));
    label->setText(text);
    label->setAxisAlignment(osgText::Text::XZ_PLANE);
    textGeode->addDrawable(label.get());
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
