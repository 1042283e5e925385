// The viewer's window size as the overlays read it.
#pragma once

#include <osg/GraphicsContext>

namespace osgViewer
{
class Viewer;
}

namespace quorvis
{
namespace qtapplication
{

// The traits of the first graphics context the viewer reports among its valid ones, or null.
const osg::GraphicsContext::Traits* firstValidTraits(osgViewer::Viewer* viewer);

} // namespace qtapplication
} // namespace quorvis
