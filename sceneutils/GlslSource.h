// The GLSL 1.30 (compatibility) texts of generated programs, composed from fixed fragments.
#pragma once

#include "sceneutils/ShaderState.h"

#include <string>

namespace quorvis
{
namespace sceneutils
{

// Whole vertex and fragment sources for a state. Units must lie in 0..7 (the compatibility built-ins
// have eight texture-coordinate sets); the caller checks that with whyNotExpressible.
std::string composeVertexSource(const ShaderState& state);
std::string composeFragmentSource(const ShaderState& state);

// Highest texture-coordinate set the built-ins offer (gl_MultiTexCoord0..7).
constexpr int maxGlslTextureUnit = 7;

// Empty when the state can be drawn by a composed program; otherwise why it cannot.
std::string whyNotExpressible(const ShaderState& state);

} // namespace sceneutils
} // namespace quorvis
