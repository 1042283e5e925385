/*
 * Reads through the previous callback or the default reader, then lets the ReadNodeCallback swap
 * the node before the caller gets it.
 */
#include "sceneutils/OSGNodeReadHandler.h"

#include "sceneutils/ReadNodeCallback.h"

#include <osgDB/Registry>

namespace quorvis
{
namespace sceneutils
{

OSGNodeReadHandler::OSGNodeReadHandler(ReadNodeCallback* callback, osgDB::ReadFileCallback* previous)
    : callback(callback), previous(previous)
{
}

OSGNodeReadHandler::~OSGNodeReadHandler() = default;

osgDB::ReaderWriter::ReadResult OSGNodeReadHandler::readNode(const std::string& fileName,
                                                             const osgDB::Options* options)
{
    // Naming the base class reads without asking the registry for its callback, which would lead
    // back here.
    osgDB::ReaderWriter::ReadResult result = previous ? previous->readNode(fileName, options)
                                                      : osgDB::ReadFileCallback::readNode(fileName, options);
    osg::Node* node = result.getNode();
    if (!node || !callback)
        return result;
    const bool fromCache = result.status() == osgDB::ReaderWriter::ReadResult::FILE_LOADED_FROM_CACHE;
    // The ref_ptr keeps a fresh node with no other owner alive until the cache and the result hold
    // it.
    osg::ref_ptr<osg::Node> replacement = callback->readNodeCallback(node, fileName, fromCache);
    if (replacement.get() == node)
        return result;
    osgDB::Registry::instance()->addEntryToObjectCache(fileName, replacement.get(), 0.0);
    return osgDB::ReaderWriter::ReadResult(replacement.get(), result.status());
}

} // namespace sceneutils
} // namespace quorvis
