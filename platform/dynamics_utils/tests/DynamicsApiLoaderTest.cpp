// Creating the physics world from a library found by name.
#include "platform/dynamics_utils/DynamicsApiLoader.h"
#include "dynamics/DynamicsWorld.h"
#include "logging/LogListener.h"
#include "logging/Logger.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorvis::dynamics_utils
{
namespace
{

// Collects the error messages of the "dynamics" category for as long as it exists; destroying it
// unregisters it, so the logger is not left with a dangling listener.
struct Errors : logging::LogListener
{
    Errors() { logging::Logger::instance()->addLogListener(this); }
    ~Errors() { logging::Logger::instance()->removeLogListener(this); }
    void onLog(const std::string& category, logging::_Level level, const std::string&, int,
               const std::string& message) override
    {
        if (category == "dynamics" && level == logging::LEVEL_ERROR)
            messages.push_back(message);
    }
    void onReconfigure() override {}
    std::vector<std::string> messages;
};

TEST(DynamicsApiLoader, CreatesTheWorldOfTheNamedLibraryAtTheOrigin)
{
    // All three coordinates are exactly representable in binary, so the floats passed in equal the
    // doubles compared below and no tolerance is needed.
    std::unique_ptr<dynamics::DynamicsWorld> world(
        DynamicsApiLoader::createDynamicsWorld("quorvis_dynamics_bullet", 100.5f, -200.25f, 3.0f));
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->getOrigin(), gmtl::Vec3d(100.5, -200.25, 3.0));
    EXPECT_EQ(world->getGravity(), gmtl::Vec3f(0, 0, -9.8f));
}

TEST(DynamicsApiLoader, FailuresAnswerNullAndSayWhy)
{
    // The two cases fail at different stages: the first library cannot be loaded at all, while the
    // second loads but lacks the creation function.
    struct Case
    {
        const char* library;
        const char* message;
    };
    for (const Case& c :
         {Case{"quorvis_no_such_physics", "Cannot load the physics library quorvis_no_such_physics"},
          Case{"quorvis_logging", "The physics library quorvis_logging has no createDynamicsWorld"}})
    {
        // Created anew for each case, so the count of one covers this call alone.
        Errors errors;
        EXPECT_EQ(DynamicsApiLoader::createDynamicsWorld(c.library, 0, 0, 0), nullptr) << c.library;
        // Stops the test unless there is exactly one message, which also protects the index below.
        ASSERT_EQ(errors.messages.size(), 1u) << c.library;
        EXPECT_EQ(errors.messages[0], c.message);
    }
}

} // namespace
} // namespace quorvis::dynamics_utils
