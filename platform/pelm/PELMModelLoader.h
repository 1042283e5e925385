// The model loader: reads a model file through OSG and describes its parts for animation.
#pragma once

#include <osg/Node>
#include <osg/ref_ptr>

#include <map>
#include <string>

namespace quorvis
{
namespace pelm
{

// What the loader knows of a loaded model: its named parts ("external models") and their animation
// sequences. Attached as the loaded node's user data when asked for.
class PELMInfo : public osg::Referenced
{
public:
    // Collects every named node under `model` (the first of each name wins).
    explicit PELMInfo(osg::Node* model);

    // The part of that name, or null.
    osg::Node* getExternalModel(const std::string& name) const;
    // Starts the sequences under the named part from their first frame: every osg::Sequence there when
    // `sequenceName` is empty, else those of that name. False when the part is unknown or holds none.
    bool playSequence(const std::string& modelName, const std::string& sequenceName);

    // Whether muzzle flashes are shown; process-wide, on by default.
    static bool pelmMuzzleFlashEnabled;

private:
    std::map<std::string, osg::observer_ptr<osg::Node>> parts;
};

// Called with each model the loader read.
class PELMLoadCallback
{
public:
    virtual ~PELMLoadCallback() = default;
    virtual void modelLoaded(const std::string& path, osg::Node* model) = 0;
};

class PELMModelLoader
{
public:
    // The model at `path`, or null (with a WARN on "pelm") when OSG cannot read it.
    //   useCache: share one copy of each file through OSG's object cache;
    //   attachInfo: set a PELMInfo as the node's user data;
    //   callback: told of the loaded model (may be null);
    //   optimize: run OSG's default optimizer over the model;
    //   verbose: log the file read at INFO.
    osg::ref_ptr<osg::Node> loadModel(const std::string& path, bool useCache, bool attachInfo,
                                      PELMLoadCallback* callback, bool optimize, bool verbose);
};

} // namespace pelm
} // namespace quorvis
