// A frame-update plug-in for the host's demo tests: samples the ownship at the phases of the joystick script
// (demo_joystick.txt), prints them, judges them and stops the application.
//   until 3 s   nothing held: the world steps and the hull settles on the ground
//   3 to 5.5 s  "arm1Joint" held: that joint turns, the others stay put
//   8 to 12 s   "throttle_toggle" and both throttles held forward: the hull drives
//   12 to 21 s  the arm digs: stick out, teeth down, boom down, bucket curled, boom up
// Three verdicts: "vehicle demo arm:" (the vehicle and the van are built, the world steps, the arm's
// joints), "vehicle demo drive:" (settling and driving) and "vehicle demo dig:" (the dig left a pit).
#include "agent/AgentNode.h"
#include "agent/JointComponent.h"
#include "agent/RigidBodyComponent.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsRevoluteJoint.h"
#include "platform/application/Application.h"
#include "platform/application/FrameUpdatePlugin.h"
#include "platform/dt/HeightMap.h"
#include "platform/timer/Timer.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TerrainManager.h"

#include <QObject>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>

namespace quorvis
{
namespace plugin
{
namespace vehicle_agent
{
namespace test
{

class DemoProbe : public QObject, public application::plugin::FrameUpdatePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::application::plugin::FrameUpdatePlugin")
    Q_INTERFACES(quorvis::application::plugin::FrameUpdatePlugin)

public:
    void frameUpdate() override;
    void postFrameUpdate() override {}

private:
    struct Sample
    {
        gmtl::Vec3d hull;
        double hullUp = 0.0; // z of the hull's up axis
        std::map<std::string, float> angles;
    };
    bool sample(Sample& out) const;
    void judgeArm();
    void judgeDrive();
    void judgeDig();
    static void check(std::ostringstream& failures, bool ok, const std::string& what);
    static void verdict(const std::string& name, const std::ostringstream& failures);

    // Timer times of the samples; the phase changes of the script lie between them. 0: the first frame.
    static constexpr double start = 0.0, settled = 2.9, armMoved = 5.4, beforeDrive = 7.9, driven = 12.0,
                            dug = 21.0;
    std::map<double, Sample> samples;
};

bool DemoProbe::sample(Sample& out) const
{
    agent::AgentNode* vehicle = agent::AgentNode::getAgentNode("VehicleAgent");
    agent::AgentNode* hull = vehicle ? vehicle->getChild("hull") : nullptr;
    if (!hull || !hull->getRigidBody())
        return false;
    gmtl::Matrix44d pose;
    hull->getRigidBody()->getBody()->getTransform(pose);
    out.hull = gmtl::Vec3d(pose(0, 3), pose(1, 3), pose(2, 3));
    out.hullUp = pose(2, 2);
    vehicle->visitComponents(
        [&out](agent::Component* component)
        {
            if (auto* joint = dynamic_cast<agent::JointComponent*>(component))
                if (dynamics::DynamicsRevoluteJoint* hinge = joint->getRevoluteJoint())
                    out.angles[joint->getName()] = hinge->getAngularPosition();
        });
    return true;
}

void DemoProbe::frameUpdate()
{
    const double now = timer::Timer::instance()->getTimeInSeconds();
    for (double at : {start, settled, armMoved, beforeDrive, driven, dug})
        if (now >= at && !samples.count(at))
        {
            Sample s;
            if (!sample(s))
            {
                std::cout << "vehicle demo: FAILED, no excavator hull" << std::endl;
                application::Application::instance()->stop();
                return;
            }
            samples[at] = s;
            std::cout << "vehicle demo: at " << now << " s hull (" << s.hull[0] << ", " << s.hull[1] << ", "
                      << s.hull[2] << ") up " << s.hullUp;
            for (const auto& [name, angle] : s.angles)
                std::cout << " " << name << " " << angle;
            std::cout << std::endl;
        }
    if (samples.count(dug))
    {
        judgeArm();
        judgeDrive();
        judgeDig();
        application::Application::instance()->stop();
    }
}

void DemoProbe::check(std::ostringstream& failures, bool ok, const std::string& what)
{
    if (!ok)
        failures << " " << what << ";";
}

void DemoProbe::verdict(const std::string& name, const std::ostringstream& failures)
{
    const std::string failed = failures.str();
    std::cout << "vehicle demo " << name << ": " << (failed.empty() ? "passed" : "FAILED," + failed)
              << std::endl;
}

void DemoProbe::judgeArm()
{
    std::ostringstream failures;
    check(failures, agent::AgentNode::getAgentNode("Van") != nullptr, "no van");
    const Sample& rest = samples[settled];
    const Sample& arm = samples[armMoved];
    check(failures, samples[start].hull[2] - rest.hull[2] > 0.02, "the world was not stepped");
    for (const auto& [name, angle] : rest.angles)
    {
        const double turned = std::fabs(arm.angles.at(name) - angle);
        if (name == "arm1_groupConstraint1")
            check(failures, turned > 0.1, name + " did not turn");
        else
            check(failures, turned < 0.02, name + " moved");
    }
    check(failures, rest.angles.size() == 4, "not the excavator's four hinges");
    verdict("arm", failures);
}

void DemoProbe::judgeDrive()
{
    std::ostringstream failures;
    const Sample& rest = samples[settled];
    const Sample& before = samples[beforeDrive];
    const Sample& after = samples[driven];

    gmtl::Vec3d ground = rest.hull;
    terrain::TerrainManager::instance()->groundClamp(ground, true, nullptr, true, false);
    const double clearance = rest.hull[2] - ground[2];
    std::cout << "vehicle demo: hull " << clearance << " m above the ground" << std::endl;
    // The hull's centre sits 0.46 m above its tracks' bottoms.
    check(failures, clearance > 0.35 && clearance < 0.6, "the hull sank or floats");
    check(failures, rest.hullUp > std::cos(5.0 * M_PI / 180.0), "the hull tipped");
    check(failures, std::fabs(before.hull[2] - rest.hull[2]) < 0.05, "the hull did not settle");

    const double dx = after.hull[0] - before.hull[0], dy = after.hull[1] - before.hull[1];
    std::cout << "vehicle demo: drove " << std::hypot(dx, dy) << " m" << std::endl;
    check(failures, std::hypot(dx, dy) > 1.0, "the hull did not drive");
    check(failures, after.hullUp > std::cos(10.0 * M_PI / 180.0), "the hull tipped while driving");
    verdict("drive", failures);
}

void DemoProbe::judgeDig()
{
    std::ostringstream failures;
    // The deepest change of the loaded pages against the terrain as loaded.
    float deepest = 0.0f;
    const dt::HeightMapManager* heights = terrain::TerrainManager::instance()->getHeightMapManager();
    for (const auto& [index, page] : heights->getHeightMaps())
        for (uint32_t row = 0; row < page->getHeights().getNumRows(); ++row)
            for (uint32_t column = 0; column < page->getHeights().getNumColumns(); ++column)
                deepest = std::min(deepest, page->getHeightDeltaGridCoord(column, row));
    std::cout << "vehicle demo: deepest change " << deepest << " m" << std::endl;
    check(failures, deepest < -0.1f, "the dig left no pit");
    verdict("dig", failures);
}

} // namespace test
} // namespace vehicle_agent
} // namespace plugin
} // namespace quorvis

#include "DemoProbe.moc"
