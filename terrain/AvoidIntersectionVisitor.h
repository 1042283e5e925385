// An intersection visitor that does not enter chosen groups.
#pragma once

#include <osg/Group>
#include <osg/ref_ptr>
#include <osgUtil/IntersectionVisitor>

#include <vector>

namespace quorvis
{
namespace terrain
{

class AvoidIntersectionVisitor : public osgUtil::IntersectionVisitor
{
public:
    explicit AvoidIntersectionVisitor(osgUtil::Intersector* intersector = nullptr,
                                      osgUtil::IntersectionVisitor::ReadCallback* readCallback = nullptr);

    /// The group and everything below it are skipped.
    void addGroupToAvoid(osg::ref_ptr<osg::Group> group) { avoid.push_back(group); }

    void apply(osg::Group& group) override;

private:
    std::vector<osg::ref_ptr<osg::Group>> avoid;
};

} // namespace terrain
} // namespace quorvis
