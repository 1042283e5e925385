/*
 * Masks out geodes and drawables by their own descriptions, matching the text case-sensitively
 * anywhere in a description.
 */
#include "sceneutils/IRPolyRemover.h"

#include <osg/Geode>

namespace quorvis
{
namespace sceneutils
{

namespace
{

bool hasIRPolyDescription(const osg::Node& node)
{
    for (const std::string& description : node.getDescriptions())
        if (description.find("IRpoly") != std::string::npos)
            return true;
    return false;
}

} // namespace

IRPolyRemover::IRPolyRemover() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}

IRPolyRemover::~IRPolyRemover() = default;

void IRPolyRemover::apply(osg::Geode& geode)
{
    if (hasIRPolyDescription(geode))
        geode.setNodeMask(0);
    // Goes on below a masked geode too, so its drawables still get masks of their own.
    traverse(geode);
}

void IRPolyRemover::apply(osg::Drawable& drawable)
{
    if (hasIRPolyDescription(drawable))
        drawable.setNodeMask(0);
}

} // namespace sceneutils
} // namespace quorvis
