// The components library loaded by name, as the host loads it: every class registered with its defaults.
#include "agent/Component.h"
#include "utils/SharedLibrary.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace quorvis::components::test
{
namespace
{

// Builds components by class name and compares the fields they expose as text with written-out
// expectations. Every test gets its component through this helper, which loads the library on the
// first call and keeps it in a function-local static, so later calls reuse it. The caller owns the
// component returned and has to check it for null.
std::unique_ptr<agent::Component> create(const std::string& className)
{
    static const std::unique_ptr<utility::SharedLibrary> library =
        utility::SharedLibrary::loadLibrary("quorvis_components");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one. After a failed load the creation below is still tried.
    EXPECT_NE(library, nullptr) << "quorvis_components loads by name";
    return std::unique_ptr<agent::Component>(agent::Component::createComponent(className));
}

TEST(ComponentsLibrary, RegistersEveryClassWithItsDefaults)
{
    using Defaults = std::map<std::string, std::string>;
    // Both map levels sort by key, so entries may be written in any order here. Values are
    // compared as strings, so the number format counts too: the digits of zNear are those of the
    // float nearest 0.0001, and "0.0001" would not match.
    const std::map<std::string, Defaults> classes = {
        {"HingeController",
         {{"inputName", ""},
          {"motorName", ""},
          {"inputToForceFactor", "1"},
          {"inputFunctionExponent", "1"},
          {"buttonThatWillDisableIt", ""},
          {"buttonThatWillEnableIt", ""},
          {"axisOfRotation", "0"},
          {"maxVelocity", "1"},
          {"maxMotorForce", "1"},
          {"biasFactor", "0"},
          {"relaxationFactor", "0"},
          {"limitSoftness", "0"},
          {"motorReductionMultiplier", "1"},
          {"liftReductionTriggerForce", "20000"}}},
        {"PistonController",
         {{"pistonMotorName", ""},
          {"pistonPushAxisName", ""},
          {"pistonPullAxisName", ""},
          {"pistonPushTargetLinear", "1.5"},
          {"pistonPullTargetLinear", "1.5"}}},
        {"VehicleController",
         {{"angularDamping", "0.8"},
          {"linearDamping", "0.8"},
          {"impulseFactor", "10000"},
          {"impulseOffset", "2.3"},
          {"jointThrottleFactor", "10"},
          {"jointVelocityFactor", "5"},
          {"boostImpulseFactor", "3"},
          {"bodyFriction", "0.8"},
          {"buttonThatWillEnableIt", ""}}},
        {"TurretController",
         {{"axisName", "turret_rotate"},
          {"fireTimeLength", "0.1"},
          {"pelmOpenflightFile", ""},
          {"impulse", "10000"},
          {"impulseOffset", "2.3"},
          {"baseTurretAngularDamping", "0.98"},
          {"turretTargetAngular", "35"},
          {"baseCannonAngularDamping", "1"},
          {"cannonTargetAngular", "0.5"},
          {"fireForce", "4"}}},
        {"EnsureHeightFieldAtLocation", {{"hullName", ""}}},
        {"XmlReloader", {{"modelDirectory", ""}}},
        {"CameraComponent",
         {{"xOffset", "0"},
          {"yOffset", "0"},
          {"zOffset", "0"},
          {"pitch", "90"},
          {"roll", "0"},
          {"yaw", "0"},
          {"fovY", "70"},
          {"zNear", "9.999999747378752e-05"},
          {"zFar", "12000"},
          {"lockCamera", "true"},
          {"startOn", "false"}}},
        {"CameraFollowComponent", {{"distance", "25"}, {"elevationAngle", "25"}, {"lockCamera", "true"}}},
    };
    for (const auto& [className, defaults] : classes)
    {
        SCOPED_TRACE(className);
        std::unique_ptr<agent::Component> component = create(className);
        // Stops the whole test, not just this round, so the classes after a missing one go
        // unchecked.
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->getClassName(), className);
        std::list<std::string> names;
        component->getFieldNames(names);
        std::list<std::string> expected;
        for (const auto& [field, value] : defaults)
        {
            // The map is walked in ascending key order, so this list comes out sorted without a
            // sort of its own.
            expected.push_back(field);
            EXPECT_EQ(component->getAsString(field), value) << field;
        }
        // List equality covers length and order as well as content: an extra, missing or misplaced
        // field fails. For CameraFollowComponent the list must be distance, elevationAngle,
        // lockCamera.
        EXPECT_EQ(names, expected) << "exactly the quoted fields, in name order";
    }
}

TEST(ComponentsLibrary, ADefaultVehicleControllerPrintsItsNineFieldsAlphabetically)
{
    std::unique_ptr<agent::Component> controller = create("VehicleController");
    ASSERT_NE(controller, nullptr);
    std::ostringstream printed;
    controller->printValues(printed);
    // Each field ends with a comma, the last one included, and an empty value leaves nothing
    // between "=" and the comma.
    EXPECT_EQ(printed.str(),
              "angularDamping=0.8,bodyFriction=0.8,boostImpulseFactor=3,buttonThatWillEnableIt=,"
              "impulseFactor=10000,impulseOffset=2.3,jointThrottleFactor=10,jointVelocityFactor=5,"
              "linearDamping=0.8,");
}

// Fields travel as text: a value set through its name reads back, and the hinge's load is no field.
TEST(ComponentsLibrary, FieldsAreSetByNameAndTheLoadIsNotOne)
{
    std::unique_ptr<agent::Component> hinge = create("HingeController");
    ASSERT_NE(hinge, nullptr);
    hinge->setAsString("inputFunctionExponent", "3");
    hinge->setAsString("maxMotorForce", "0.05");
    EXPECT_EQ(hinge->getAsString("inputFunctionExponent"), "3");
    // The text must come back as "0.05", not as the longer digits of the nearest float,
    // 0.05000000074505806.
    EXPECT_EQ(hinge->getAsString("maxMotorForce"), "0.05");
    // A null accessor is how an unregistered name shows. Registering one of these names would also
    // break the exact list expected for HingeController above.
    for (const char* hidden : {"load", "target", "lowerLimit", "limitsRead", "rotationAxis", "stopwatch"})
        EXPECT_EQ(hinge->getAccessor(hidden).accessor, nullptr) << hidden;
}

} // namespace
} // namespace quorvis::components::test
