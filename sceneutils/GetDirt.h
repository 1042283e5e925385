// A textured mound of loose soil whose height follows an amount.
#pragma once

#include <osg/Node>
#include <osg/Program>
#include <osg/Texture>

namespace quorvis
{
namespace sceneutils
{

// A geode of ten polygons spanning x 30..63, y 1.5..29, rising with `amount` (0 to 1), drawn with
// `program`; the clay, silt and sand textures sit on units 0, 1 and 2 ("ClayTex", "SiltTex", "SandTex")
// and the percentages are the float uniforms "clayPercentage", "siltPercentage", "sandPercentage",
// "waterVolumePercentage" and "frozenPercentage". An amount of 0 or less gives a bare osg::Node.
// The caller takes the result into an osg::ref_ptr.
osg::Node* GetDirt(double amount, osg::ref_ptr<osg::Texture> clay, osg::ref_ptr<osg::Texture> silt,
                   osg::ref_ptr<osg::Texture> sand, osg::ref_ptr<osg::Program> program, float clayPercentage,
                   float siltPercentage, float sandPercentage, float waterVolumePercentage,
                   float frozenPercentage);

} // namespace sceneutils
} // namespace quorvis
