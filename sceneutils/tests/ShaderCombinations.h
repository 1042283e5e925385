// Every feature combination the shader generator can turn into a program, for compile and key checks.
#pragma once

#include "sceneutils/ShaderState.h"

#include <vector>

namespace quorvis
{
namespace sceneutils
{
namespace test
{

// Base-unit sets cover none, unit 0, all four low units and a set without unit 0; the feature maps sit on
// the units above them (normal map 5, specular 6, shadow 7, overlay 4), so unit 7 is exercised as well.
inline std::vector<ShaderState> allShaderCombinations()
{
    const std::vector<std::vector<int>> unitSets = {{}, {0}, {0, 1, 2, 3}, {1, 3}};
    std::vector<ShaderState> states;
    for (const std::vector<int>& units : unitSets)
        for (int bits = 0; bits < (1 << 8); ++bits)
        {
            ShaderState s;
            s.textureUnits = units;
            s.lighting = bits & 1;
            s.sunUniforms = bits & 2;
            s.normalMapping = bits & 4;
            s.normalMapUnit = (bits & 8) ? 5 : -1;
            s.specularMapUnit = (bits & 16) ? 6 : -1;
            s.shadowUnit = (bits & 32) ? 7 : -1;
            s.overlayUnit = (bits & 64) ? 4 : -1;
            s.fog = bits & 128;
            states.push_back(s);
        }
    // Text always draws unit 0; point sprites need unit 0 and drop every other feature.
    for (int bits = 0; bits < (1 << 4); ++bits)
    {
        ShaderState text;
        text.textureUnits = {0};
        text.text = true;
        text.lighting = bits & 1;
        text.fog = bits & 2;
        text.shadowUnit = (bits & 4) ? 7 : -1;
        text.overlayUnit = (bits & 8) ? 4 : -1;
        states.push_back(text);
    }
    for (const std::vector<int>& units : {std::vector<int>{0}, std::vector<int>{0, 2}})
        for (int bits = 0; bits < 4; ++bits)
        {
            ShaderState sprite;
            sprite.textureUnits = units;
            sprite.pointSprite = true;
            sprite.lighting = bits & 1;
            sprite.fog = bits & 2;
            states.push_back(sprite);
        }
    return states;
}

} // namespace test
} // namespace sceneutils
} // namespace quorvis
