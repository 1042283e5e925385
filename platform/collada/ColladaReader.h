// Reads the physics of a COLLADA 1.4.1 file: rigid bodies with their shapes, rigid constraints and the
// physics scene that places bodies on visual nodes.
#pragma once

#include "platform/collada/ColladaScene.h"

#include <string>

namespace quorvis::dynamics_utils
{

/// Supported: physics models with rigid bodies (mass, dynamic flag, physics material friction and
/// restitution; box, sphere, cylinder, capsule, plane and convex-hull shapes with translate/rotate, in
/// file order) and rigid constraints (attachment frames, linear and angular limits, springs,
/// interpenetrate, enabled); physics scenes instancing models and bodies onto visual-scene nodes, whose
/// matrix/translate/rotate/scale transforms place the bodies. Angles in the file are degrees.
class ColladaReader
{
public:
    /// On success fills scene with the placed bodies, in the order of the physics scene, and the
    /// constraints between them. On any fault logs one ERROR naming the file and the element, leaves scene
    /// empty and answers false: a file is read whole or not at all.
    static bool read(const std::string& path, ColladaScene& scene);
};

} // namespace quorvis::dynamics_utils
