/*
 * Loads a physics library by name, looks up its world factory and calls it with the three origin
 * coordinates. The steps depend on each other, so the first one that fails logs its own error and
 * ends in null.
 */
#include "platform/dynamics_utils/DynamicsApiLoader.h"

#include "logging/Logger.h"
#include "utils/SharedLibrary.h"

QUORVIS_LOG_CATEGORY(dynamicsLog, "dynamics");

namespace quorvis::dynamics_utils
{

namespace
{
using CreateWorld = dynamics::DynamicsWorld* (*)(float, float, float);
// Looked up by this exact text, so a physics library must export the function unmangled, with C
// linkage.
constexpr const char* kExport = "createDynamicsWorld";
} // namespace

dynamics::DynamicsWorld* DynamicsApiLoader::createDynamicsWorld(const std::string& libraryName, float x,
                                                                float y, float z)
{
    std::unique_ptr<utility::SharedLibrary> library = utility::SharedLibrary::loadLibrary(libraryName);
    if (!library)
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR, "Cannot load the physics library " << libraryName);
        return nullptr;
    }
    // Nothing checks the signature behind the symbol; it must match CreateWorld exactly, three
    // floats in and a world pointer out.
    auto create = reinterpret_cast<CreateWorld>(library->getSymbol(kExport));
    if (!create)
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR, "The physics library " << libraryName << " has no " << kExport);
        return nullptr;
    }
    dynamics::DynamicsWorld* world = create(x, y, z);
    if (!world)
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR, "The physics library " << libraryName << " made no world");
    return world;
}

} // namespace quorvis::dynamics_utils
