// Burying: deep terrain contacts dropped whichever side of the pair the terrain is on, the buried body's
// mass, gravity and damping, release, and the component's fields.
#include "agent/CollisionData.h"
#include "agent/RigidBodyComponent.h"
#include "dynamics/DynamicsCollisionData.h"
#include "dynamics/DynamicsContactPoint.h"
#include "logging/testing/LogCapture.h"
#include "plugin/dynamics_scene/BuryComponent.h"
#include "plugin/dynamics_scene/tests/PhysicsSceneFixture.h"

#include <sstream>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{
namespace test
{
namespace
{

using logging::testing::LogCapture;

// Sets the inherited distance directly, so that a case can state a depth without running the
// physics. Negative values mean overlap.
class Contact : public dynamics::DynamicsContactPoint
{
public:
    explicit Contact(float d) { distance = d; }
};

// The contacts of one pair, remembering whether they were dropped.
class Pair : public dynamics::DynamicsCollisionData
{
public:
    explicit Pair(const std::vector<float>& distances) : contacts(distances.begin(), distances.end()) {}
    int getNumContactPoints() const override { return int(contacts.size()); }
    dynamics::DynamicsContactPoint& getContactPoint(int i) override { return contacts[size_t(i)]; }
    const dynamics::DynamicsContactPoint& getContactPoint(int i) const override
    {
        return contacts[size_t(i)];
    }
    void ignore() override { ignored = true; }
    // A drop through this overload is not recorded: it would leave ignored false and fail the deep
    // cases.
    void ignore(int) override {}

