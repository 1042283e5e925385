/*
 * Keeps the process-wide table of soil profiles and answers lookups in it by name, by order and by
 * nearest texture. The table starts with the built-in profile; loading a file gathers its profiles
 * apart, checks them, and then replaces the whole table or falls back to the built-in one.
 * Constructing a profile turns its swell into a bank compaction for each layer, so the columns it
 * makes start as undisturbed soil. Lookups hand out references and pointers into the table, which
 * must not be kept across load() or useBuiltIn().
 */
#include "platform/dt/SoilProfile.h"

#include "logging/Logger.h"
#include "xml_parser/XMLHandler.h"
#include "xml_parser/XMLReader.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvis
{
namespace dt
{

QUORVIS_LOG_CATEGORY(profileCategory, "dt");

namespace
{
constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;

// The one profile that needs no file: the "default" of assets/data/soil/soilProfiles.xml, a sandy loam
// after Wong, Theory of Ground Vehicles, Table 2.3 (sandy loam, 15 % moisture).
SoilProfile builtInDefault()
{
    SoilParameters p;
    p.unitWeight = 19.0f;
    p.cohesion = 1.72f;
    p.frictionAngle = 29.0f;
    p.toolFrictionAngle = 19.3f;
    p.adhesion = 0.86f;
    p.swell = 0.25f;
    p.reposeAngle = 35.0f;
    p.sinkageExponent = 0.7f;
    p.kc = 5.27f;
    p.kphi = 1515.04f;
    p.shearModulus = 0.01f;
    return SoilProfile("default", p,
                       {SoilAttributeSegment(0.15f, 0.25f, 0.60f, 0.60f, 0.0f, 0.30f),
                        SoilAttributeSegment(0.25f, 0.30f, 0.45f, 0.70f, 0.0f, 1.20f),
                        SoilAttributeSegment(0.05f, 0.15f, 0.80f, 0.50f, 0.0f, 3.00f)});
}

// Built on first call, so it is ready even for code that runs during static initialisation. It
// always holds at least one profile, which callers of front() rely on.
std::vector<SoilProfile>& table()
{
    static std::vector<SoilProfile> profiles{builtInDefault()};
    return profiles;
}

// Reads "/soilProfiles": <profile name=... parameters...><layer clay silt sand saturation length/>...
class ProfileFileHandler : public xml_parser::XMLHandler
{
public:
    ProfileFileHandler() : XMLHandler("/soilProfiles") {}

    std::vector<SoilProfile> profiles;
    std::string fault;
    // Stays false when setData never ran, which lets load() tell a file without the expected
    // element from one with a fault inside.
    bool closed = false;

protected:
    void setData() override
    {
        closed = true;
        const std::string profilePath = "/soilProfiles/profile";
        const std::string layerPath = profilePath + "/layer";
        // Layers are addressed by their position among the layers of all profiles, so this index
        // runs on from profile to profile while k restarts. After a first profile with 3 layers,
        // the second one's first layer is index 3 but is reported as layer 1.
        int layerIndex = 0;
        for (int i = 0; i < getTagCount(profilePath) && fault.empty(); ++i)
        {
            std::string name;
            if (!getAttributeString(profilePath, "name", name, i) || name.empty())
            {
                fault = "profile " + std::to_string(i + 1) + " has no name";
                break;
            }
            SoilParameters p;
            const std::pair<const char*, float*> fields[] = {{"unitWeight", &p.unitWeight},
                                                             {"cohesion", &p.cohesion},
                                                             {"frictionAngle", &p.frictionAngle},
                                                             {"toolFrictionAngle", &p.toolFrictionAngle},
                                                             {"adhesion", &p.adhesion},
                                                             {"swell", &p.swell},
                                                             {"reposeAngle", &p.reposeAngle},
                                                             {"n", &p.sinkageExponent},
                                                             {"kc", &p.kc},
                                                             {"kphi", &p.kphi},
                                                             {"shearModulus", &p.shearModulus}};
            // Every parameter is required. Checking goes on after a fault, so the message names
            // the last problem found in the profile; the outer loop then stops before the next
            // one.
            for (const auto& [attribute, value] : fields)
                if (!getValue(profilePath, attribute, *value, i) || !std::isfinite(*value) || *value < 0.0f)
                    fault = "profile \"" + name + "\" lacks a valid " + attribute;
            // The negated comparisons also refuse NaN. At 90 degrees the tangent behind the repose
            // slope would have no finite value.
            if (!(p.unitWeight > 0.0f) || !(p.reposeAngle > 0.0f && p.reposeAngle < 90.0f))
                fault = "profile \"" + name + "\" needs a unit weight and a repose angle below 90 degrees";
            std::vector<SoilAttributeSegment> layers;
            const int count = int(getNumChildTagsWithName(profilePath, "layer", i));
            for (int k = 0; k < count; ++k, ++layerIndex)
            {
                float clay = 0, silt = 0, sand = 0, saturation = 0, length = 0;
                if (!getValue(layerPath, "clay", clay, layerIndex) ||
                    !getValue(layerPath, "silt", silt, layerIndex) ||
                    !getValue(layerPath, "sand", sand, layerIndex) ||
                    !getValue(layerPath, "saturation", saturation, layerIndex) ||
                    !getValue(layerPath, "length", length, layerIndex) || !(length > 0.0f))
                    fault = "layer " + std::to_string(k + 1) + " of profile \"" + name + "\" is incomplete";
                layers.emplace_back(clay, silt, sand, saturation, 0.0f, length);
            }
            if (layers.empty())
                fault = "profile \"" + name + "\" has no layers";
            // Appended even when faulty, since load() discards the whole list once a fault is set.
            profiles.emplace_back(name, p, std::move(layers));
        }
    }
};
} // namespace

float SoilParameters::getCriticalHeight() const
{
    return unitWeight > 0.0f
               ? 4.0f * cohesion / unitWeight * std::tan((45.0f + 0.5f * frictionAngle) * DEG_TO_RAD)
               : 0.0f;
}

float SoilParameters::getReposeSlope() const
{
    return std::tan(reposeAngle * DEG_TO_RAD);
}

// The slope and height are computed from the member parameters, so that member must stay declared
// before them in the class.
SoilProfile::SoilProfile(std::string profileName, const SoilParameters& soilParameters,
                         std::vector<SoilAttributeSegment> layersTopFirst)
    : name(std::move(profileName)), parameters(soilParameters), layers(std::move(layersTopFirst)),
      reposeSlope(parameters.getReposeSlope()), criticalHeight(parameters.getCriticalHeight())
{
    // Overwrites whatever compaction the caller gave. getBankCompaction reads the swell, so the
    // parameters must be set by now.
    for (SoilAttributeSegment& layer : layers)
        layer.setDegreeOfCompaction(getBankCompaction(layer.getClayPercentage()));
}

// Solves for the porosity from which loosening grows the soil by the swell, then places it on the
// compaction scale. With swell 0.25 and clay 0.15, loose is 0.4725 and dense 0.2905; bank is 1 -
// 1.25 * 0.5275 = 0.3406, which gives compaction 0.72. A swell too large for the texture, such as
// 0.4 here, is clamped to 1, and the soil then grows by less than the swell.
float SoilProfile::getBankCompaction(float clay) const
{
    // Loosening keeps the solids: (1 - n_bank) = (1 + swell) (1 - n_loose).
    const SoilAttributeSegment probe(clay, 0.0f, 1.0f - clay, 0.0f, 0.0f, 1.0f);
    const float loose = probe.getLoosePorosity();
    const float dense = probe.getDensePorosity();
    const float bank = 1.0f - (1.0f + parameters.swell) * (1.0f - loose);
    return std::min(1.0f, std::max(0.0f, (loose - bank) / (loose - dense)));
}

SoilAttributePost SoilProfile::makePost() const
{
    SoilAttributePost post;
    for (const SoilAttributeSegment& layer : layers)
        post.addSegmentToBottom(layer);
    return post;
}

const std::vector<SoilProfile>& SoilProfile::all()
{
    return table();
}

// The first match wins when names repeat. The pointer leads into the table and holds only until
// the table is replaced.
const SoilProfile* SoilProfile::find(const std::string& profileName)
{
    for (const SoilProfile& profile : table())
        if (profile.getName() == profileName)
            return &profile;
    return nullptr;
}

// Compares squared distances over clay, silt and sand, which rank the same as distances without a
// root. The strict comparison lets the earlier profile win a tie, so "default" is preferred.
const SoilProfile& SoilProfile::forTexture(float clay, float silt, float sand)
{
    const std::vector<SoilProfile>& profiles = table();
    const SoilProfile* best = &profiles.front();
    float nearest = 1e30f;
    for (const SoilProfile& profile : profiles)
        for (const SoilAttributeSegment& layer : profile.layers)
        {
            const float dc = layer.getClayPercentage() - clay;
            const float dm = layer.getSiltPercentage() - silt;
            const float ds = layer.getSandPercentage() - sand;
            const float d = dc * dc + dm * dm + ds * ds;
            if (d < nearest)
            {
                nearest = d;
                best = &profile;
            }
        }
    return *best;
}

bool SoilProfile::load(const std::string& fileName)
{
    ProfileFileHandler handler;
    xml_parser::XMLReader reader;
    reader.registerHandler(&handler);
    std::string fault;
    // The checks run from the outside in, so the first failing one gives the reason; a file with
    // no profiles at all ends up at the missing "default".
    if (!reader.parse(fileName) || !handler.closed)
        fault = "it cannot be read as XML with a soilProfiles element";
    else if (!handler.fault.empty())
        fault = handler.fault;
    else if (std::none_of(handler.profiles.begin(), handler.profiles.end(),
                          [](const SoilProfile& p) { return p.getName() == "default"; }))
        fault = "it has no \"default\" profile";
    if (!fault.empty())
    {
        QUORVIS_LOG(profileCategory, LEVEL_ERROR,
                    "Refusing soil profile file \"" << fileName << "\": " << fault
                                                    << "; using the built-in \"default\" profile");
        // A refusal also drops the profiles of an earlier successful load; they are not kept.
        useBuiltIn();
        return false;
    }
    // "default" first, the others in file order.
    std::stable_partition(handler.profiles.begin(), handler.profiles.end(),
                          [](const SoilProfile& p) { return p.getName() == "default"; });
    // Reached only after every check has passed, so the table never holds part of a file. With
    // "default" moved to the front, front() and code 1 both mean that profile.
    table() = std::move(handler.profiles);
    return true;
}

void SoilProfile::useBuiltIn()
{
    table() = {builtInDefault()};
}

} // namespace dt
} // namespace quorvis
