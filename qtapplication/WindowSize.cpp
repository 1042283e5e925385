/*
 * Queries the viewer afresh on every call; the returned raw pointer holds no reference, so its
 * context must outlive its use.
 */
#include "qtapplication/WindowSize.h"

#include <osgViewer/Viewer>

namespace quorvis
{
namespace qtapplication
{

const osg::GraphicsContext::Traits* firstValidTraits(osgViewer::Viewer* viewer)
{
    osgViewer::ViewerBase::Contexts contexts;
    viewer->getContexts(contexts, true);
    return contexts.empty() ? nullptr : contexts.front()->getTraits();
}

} // namespace qtapplication
} // namespace quorvis
