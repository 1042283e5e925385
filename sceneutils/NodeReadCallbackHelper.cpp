#include "sceneutils/NodeReadCallbackHelper.h"

#include "sceneutils/OSGNodeReadHandler.h"

#include <osgDB/Registry>

namespace quorvis
{
namespace sceneutils
{

NodeReadCallbackHelper::NodeReadCallbackHelper(ReadNodeCallback* callback)
{
    osgDB::Registry* registry = osgDB::Registry::instance();
    handler = new OSGNodeReadHandler(callback, registry->getReadFileCallback());
    registry->setReadFileCallback(handler.get());
}

NodeReadCallbackHelper::~NodeReadCallbackHelper()
{
    // At the end of the process the registry may already be gone.
    osgDB::Registry* registry = osgDB::Registry::instance();
    if (registry && registry->getReadFileCallback() == handler.get())
        registry->setReadFileCallback(handler->getPrevious());
}

} // namespace sceneutils
} // namespace quorvis