    bool ignored = false;

private:
    std::vector<Contact> contacts;
};

class Bury : public PhysicsScene
{
protected:
    // The box reaches 0.5 to each side of its centre, so its bottom lies at z - 0.5; its mass is
    // 20.
    agent::AgentNode* buriable(double z) { return addBoxAgent("crate", z, 0.5f, 20.0f, {"BuryComponent"}); }
    static BuryComponent* bury(agent::AgentNode* agent)
    {
        return dynamic_cast<BuryComponent*>(agent->getComponent("BuryComponent"));
    }
    static dynamics::DynamicsBody* body(agent::AgentNode* agent) { return agent->getRigidBody()->getBody(); }
};

TEST_F(Bury, DeepTerrainContactsAreDroppedWhicheverSideTheTerrainIsOn)
{
    makeTerrain(0.0);
    agent::AgentNode* crate = buriable(0.5);
    agent::AgentNode* other = addBoxAgent("other", 3.0, 0.5f, 1.0f);
    struct Case
    {
        const char* threshold;
        std::vector<float> distances;
        bool deep;
    };
    // With a negative threshold a contact is deep when its distance lies below it: -0.15 is below
    // -0.1, -0.05 is not. With a positive one the comparison turns round: 0.3 is beyond 0.2, while
    // 0.1 and -0.5 are not. In the second case only the second contact is deep, so looking at the
    // first alone would miss it.
    const std::vector<Case> cases{
        {"-0.1", {-0.02, -0.05}, false}, {"-0.1", {-0.02, -0.15}, true},
        {"-0.1", {0.3}, false},          {"0.2", {0.3}, true},
        {"0.2", {0.1}, false},           {"0.2", {-0.5}, false},
    };
    for (const Case& c : cases)
        for (bool terrainFirst : {false, true})
        {
            // Set through the field's text form, so the parsing of negative and positive numbers
            // is part of the case.
            bury(crate)->setAsString("buriedAtDistanceThreshold", c.threshold);
            Pair pair(c.distances);
            agent::CollisionData record;
            record.valid = true;
            record.agentA = terrainFirst ? terrainAgent : crate;
            record.agentB = terrainFirst ? crate : terrainAgent;
            record.collisionData = &pair;
            bury(crate)->onCollision(record);
            EXPECT_EQ(pair.ignored, c.deep) << "threshold " << c.threshold << ", first distance "
                                            << c.distances[0] << ", terrain first " << terrainFirst;

            // The same distances, the deep ones included, against an ordinary box. A new pair is
            // needed because nothing sets ignored back to false.
            Pair withBody(c.distances);
            record.agentA = crate;
            record.agentB = other;
            record.collisionData = &withBody;
            bury(crate)->onCollision(record);
            EXPECT_FALSE(withBody.ignored) << "only terrain bodies bury";
        }
}

TEST_F(Bury, ABodyPressedDeepIntoTheTerrainIsBuriedOnce)
{
    makeTerrain(0.0);
    attachPhysicsUpdate();
    // The bottom starts 0.15 below the ground, past the default threshold of -0.1.
    agent::AgentNode* crate = buriable(0.5 - 0.15);
    LogCapture log({"dynamics.burycomponent"}, logging::LEVEL_INFO);
    // Three frames but one message expected: the log line belongs to the change of state, not to
    // each frame in which the contact lasts.
    frames(3);

    EXPECT_EQ(log.messages("dynamics.burycomponent", logging::LEVEL_INFO),
              std::vector<std::string>{"crate now partially submerged"});
    EXPECT_TRUE(bury(crate)->isBuried());
    EXPECT_EQ(bury(crate)->getAsString("partiallySubmerged"), "true");
    // Burying multiplies the mass by ten: 20 becomes 200.
    EXPECT_FLOAT_EQ(body(crate)->getMass(), 200.0f);
    EXPECT_EQ(body(crate)->getGravity(), gmtl::Vec3f(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(body(crate)->getLinearDamping(), 1.0f);
    EXPECT_FLOAT_EQ(body(crate)->getAngularDamping(), 1.0f);

    // Lifted clear of the ground, it leaves the terrain and is released: saved mass, the world's gravity.
    const gmtl::Vec3d lifted(0.0, 0.0, 5.0);
    // Body and agent are both moved, so that neither the contacts nor a ground check by the
    // agent's position still sees the old place.
    body(crate)->setPosition(gmtl::Point3d(lifted[0], lifted[1], lifted[2]));
    crate->setPosition(lifted);
    frames(1);
    EXPECT_TRUE(log.contains(logging::LEVEL_INFO, "crate now not partially submerged"));
    EXPECT_FALSE(bury(crate)->isBuried());
    EXPECT_FLOAT_EQ(body(crate)->getMass(), 20.0f);
    EXPECT_EQ(body(crate)->getGravity(), world->getGravity());
    EXPECT_FLOAT_EQ(body(crate)->getLinearDamping(), 0.0f);
    EXPECT_FLOAT_EQ(body(crate)->getAngularDamping(), 0.0f);
}

TEST_F(Bury, AShallowContactLeavesTheBodyFree)
{
    makeTerrain(0.0);
    attachPhysicsUpdate();
    // The bottom starts 0.05 below the ground, which is shallower than the default threshold of
    // -0.1.
    agent::AgentNode* crate = buriable(0.5 - 0.05);
    LogCapture log({"dynamics.burycomponent"}, logging::LEVEL_INFO);
    frames(3);
    EXPECT_TRUE(log.all().empty());
    EXPECT_FALSE(bury(crate)->isBuried());
    EXPECT_FLOAT_EQ(body(crate)->getMass(), 20.0f);
    // Element (2, 3) is the z translation. The box started at 0.45, so a greater height can only
    // come from the solver.
    gmtl::Matrix44d pose;
    body(crate)->getTransform(pose);
    EXPECT_GT(pose(2, 3), 0.45) << "the solver pushed it out of the ground";
}

TEST_F(Bury, AtOrBelowTheGroundItIsBuriedWithNoGroundUnderItItIsNot)
{
    makeTerrain(0.0, false);
    agent::AgentNode* crate = buriable(10.0);
    gmtl::Vec3d ground(0.0, 0.0, 0.0);
    // groundClamp writes the height it finds into the point, so the crate is put on that very
    // value and the case tests equality, not merely being below.
    ASSERT_TRUE(terrain->groundClamp(ground, true, nullptr, true, false));
    crate->setPosition(ground); // exactly at the ground
    // Called directly, with no frame run and so no contact: here the agent's height against the
    // ground is enough to bury it.
    bury(crate)->postPhysicsTick();
    EXPECT_TRUE(bury(crate)->isBuried());
    EXPECT_EQ(bury(crate)->getAsString("underTerrain"), "true");

    // The height of -3 would count as under the ground at 0, but there is no ground at x = 1000.
    // The crate was buried just before, so this also shows the release.
    crate->setPosition(gmtl::Vec3d(1000.0, 0.0, -3.0)); // beyond the terrain
    bury(crate)->postPhysicsTick();
    EXPECT_FALSE(bury(crate)->isBuried());
    EXPECT_EQ(bury(crate)->getAsString("underTerrain"), "false");
}

TEST_F(Bury, FieldsReadAndWriteAsText)
{
    agent::AgentNode* crate = buriable(10.0);
    BuryComponent* component = bury(crate);
    std::list<std::string> names;
    component->getFieldNames(names);
    // Lists compare element by element, so the order of the fields is checked too.
    EXPECT_EQ(names,
              (std::list<std::string>{"buriedAtDistanceThreshold", "partiallySubmerged", "underTerrain"}));
    std::ostringstream values;
    component->printValues(values);
    // Each field ends with a comma, the last one included.
    EXPECT_EQ(values.str(), "buriedAtDistanceThreshold=-0.1,partiallySubmerged=false,underTerrain=false,");
    // Only the exact text "true" reads as true; another case, a leading blank or a number reads as
    // false. As "true" is set first, the second entry has to change the value back.
    for (const auto& [text, read] : std::vector<std::pair<std::string, std::string>>{
             {"true", "true"}, {"True", "false"}, {" true", "false"}, {"1", "false"}})
    {
        component->setAsString("underTerrain", text);
        EXPECT_EQ(component->getAsString("underTerrain"), read) << '"' << text << '"';
    }
}

} // namespace
} // namespace test
} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
