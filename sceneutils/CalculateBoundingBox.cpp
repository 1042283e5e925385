/*
 * Grows one box over the drawables a traversal reaches, each brought into the start node's frame
 * by a running matrix. Matrix transforms change that matrix for their own subtree and put it back
 * afterwards, so siblings start from the same frame. Geodes and loose drawables both end in
 * addBox. The box is not cleared between traversals, which is why process uses a fresh visitor.
 */
#include "sceneutils/CalculateBoundingBox.h"

#include <osg/Billboard>
#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osgSim/MultiSwitch>

namespace quorvis
{
namespace sceneutils
{

CalculateBoundingBox::CalculateBoundingBox() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}

CalculateBoundingBox::CalculateBoundingBox(const CalculateBoundingBox& other)
    : osg::Object(other), osg::NodeVisitor(other), box(other.box), accumulatedMatrix(other.accumulatedMatrix)
{
}

CalculateBoundingBox& CalculateBoundingBox::operator=(const CalculateBoundingBox& other)
{
    box = other.box;
    accumulatedMatrix = other.accumulatedMatrix;
    return *this;
}

CalculateBoundingBox::~CalculateBoundingBox() = default;

osg::BoundingBox CalculateBoundingBox::process(osg::Node& node)
{
    CalculateBoundingBox visitor;
    node.accept(visitor);
    return visitor.box;
}

osg::BoundingBox& CalculateBoundingBox::getBoundBox()
{
    return box;
}

void CalculateBoundingBox::addBox(const osg::BoundingBox& local)
{
    // An empty box has its minimum above its maximum at huge values; its corners would expand the
    // result into an enormous valid box.
    if (!local.valid())
        return;
    osg::BoundingBox transformed;
    // A rotation can make any corner the extreme one. A unit square turned by 45 degrees spans x
    // from -0.71 to 0.71, while its minimum and maximum corners alone would give no width at all.
    for (unsigned int i = 0; i < 8; ++i)
        transformed.expandBy(local.corner(i) * accumulatedMatrix);
    box.expandBy(transformed);
}

void CalculateBoundingBox::apply(osg::Geode& geode)
{
    osg::BoundingBox drawables;
    for (unsigned int i = 0; i < geode.getNumDrawables(); ++i)
        if (const osg::Drawable* drawable = geode.getDrawable(i))
            drawables.expandBy(drawable->getBoundingBox()); // invalid boxes are ignored
    addBox(drawables);
}

void CalculateBoundingBox::apply(osg::Drawable& drawable)
{
    addBox(drawable.getBoundingBox());
}

// Billboards are geodes, so without this override the base class would hand them to the geode
// overload and count them.
void CalculateBoundingBox::apply(osg::Billboard&) {}

void CalculateBoundingBox::apply(osg::MatrixTransform& transform)
{
    const osg::Matrixd remembered = accumulatedMatrix;
    // Points are row vectors, so the inner matrix stands on the left and acts first: a shift by 10
    // under a scale of 2 takes 0 to 20.
    accumulatedMatrix = transform.getMatrix() * accumulatedMatrix;
    traverse(transform);
    accumulatedMatrix = remembered;
}

void CalculateBoundingBox::apply(osg::Group& group)
{
    auto* multiSwitch = dynamic_cast<osgSim::MultiSwitch*>(&group);
    if (!multiSwitch)
    {
        traverse(group);
        return;
    }
    const unsigned int active = multiSwitch->getActiveSwitchSet();
    if (active >= multiSwitch->getSwitchSetList().size())
        return; // no such switch set: nothing is on
    const osgSim::MultiSwitch::ValueList& values = multiSwitch->getValueList(active);
    for (unsigned int i = 0; i < multiSwitch->getNumChildren() && i < values.size(); ++i)
        if (values[i])
            multiSwitch->getChild(i)->accept(*this);
}

} // namespace sceneutils
} // namespace quorvis
