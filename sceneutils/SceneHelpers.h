// Small scene conveniences: a placed rock, coordinate axes, node export and lookup, shader loading and a
// wireframe style.
#pragma once

#include <osg/Group>
#include <osg/PositionAttitudeTransform>
#include <osg/Program>
#include <osg/Shader>
#include <osg/StateSet>

#include <string>

namespace quorvis
{
namespace sceneutils
{

// "rock.osg" (found on osgDB's data path) under a transform at (46.406150817871094, 15, 6); the transform
// has no child when the file cannot be read.
osg::PositionAttitudeTransform* addRock();

// Lines from the end of each axis to the origin, x red, y green, z blue, given fog-only programs.
osg::ref_ptr<osg::Group> createCoordinateSystemGeometry(float length);

// Writes the first node called `nodeName` under `group` (the group itself when the name is empty) to
// `fileBase` + ".osg". Nothing is written when no node has that name; write failures are ignored.
void exportNode(osg::Group* group, const char* nodeName, const char* fileBase);

// The first node of that name when it is a position-attitude transform, otherwise null.
osg::PositionAttitudeTransform* findNamedPAT(osg::Node* node, const std::string& name);

// A program holding one shader of `type` read from the data file `fileName`; empty when it is not found.
osg::ref_ptr<osg::Program> loadShader(const std::string& fileName, osg::Shader::Type type);

// Replaces every shader of `program` by one shader of `type` read from the data file `fileName`. When the
// file is missing or unreadable, the program is left unchanged and a WARN is logged on "sceneutils".
void reloadShader(const std::string& fileName, osg::Shader::Type type, osg::ref_ptr<osg::Program> program);

// Flat-coloured wireframe on `stateSet`: polygon offset (factor and units `offset`), line polygon mode,
// line width 2, texturing of unit 0 off and `colour` as emissive material; everything ON and OVERRIDE.
void makeWireframe(osg::StateSet* stateSet, const osg::Vec4f& colour, float offset);

} // namespace sceneutils
} // namespace quorvis
