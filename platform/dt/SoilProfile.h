// Named soil profiles: the layers a new soil column starts with.
#pragma once

#include "platform/dt/SoilAttributePost.h"

#include <string>
#include <vector>

namespace quorvis
{
namespace dt
{

class SoilProfile
{
public:
    SoilProfile(std::string name, std::vector<SoilAttributeSegment> layersTopFirst);

    const std::string& getName() const { return name; }
    const std::vector<SoilAttributeSegment>& getLayers() const { return layers; }
    /// A fresh column of this profile.
    SoilAttributePost makePost() const;

    /// The built-in profiles, "default" first; codes 1, 2, ... of a soil sampler select them in this order.
    static const std::vector<SoilProfile>& builtIn();
    /// The built-in profile of that name, or null.
    static const SoilProfile* find(const std::string& name);

private:
    std::string name;
    std::vector<SoilAttributeSegment> layers;
};

} // namespace dt
} // namespace quorvis
