// The hook through which an owner sees every node the reader library returns.
#pragma once

#include <osg/Node>

#include <string>

namespace quorvis
{
namespace sceneutils
{

/// Implemented by whoever processes loaded models; may run on the database pager's threads.
class ReadNodeCallback
{
public:
    virtual ~ReadNodeCallback() = default;
    /// The node read from fileName (fromCache when the reader's object cache answered it); answers the
    /// node to use instead, or the same node.
    virtual osg::Node* readNodeCallback(osg::Node* node, const std::string& fileName, bool fromCache) = 0;
};

} // namespace sceneutils
} // namespace quorvis
