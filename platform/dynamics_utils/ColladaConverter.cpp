#include "platform/dynamics_utils/ColladaConverter.h"

#include "logging/Logger.h"

#include <fstream>

QUORVIS_LOG_CATEGORY(dynamicsLog, "dynamics");

namespace quorvis::dynamics_utils
{

ColladaConverter::ColladaConverter(dynamics::DynamicsWorld* world) : world(world) {}

ColladaConverter::~ColladaConverter() = default;

bool ColladaConverter::load(const char* path)
{
    std::ifstream file(path ? path : "");
    if (!file)
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR, "Cannot read the physics model " << (path ? path : "(none)"));
        return false;
    }
    // Reading the physics part of the file is not supported yet: the model has no rigid bodies.
    QUORVIS_LOG(dynamicsLog, LEVEL_WARN, "No physics model reader: " << path << " gives no rigid bodies");
    return false;
}

int ColladaConverter::getNumRigidBodies() const
{
    return static_cast<int>(bodies.size());
}

dynamics::DynamicsBody* ColladaConverter::getRigidBody(int index) const
{
    return bodies.at(static_cast<std::size_t>(index)).first;
}

std::string ColladaConverter::getName(dynamics::DynamicsBody* body) const
{
    for (const auto& [candidate, name] : bodies)
        if (candidate == body)
            return name;
    return std::string();
}

int ColladaConverter::getNumConstraints() const
{
    return static_cast<int>(constraints.size());
}

dynamics::DynamicsJoint* ColladaConverter::getConstraint(int index) const
{
    return constraints.at(static_cast<std::size_t>(index)).first;
}

const std::string& ColladaConverter::getConstraintName(int index) const
{
    return constraints.at(static_cast<std::size_t>(index)).second;
}

} // namespace quorvis::dynamics_utils
