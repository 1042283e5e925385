#include "platform/dt/SoilProfile.h"

#include <utility>

namespace quorvis
{
namespace dt
{

SoilProfile::SoilProfile(std::string profileName, std::vector<SoilAttributeSegment> layersTopFirst)
    : name(std::move(profileName)), layers(std::move(layersTopFirst))
{
}

SoilAttributePost SoilProfile::makePost() const
{
    SoilAttributePost post;
    for (const SoilAttributeSegment& layer : layers)
        post.addSegmentToBottom(layer);
    return post;
}

const std::vector<SoilProfile>& SoilProfile::builtIn()
{
    // Textures after the usual soil-triangle classes; lengths in metres, the last layer stands for
    // everything below.
    static const std::vector<SoilProfile> profiles{
        {"default",
         {SoilAttributeSegment(0.20f, 0.40f, 0.40f, 0.40f, 0.30f, 0.30f),   // loam topsoil
          SoilAttributeSegment(0.35f, 0.35f, 0.30f, 0.55f, 0.80f, 1.20f),   // clay-loam subsoil
          SoilAttributeSegment(0.05f, 0.15f, 0.80f, 0.35f, 0.90f, 3.00f)}}, // sandy substratum
        {"clay",
         {SoilAttributeSegment(0.55f, 0.30f, 0.15f, 0.60f, 0.60f, 0.50f),
          SoilAttributeSegment(0.65f, 0.25f, 0.10f, 0.70f, 0.95f, 4.00f)}},
        {"sand",
         {SoilAttributeSegment(0.03f, 0.07f, 0.90f, 0.20f, 0.20f, 1.00f),
          SoilAttributeSegment(0.05f, 0.10f, 0.85f, 0.40f, 0.80f, 4.00f)}},
        {"silt",
         {SoilAttributeSegment(0.10f, 0.75f, 0.15f, 0.45f, 0.40f, 0.80f),
          SoilAttributeSegment(0.15f, 0.70f, 0.15f, 0.60f, 0.85f, 4.00f)}},
    };
    return profiles;
}

const SoilProfile* SoilProfile::find(const std::string& profileName)
{
    for (const SoilProfile& profile : builtIn())
        if (profile.getName() == profileName)
            return &profile;
    return nullptr;
}

} // namespace dt
} // namespace quorvis
