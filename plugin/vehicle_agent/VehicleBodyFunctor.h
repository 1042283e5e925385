// Turns the bodies and joints of a loaded vehicle model into agents and components of the vehicle agent.
#pragma once

#include "dynamics/DynamicsBodyFunctor.h"

#include <osg/Node>
#include <osg/ref_ptr>

#include <set>
#include <string>

namespace quorvis
{
namespace agent
{
class AgentNode;
}

namespace plugin
{
namespace vehicle_agent
{

// Each joint becomes a JointComponent named after it on the vehicle agent. Each body becomes a child agent of
// the vehicle holding it in a RigidBodyComponent, with the model's first matrix transform of the body's
// target name (taken out of the model) as its transform and that name. A body whose name no transform of the
// model bears is reported at ERROR and keeps an empty transform of its name, so the body stays owned and the
// joints that hold it stay sound. Every body and joint name is collected.
class VehicleBodyFunctor : public dynamics::DynamicsBodyFunctor
{
public:
    // `modelPath` names the model in messages.
    VehicleBodyFunctor(agent::AgentNode& vehicle, osg::ref_ptr<osg::Node> model, std::string modelPath);

    void handleJoint(dynamics::DynamicsJoint* joint) override;
    void handleBody(dynamics::DynamicsBody* body) override;

    const std::set<std::string>& getNames() const { return names; }

private:
    agent::AgentNode& vehicle;
    osg::ref_ptr<osg::Node> model;
    std::string modelPath;
    std::set<std::string> names;
};

} // namespace vehicle_agent
} // namespace plugin
} // namespace quorvis
