// The forces the soil puts on a digging bucket: cutting, penetration of the teeth and support of the floor.
#pragma once

#include "platform/dt/BucketSoilResistanceInput.h"
#include "platform/dt/DynamicTerrainDataProvider.h"
#include "platform/dt/SoilResistanceResult.h"

#include <memory>

namespace quorvis
{
namespace dt
{

/// The soil is the top soil at the entrance (DynamicTerrainDataProvider); with the input's depth d below
/// the surface, entrance width w, lip thickness B and bearing length L:
/// - separation: the earth-moving equation's F (EarthMovingEquation) with the rake angle from the teeth
///   angle, against the cutting direction; nothing without depth or terrain contact;
/// - penetration: the teeth pressing into the soil along their direction, met by the penetration
///   resistance of the soil's texture (base resistance of sand in Pa, raised by the clay and silt shares
///   times their increase factors, lowered by the water share times its reduction factor) over the edge
///   area w B, up to the upper penetration value; nothing with the teeth further than the maximum angle
///   from gravity;
/// - support: the soil's vertical reaction on the floor, the Bekker pressure (k_c / b + k_phi) z^n over
///   w L at the deepest contact's depth z (b the smaller of w and L).
/// The upper penetration value is the bearing capacity of the edge, c N_c + gamma d N_q + gamma B N_gamma
/// / 2 with the factors of Prandtl, Reissner and Vesic, over w B: beyond it the soil under the teeth
/// fails and they go no deeper by pressing. The reference force is the bucket's weight.
class SoilResistanceProcessor
{
public:
    static constexpr double GRAVITY = 9.81;

    void setDataProvider(std::shared_ptr<DynamicTerrainDataProvider> provider)
    {
        dataProvider = std::move(provider);
    }
    const std::shared_ptr<DynamicTerrainDataProvider>& getDataProvider() const { return dataProvider; }
    /// Degrees between the teeth and straight down beyond which they do not press into the soil.
    void setMaxAngleOfTeethToGravityForPenetration(double degrees) { maxPenetrationAngle = degrees; }
    double getMaxAngleOfTeethToGravityForPenetration() const { return maxPenetrationAngle; }
    void setClayPenetrationPercentageIncrease(double value) { clayIncrease = value; }
    void setSiltPenetrationPercentageIncrease(double value) { siltIncrease = value; }
    void setWaterPenetrationPercentageReduction(double value) { waterReduction = value; }
    /// Pa.
    void setBaseSandPenetrationResistance(double value) { baseSandResistance = value; }

    /// Computes the three forces for the input (all zero without a data provider).
    void process(const BucketSoilResistanceInput& input, SoilResistanceResult& result);
    /// The bucket's weight (N) of the last input.
    double getReferenceForce() const { return referenceForce; }
    /// The bearing capacity of the edge (N) of the last input.
    double getUpperPenetrationValue() const { return upperPenetration; }

private:
    double penetrationPressure(const SoilStrength& soil) const;

    std::shared_ptr<DynamicTerrainDataProvider> dataProvider;
    double maxPenetrationAngle = 90.0;
    double clayIncrease = 0.0;
    double siltIncrease = 0.0;
    double waterReduction = 0.0;
    double baseSandResistance = 0.0;
    double referenceForce = 0.0;
    double upperPenetration = 0.0;
};

} // namespace dt
} // namespace quorvis
