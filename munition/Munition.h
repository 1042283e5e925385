// One munition of the munition table and the crater its detonation makes.
#pragma once

#include <string>

namespace quorvis
{
namespace munition
{

class Munition
{
public:
    // Orders munitions by display name, byte by byte.
    struct CompareByDisplayName
    {
        bool operator()(const Munition& a, const Munition& b) const { return a.displayName < b.displayName; }
    };

    Munition() = default;
    // Note the order: display name before id, and the TNT equivalent last.
    Munition(const std::string& displayName, const std::string& id, const std::string& munitionCapability,
             std::string ammunitionCategoryID, std::string indirectFireGeneralAmmunitionCategory,
             std::string casualtyMunitionCategory, float weight, float volume, float poundsTNTEquivalent);

    const std::string& getID() const { return id; }
    void setID(const std::string& value) { id = value; }
    const std::string& getDisplayName() const { return displayName; }
    void setDisplayName(const std::string& value) { displayName = value; }
    const std::string& getMunitionCapability() const { return munitionCapability; }
    void setMunitionCapability(const std::string& value) { munitionCapability = value; }
    float getPoundsTNTEquivalent() const { return poundsTNTEquivalent; }
    void setPoundsTNTEquivalent(float value) { poundsTNTEquivalent = value; }
    float getWeight() const { return weight; }
    void setWeight(float value) { weight = value; }
    float getVolume() const { return volume; }
    void setVolume(float value) { volume = value; }

    // Crater depth sqrt(TNT) / 3.5 and radius sqrt(TNT), in metres, each held within its bounds; a
    // negative equivalent (no real root) gives the minimum.
    float calculateDetonationDepth() const;
    float calculateDetonationRadius() const;
    float getMinimumDetonationDepth() const { return 0.2f; }
    float getMaximumDetonationDepth() const { return 3.0f; }
    float getMinimumDetonationRadius() const { return 0.2f; }
    float getMaximumDetonationRadius() const { return 25.0f; }

private:
    std::string id;
    std::string displayName;
    std::string munitionCapability;
    std::string ammunitionCategoryID;
    std::string indirectFireGeneralAmmunitionCategory;
    std::string casualtyMunitionCategory;
    float poundsTNTEquivalent = 0.0f;
    float weight = 0.0f;
    float volume = 0.0f;
};

} // namespace munition
} // namespace quorvis
