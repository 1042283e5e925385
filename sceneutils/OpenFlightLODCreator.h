// Turns groups commented "LOD_Transition_Range <v>" into LODs showing them from 0 to 5 v.
#pragma once

#include <osg/LOD>
#include <osg/NodeVisitor>

#include <vector>

namespace quorvis
{
namespace sceneutils
{

// Walks groups only (geodes are leaves, as the OpenFlight reader's objects); a matching description is
// emptied and an osg::LOD is made over the group, put in the group's place (at the end of its first
// parent's children) by assignLODs. A bad number is reported on standard error and leaves the group alone.
class OpenFlightLODCreator : public osg::NodeVisitor
{
public:
    OpenFlightLODCreator();
    ~OpenFlightLODCreator() override;

    void apply(osg::Group& group) override;
    void apply(osg::Geode& geode) override;

    void process(osg::Node* node);
    void assignLODs();

private:
    std::vector<osg::ref_ptr<osg::LOD>> createdLODs;
};

} // namespace sceneutils
} // namespace quorvis
