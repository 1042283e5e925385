// The sun: the scene's light, the time of day and the colours that generated programs light by.
#pragma once

#include <osg/LightSource>
#include <osg/Uniform>
#include <osg/Vec4>

#include <string>

namespace quorvis
{
namespace application
{

// An OSG light source (light 0) placed under the scene root. Its colours are also published as the
// uniforms "SunAmbient", "SunDiffuse" and "SunSpecular" on the state set given to attachUniforms, which
// the generated shader programs and the terrain read. Main thread only.
class SunSource : public osg::LightSource
{
public:
    SunSource();

    // Hours since midnight, wrapped into [0, 24).
    void setTimeOfDay(double hours);
    double getTimeOfDay() const { return hours; }
    // Moves the time on by that many seconds of simulation.
    void advance(double seconds);
    // "HH:MM", 24-hour clock.
    std::string getTimeAsString() const;

    // The daylight colours of lit surfaces; the light and the uniforms follow at once.
    void setDaylightColours(const osg::Vec4& ambient, const osg::Vec4& diffuse, const osg::Vec4& specular);
    const osg::Vec4& getAmbient() const { return ambient; }
    const osg::Vec4& getDiffuse() const { return diffuse; }
    const osg::Vec4& getSpecular() const { return specular; }

    // Adds the three colour uniforms to the state set (normally the scene root's).
    void attachUniforms(osg::StateSet* stateSet);

protected:
    ~SunSource() override = default;

private:
    // Direction towards the sun: east at 6:00, overhead at noon, west at 18:00, below the horizon at night.
    void placeLight();
    void applyColours();

    double hours = 12.0;
    osg::Vec4 ambient{0.3f, 0.3f, 0.3f, 1.0f};
    osg::Vec4 diffuse{0.8f, 0.8f, 0.75f, 1.0f};
    osg::Vec4 specular{0.2f, 0.2f, 0.2f, 1.0f};
    osg::ref_ptr<osg::Uniform> ambientUniform;
    osg::ref_ptr<osg::Uniform> diffuseUniform;
    osg::ref_ptr<osg::Uniform> specularUniform;
};

} // namespace application
} // namespace quorvis
