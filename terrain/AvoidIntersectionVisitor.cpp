/*
 * Compares a group by address with the list to avoid and hands it to the base visitor only when
 * nothing matches; without that call the traversal goes no deeper, and an empty list avoids
 * nothing.
 */
#include "terrain/AvoidIntersectionVisitor.h"

#include <algorithm>

namespace quorvis
{
namespace terrain
{

AvoidIntersectionVisitor::AvoidIntersectionVisitor(osgUtil::Intersector* intersector,
                                                   osgUtil::IntersectionVisitor::ReadCallback* readCallback)
    : osgUtil::IntersectionVisitor(intersector, readCallback)
{
}

void AvoidIntersectionVisitor::apply(osg::Group& group)
{
    const bool skipped =
        std::any_of(avoid.begin(), avoid.end(),
                    [&group](const osg::ref_ptr<osg::Group>& g) { return g.get() == &group; });
    if (!skipped)
        osgUtil::IntersectionVisitor::apply(group);
}

} // namespace terrain
} // namespace quorvis
