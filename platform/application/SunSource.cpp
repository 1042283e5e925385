/*
 * Keeps the light's direction in step with the time of day and its colours in step with three
 * shader uniforms. Time changes go through setTimeOfDay, which wraps the hours and then places the
 * light; colour changes go through applyColours, which writes light and uniforms together.
 */
#include "platform/application/SunSource.h"

#include <cmath>
#include <cstdio>

namespace quorvis
{
namespace application
{

SunSource::SunSource()
    : ambientUniform(new osg::Uniform("SunAmbient", osg::Vec4())),
      diffuseUniform(new osg::Uniform("SunDiffuse", osg::Vec4())),
      specularUniform(new osg::Uniform("SunSpecular", osg::Vec4()))
{
    setName("SunSource");
    getLight()->setLightNum(0);
    placeLight();
    applyColours();
}

void SunSource::setTimeOfDay(double newHours)
{
    // fmod keeps the sign, so -1 stays -1 and needs the 24 added to become 23.
    hours = std::fmod(newHours, 24.0);
    if (hours < 0.0)
        hours += 24.0;
    placeLight();
}

void SunSource::advance(double seconds)
{
    setTimeOfDay(hours + seconds / 3600.0);
}

std::string SunSource::getTimeAsString() const
{
    const int minutes = int(hours * 60.0) % (24 * 60);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
    return text;
}

void SunSource::setDaylightColours(const osg::Vec4& newAmbient, const osg::Vec4& newDiffuse,
                                   const osg::Vec4& newSpecular)
{
    ambient = newAmbient;
    diffuse = newDiffuse;
    specular = newSpecular;
    applyColours();
}

void SunSource::attachUniforms(osg::StateSet* stateSet)
{
    // The state set shares these uniform objects, so later colour changes arrive without attaching
    // again.
    stateSet->addUniform(ambientUniform.get());
    stateSet->addUniform(diffuseUniform.get());
    stateSet->addUniform(specularUniform.get());
}

void SunSource::placeLight()
{
    // At noon (12 - 6) / 12 * pi is pi / 2, giving (0, 0, 1), straight up. The final 0 in the
    // position makes the light directional.
    const double angle = (hours - 6.0) / 12.0 * M_PI; // 0 at sunrise, pi at sunset
    getLight()->setPosition(osg::Vec4(float(std::cos(angle)), 0.0f, float(std::sin(angle)), 0.0f));
}

void SunSource::applyColours()
{
    getLight()->setAmbient(ambient);
    getLight()->setDiffuse(diffuse);
    getLight()->setSpecular(specular);
    ambientUniform->set(ambient);
    diffuseUniform->set(diffuse);
    specularUniform->set(specular);
}

} // namespace application
} // namespace quorvis
