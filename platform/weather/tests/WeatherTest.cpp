// The weather's controllers as the terrain clumps, the shell's labels and the scenario files read them.
#include "platform/weather/WeatherManager.h"

#include <gtest/gtest.h>

namespace quorvis
{
namespace weather
{
namespace
{

// The manager is shared by the process, so it is destroyed after each test and the next one starts
// from the defaults.
class WeatherTest : public ::testing::Test
{
protected:
    void TearDown() override { WeatherManager::kill(); }
};

TEST_F(WeatherTest, StartsCalmAndMildAndKeepsWhatIsSet)
{
    WeatherManager* weather = WeatherManager::instance();
    EXPECT_EQ(weather, WeatherManager::instance());
    EXPECT_FLOAT_EQ(weather->getTemperatureController()->getTemperature(), 20.0f);
    // The literal ends after \xB0 so that the C is not read as another hex digit of the escape.
    EXPECT_EQ(weather->getTemperatureController()->getTemperatureAsString(), "20.0 \xC2\xB0"
                                                                             "C");
    // Starting from 1 shows that getWind() really writes the zeros.
    float h = 1.0f, v = 1.0f, direction = 1.0f;
    weather->getAirController()->getWind(h, v, direction);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(direction, 0.0f);

    weather->getAirController()->setWind(5.5f, -0.5f, 270.0f);
    weather->getAirController()->getWind(h, v, direction);
    EXPECT_EQ(h, 5.5f);
    EXPECT_EQ(v, -0.5f);
    EXPECT_EQ(direction, 270.0f);
    weather->getTemperatureController()->setTemperature(-3.25f);
    // -3.25 is exact in binary and lies midway between two one-decimal values; rounding to even
    // gives -3.2, not -3.3.
    EXPECT_EQ(weather->getTemperatureController()->getTemperatureAsString(), "-3.2 \xC2\xB0"
                                                                             "C");

    // `weather` dangles from here on, so the next line asks instance() for the new manager.
    WeatherManager::kill();
    EXPECT_FLOAT_EQ(WeatherManager::instance()->getTemperatureController()->getTemperature(), 20.0f);
}

TEST_F(WeatherTest, PrecipitationSharesStayFractions)
{
    PrecipitationController* precipitation = WeatherManager::instance()->getPrecipitationController();
    // One value inside the range, one below and one above. The expected 0.25, 0 and 1 are exact
    // floats, so plain equality is enough.
    const struct
    {
        float given, fraction;
    } cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {1.5f, 1.0f}};
    for (const auto& c : cases)
    {
        precipitation->setFogPercentage(c.given);
        precipitation->setPrecipitationPercentage(c.given);
        EXPECT_EQ(precipitation->getFogPercentage(), c.fraction) << c.given;
        EXPECT_EQ(precipitation->getPrecipitationPercentage(), c.fraction) << c.given;
    }
    // The rate has a lower limit only: -2 becomes 0, while 12.5 is kept although it is far above
    // 1.
    precipitation->setPrecipitationRate(-2.0f);
    EXPECT_EQ(precipitation->getPrecipitationRate(), 0.0f);
    precipitation->setPrecipitationRate(12.5f);
    EXPECT_EQ(precipitation->getPrecipitationRate(), 12.5f);
}

TEST_F(WeatherTest, WaterFreezesByTheShiftedAirTemperature)
{
    WeatherManager* weather = WeatherManager::instance();
    // Fetched once, before the temperatures change: the water controller holds a reference to the
    // manager's temperature controller, so it sees each new value.
    const WaterController* water = weather->getWaterController();
    // The sums are 20, 0, -0.5, -5, -5 and -4. Both limits are inclusive, so 0 is freezing and -5
    // is frozen; -6 warmed by 2 is -4, which is freezing but no longer frozen.
    const struct
    {
        float air, offset;
        bool freezing, frozen;
    } cases[] = {
        {20.0f, 0.0f, false, false}, {0.0f, 0.0f, true, false},  {0.5f, -1.0f, true, false},
        {-5.0f, 0.0f, true, true},   {-4.0f, -1.0f, true, true}, {-6.0f, 2.0f, true, false},
    };
    for (const auto& c : cases)
    {
        weather->getTemperatureController()->setTemperature(c.air);
        EXPECT_EQ(water->isFreezing(c.offset), c.freezing) << c.air << " " << c.offset;
        EXPECT_EQ(water->isFrozen(c.offset), c.frozen) << c.air << " " << c.offset;
    }
}

} // namespace
} // namespace weather
} // namespace quorvis
