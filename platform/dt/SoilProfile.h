// Named soil profiles: the layers a new soil column starts with and the mechanical parameters of the soil.
#pragma once

#include "platform/dt/SoilAttributePost.h"

#include <string>
#include <vector>

namespace quorvis
{
namespace dt
{

/// What cutting, traction and sliding need of a soil, in the units written beside each value.
struct SoilParameters
{
    float unitWeight = 0.0f;        ///< bulk unit weight of the undisturbed soil, kN/m^3
    float cohesion = 0.0f;          ///< c, kPa
    float frictionAngle = 0.0f;     ///< phi, degrees
    float toolFrictionAngle = 0.0f; ///< soil-tool friction delta, degrees
    float adhesion = 0.0f;          ///< soil-tool adhesion, kPa
    float swell = 0.0f;             ///< volume gained from bank to loose, as a share (0.25 = 25 %)
    float reposeAngle = 0.0f;       ///< angle of repose of the loose soil, degrees
    float sinkageExponent = 0.0f;   ///< Bekker-Wong n
    float kc = 0.0f;                ///< Bekker-Wong k_c, kN/m^(n+1)
    float kphi = 0.0f;              ///< Bekker-Wong k_phi, kN/m^(n+2)
    float shearModulus = 0.0f;      ///< Janosi-Hanamoto shear deformation modulus K, m

    /// Height of an unsupported vertical cut that stands (metres): H_c = 4 c / gamma * tan(45 + phi / 2).
    float getCriticalHeight() const;
    /// tan of the angle of repose.
    float getReposeSlope() const;
};

class SoilProfile
{
public:
    /// Layers top first: texture, saturation and length; their degree of compaction is set to the bank
    /// value the swell gives.
    SoilProfile(std::string name, const SoilParameters& parameters, std::vector<SoilAttributeSegment> layers);

    const std::string& getName() const { return name; }
    const SoilParameters& getParameters() const { return parameters; }
    /// The parameters' repose slope and critical height, worked out once.
    double getReposeSlope() const { return reposeSlope; }
    double getCriticalHeight() const { return criticalHeight; }
    const std::vector<SoilAttributeSegment>& getLayers() const { return layers; }
    /// Degree of compaction of this profile's undisturbed soil of a clay share: where the porosity lies
    /// that loosening to compaction 0 grows by the swell.
    float getBankCompaction(float clay) const;
    /// A fresh column of this profile.
    SoilAttributePost makePost() const;

    /// The profiles in use, "default" first; codes 1, 2, ... of a soil sampler select them in this order.
    /// Until a profile file is loaded: the built-in "default" alone.
    static const std::vector<SoilProfile>& all();
    /// The profile of that name, or null.
    static const SoilProfile* find(const std::string& name);
    /// The profile one of whose layers has the texture nearest the given one (the soil a moved layer came
    /// from); "default" when there are no others.
    static const SoilProfile& forTexture(float clay, float silt, float sand);
    /// Reads a profile file (see assets/data/soil/soilProfiles.xml). A missing or malformed file, or one
    /// without a "default" profile, is refused with an ERROR and leaves the built-in "default" alone in
    /// use. Answers whether the file was taken.
    static bool load(const std::string& fileName);
    /// Back to the built-in "default" alone.
    static void useBuiltIn();

private:
    std::string name;
    SoilParameters parameters;
    std::vector<SoilAttributeSegment> layers;
    double reposeSlope;
    double criticalHeight;
};

} // namespace dt
} // namespace quorvis
