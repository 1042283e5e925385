// The rendering features in effect at one state set, as the shader generator sees them.
#pragma once

#include <string>
#include <vector>

namespace quorvis
{
namespace sceneutils
{

// A unit of −1 means the feature is absent.
struct ShaderState
{
    std::string key;               // feature key, also the program's name
    std::vector<int> textureUnits; // units carrying a base texture, ascending
    int normalMapUnit = -1;        // value of "NormalMapTex"
    int specularMapUnit = -1;      // value of "SpecMapTex"
    int overlayUnit = -1;          // value of "OverlayTex"
    bool sunUniforms = false;      // "SunAmbient" is in effect
    bool lighting = false;         // shading by light source 0
    int shadowUnit = -1;           // shadow map unit of this run
    bool normalMapping = false;    // the normal map may take part in lighting
    bool fog = false;              // exponential fog
    bool text = false;             // the state set belongs to an osgText::Text
    bool pointSprite = false;      // a point sprite is in effect

    // Normal mapping is on and a normal map unit is set.
    bool isNormalMapped() const { return normalMapping && normalMapUnit != -1; }
};

} // namespace sceneutils
} // namespace quorvis
