// Shared by the Collada tests: COLLADA text builders, a scratch folder, a log recorder and an owner for
// loaded models.
#pragma once

#include "dynamics/DynamicsBodyFunctor.h"
#include "logging/LogListener.h"

#include <string>
#include <vector>

namespace log4cpp
{
class Category;
}

namespace quorvis::dynamics
{
class DynamicsWorld;
}

namespace quorvis::dynamics_utils::test
{

/// A COLLADA 1.4.1 document: physics model "model" holding modelContent (rigid bodies and constraints), a
/// visual scene of nodes, a physics scene instancing the model with instances, and extra libraries.
std::string colladaDocument(const std::string& modelContent, const std::string& nodes,
                            const std::string& instances, const std::string& libraries = "");
/// A rigid body with the given sid whose technique_common holds content.
std::string rigidBody(const std::string& sid, const std::string& content);
/// A box shape element.
std::string boxShape(double hx, double hy, double hz, const std::string& transform = "");
/// A node with id and name, a transform and children.
std::string node(const std::string& id, const std::string& transform, const std::string& children = "");
std::string instanceBody(const std::string& body, const std::string& node);
/// A rigid constraint between two bodies with technique_common content.
std::string constraint(const std::string& name, const std::string& a, const std::string& b,
                       const std::string& content, const std::string& frameA = "",
                       const std::string& frameB = "");

/// A folder of its own for one test's files, removed with everything in it.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    /// Writes text to a file of that name in the folder and answers its path.
    std::string write(const std::string& name, const std::string& text) const;
    std::string path(const std::string& name) const;

private:
    std::string folder;
};

/// Records the messages of the "dynamics" and "dynamics.collada" categories (down to INFO) while it lives.
class LogRecorder : public logging::LogListener
{
public:
    LogRecorder();
    ~LogRecorder();
    struct Entry
    {
        std::string category;
        logging::_Level level;
        std::string message;
    };
    std::vector<Entry> at(logging::_Level level) const;

    void onLog(const std::string& category, logging::_Level level, const std::string& file, int line,
               const std::string& message) override;
    void onReconfigure() override {}

private:
    std::vector<log4cpp::Category*> categories;
    std::vector<logging::_Level> previous;
    std::vector<Entry> entries;
};

/// Takes what a load hands out, recording the order ("joint <name>", "body <target name>"), and on
/// destruction takes it out of the world and deletes it: joints, bodies, then their shapes.
class ModelOwner : public dynamics::DynamicsBodyFunctor
{
public:
    explicit ModelOwner(dynamics::DynamicsWorld& world) : world(world) {}
    ~ModelOwner();
    void handleJoint(dynamics::DynamicsJoint* joint) override;
    void handleBody(dynamics::DynamicsBody* body) override;
    dynamics::DynamicsBody* body(const std::string& targetName) const;
    dynamics::DynamicsJoint* joint(const std::string& name) const;

    std::vector<std::string> order;
    std::vector<dynamics::DynamicsJoint*> joints;
    std::vector<dynamics::DynamicsBody*> bodies;

private:
    dynamics::DynamicsWorld& world;
};

} // namespace quorvis::dynamics_utils::test
