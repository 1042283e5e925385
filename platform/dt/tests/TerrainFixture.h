// Shared set-up of the data-model tests: managers registered with the singleton, simple samplers and
// box-shaped tools.
#pragma once

#include "logging/testing/LogCapture.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilProfile.h"
#include "platform/dt/TerrainModifier.h"
#include "platform/dt/tests/BoxTool.h"
#include "platform/dt/tests/FunctionSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvis
{
namespace dt
{
namespace test
{

/// A turn by 180 degrees about the x axis through `centre`: the tool upside down.
inline gmtl::Matrix44d upsideDownAbout(const gmtl::Vec3d& centre)
{
    gmtl::Matrix44d m;
    m(1, 1) = -1.0;
    m(2, 2) = -1.0;
    m(1, 3) = 2.0 * centre[1];
    m(2, 3) = 2.0 * centre[2];
    return m;
}

inline gmtl::Matrix44d translation(double x, double y, double z)
{
    gmtl::Matrix44d m;
    m(0, 3) = x;
    m(1, 3) = y;
    m(2, 3) = z;
    return m;
}

/// The soil profile file of the application's assets.
inline std::string profileFile()
{
    const char* source = std::getenv("QUORVIS_SOURCE_DIR");
    return std::string(source ? source : ".") + "/assets/data/soil/soilProfiles.xml";
}

/// Managers of the default geometry registered with the data model for the test's life, with the soil
/// profiles of the application's file.
class TerrainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SoilProfile::load(profileFile()));
        useGround([](double, double) { return 0.0f; });
    }
    void TearDown() override
    {
        DynamicTerrainManager::instance()->setHeightMapManager(nullptr);
        DynamicTerrainManager::instance()->setSoilAttributeMapManager(nullptr);
    }

    template <typename Heights = HeightMapManager, typename Soil = SoilAttributeMapManager>
    void useGround(std::function<float(double, double)> ground, bool soilAttributes = false)
    {
        DynamicTerrainManager::instance()->setHeightMapManager(nullptr);
        DynamicTerrainManager::instance()->setSoilAttributeMapManager(nullptr);
        sampler = std::make_unique<FunctionSampler>(std::move(ground));
        heights = std::make_unique<Heights>(sampler.get());
        soil = std::make_unique<Soil>(nullptr);
        soil->setAttributesEnabled(soilAttributes);
        DynamicTerrainManager::instance()->setHeightMapManager(heights.get());
        DynamicTerrainManager::instance()->setSoilAttributeMapManager(soil.get());
    }

    /// Volume (m^3) over global posts [i0, i1] x [j0, j1].
    double volume(int64_t i0, int64_t j0, int64_t i1, int64_t j1)
    {
        return heights->getVolume(i0, j0, i1, j1);
    }

    std::unique_ptr<FunctionSampler> sampler;
    std::unique_ptr<SoilAttributeMapManager> soil;
    std::unique_ptr<HeightMapManager> heights;
};

} // namespace test
} // namespace dt
} // namespace quorvis
