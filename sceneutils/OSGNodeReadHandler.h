// The reader library's read-file callback that shows every node read from a file to a ReadNodeCallback.
#pragma once

#include <osg/ref_ptr>
#include <osgDB/Callbacks>

namespace quorvis
{
namespace sceneutils
{

class ReadNodeCallback;

/// Chains to the callback installed before it (or the reader's default reading), then hands the node to
/// `callback`; a different node coming back replaces the result and is entered in the object cache under
/// the file name. Runs on whichever thread reads (the database pager's too).
class OSGNodeReadHandler : public osgDB::ReadFileCallback
{
public:
    /// `callback` is not owned and must outlive the handler; `previous` may be null.
    OSGNodeReadHandler(ReadNodeCallback* callback, osgDB::ReadFileCallback* previous);

    osgDB::ReaderWriter::ReadResult readNode(const std::string& fileName,
                                             const osgDB::Options* options) override;

    osgDB::ReadFileCallback* getPrevious() const { return previous.get(); }

protected:
    ~OSGNodeReadHandler() override;

private:
    ReadNodeCallback* callback;
    osg::ref_ptr<osgDB::ReadFileCallback> previous;
};

} // namespace sceneutils
} // namespace quorvis
