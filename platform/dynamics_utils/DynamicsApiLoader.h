// Creates the physics world from a physics library loaded by name.
#pragma once

#include <string>

namespace quorvis::dynamics
{
class DynamicsWorld;
}

namespace quorvis::dynamics_utils
{

class DynamicsApiLoader
{
public:
    /// Loads libraryName (found as utility::SharedLibrary finds libraries) and calls its exported
    /// createDynamicsWorld with the origin. The library stays loaded. Null, with an error logged, when the
    /// library cannot be loaded, has no such export, or makes no world. The caller owns the world.
    static dynamics::DynamicsWorld* createDynamicsWorld(const std::string& libraryName, float x, float y,
                                                        float z);
};

} // namespace quorvis::dynamics_utils
