// The abstract terrain: height queries, the read callback for paged intersections and the scene group.
#pragma once

#include <osg/Group>
#include <osg/Vec3d>
#include <osgUtil/IntersectionVisitor>

namespace quorvis
{
namespace utility
{

class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
    /// Sets the point's z to the ground height there; false, z kept, when nothing answers.
    virtual bool getHeightAtLocation(osg::Vec3d& point) = 0;
    virtual osgUtil::IntersectionVisitor::ReadCallback* getIntersectionReadCallback() = 0;
    virtual osg::Group* getGroup() = 0;
};

} // namespace utility
} // namespace quorvis
