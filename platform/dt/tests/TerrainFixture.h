// Shared set-up of the data-model tests: managers registered with the singleton, simple samplers and
// box-shaped tools.
#pragma once

#include "logging/LogListener.h"
#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/HeightSampler.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/TerrainModifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvis
{
namespace dt
{
namespace test
{

/// Ground given by a function of (x, y).
class FunctionSampler : public HeightSampler
{
public:
    explicit FunctionSampler(std::function<float(double, double)> ground) : ground(std::move(ground)) {}
    void sample(const gmtl::Vec3d& origin, float sx, float sy, utility::Grid2d<float>& heights) override
    {
        for (uint32_t r = 0; r < heights.getNumRows(); ++r)
            for (uint32_t c = 0; c < heights.getNumColumns(); ++c)
                heights(c, r) = ground(origin[0] + c * double(sx), origin[1] + r * double(sy));
    }

private:
    std::function<float(double, double)> ground;
};

/// Catches the messages of one log category while it lives.
class LogCapture : public logging::LogListener
{
public:
    LogCapture() { logging::Logger::instance()->addLogListener(this); }
    ~LogCapture() { logging::Logger::instance()->removeLogListener(this); }
    void onLog(const std::string& category, logging::_Level, const std::string&, int,
               const std::string& message) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (category == "dt")
            messages.push_back(message);
    }
    void onReconfigure() override {}
    bool contains(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& m : messages)
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    mutable std::mutex mutex;
    std::vector<std::string> messages;
};

/// A closed box of half extents (hx, hy, hz) around `centre`, made as the digging components make their
/// tools: top, bottom and the two Y faces, the entrance along the top edge of the -Y face.
inline TerrainModifier makeBox(const gmtl::Vec3d& centre, double hx, double hy, double hz)
{
    auto c = [&](double x, double y, double z) { return centre + gmtl::Vec3d(x, y, z); };
    const gmtl::Vec3d c0 = c(-hx, -hy, -hz), c1 = c(hx, -hy, -hz), c2 = c(-hx, -hy, hz), c3 = c(hx, -hy, hz),
                      c4 = c(-hx, hy, -hz), c5 = c(hx, hy, -hz), c6 = c(-hx, hy, hz), c7 = c(hx, hy, hz);
    TerrainModifier m;
    m.addTriangle(c2, c6, c3);
    m.addTriangle(c3, c6, c7);
    m.addTriangle(c0, c1, c4);
    m.addTriangle(c1, c5, c4);
    m.addTriangle(c0, c2, c3);
    m.addTriangle(c0, c3, c1);
    m.addTriangle(c7, c6, c4);
    m.addTriangle(c7, c4, c5);
    m.addGranularEntrance(c2, c3);
    return m;
}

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

/// Managers of the default geometry registered with the data model for the test's life.
class TerrainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
