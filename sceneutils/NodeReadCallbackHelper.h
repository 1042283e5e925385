// Keeps a ReadNodeCallback hooked into the reader library for as long as the helper lives.
#pragma once

#include <osg/Referenced>
#include <osg/ref_ptr>

namespace quorvis
{
namespace sceneutils
{

class OSGNodeReadHandler;
class ReadNodeCallback;

/// Installs an OSGNodeReadHandler on `callback` as the registry's read-file callback, chained to the one
/// installed before; the destructor puts that one back. Make and drop helpers on the main thread, last
/// made first dropped.
class NodeReadCallbackHelper : public osg::Referenced
{
public:
    /// `callback` is not owned and must outlive the helper.
    explicit NodeReadCallbackHelper(ReadNodeCallback* callback);

    OSGNodeReadHandler* getHandler() const { return handler.get(); }

protected:
    ~NodeReadCallbackHelper() override;

private:
    osg::ref_ptr<OSGNodeReadHandler> handler;
};

} // namespace sceneutils
} // namespace quorvis
