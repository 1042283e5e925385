/*
 * Reads a model file through OSG and indexes its named nodes, so that the sequences under a part
 * can be restarted by name. loadModel works in a fixed order: read, optimize, attach the index,
 * tell the callback. The index therefore describes the graph as the optimizer left it, and the
 * callback already finds the user data in place. Both the indexing and the playing walk the graph
 * with the same visitor.
 */
#include "platform/pelm/PELMModelLoader.h"
#include "logging/Logger.h"

#include <osg/NodeVisitor>
#include <osg/Sequence>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgUtil/Optimizer>

#include <functional>

namespace quorvis
{
namespace pelm
{

QUORVIS_LOG_CATEGORY(pelmLog, "pelm");

bool PELMInfo::pelmMuzzleFlashEnabled = true;

namespace
{

// Visits every node of a subgraph, whatever its node masks.
class EachNode : public osg::NodeVisitor
{
public:
    explicit EachNode(std::function<void(osg::Node&)> visit)
        : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), visit(std::move(visit))
    {
        // OSG combines the override with each node's own mask, so a node hidden with mask 0 still
        // passes. Without it, that node and everything below it would be skipped.
        setNodeMaskOverride(~0u);
    }
    // OSG's typed apply overloads fall back to this one, so it also receives groups, geodes and
    // sequences. The traverse call is what carries the walk on to the children.
    void apply(osg::Node& node) override
    {
        visit(node);
        traverse(node);
    }

private:
    std::function<void(osg::Node&)> visit;
};

} // namespace

PELMInfo::PELMInfo(osg::Node* model)
{
    EachNode collect(
        [this](osg::Node& node)
        {
            // emplace leaves an existing entry alone, and a parent is visited before its children,
            // so a part takes precedence over a descendant of the same name.
            if (!node.getName().empty())
                parts.emplace(node.getName(), &node);
        });
    if (model != nullptr)
        model->accept(collect);
}

osg::Node* PELMInfo::getExternalModel(const std::string& name) const
{
    const auto found = parts.find(name);
    return found == parts.end() ? nullptr : found->second.get();
}

bool PELMInfo::playSequence(const std::string& modelName, const std::string& sequenceName)
{
    osg::Node* part = getExternalModel(modelName);
    if (part == nullptr)
        return false;
    bool played = false;
    EachNode start(
        [&](osg::Node& node)
        {
            osg::Sequence* sequence = dynamic_cast<osg::Sequence*>(&node);
            if (sequence == nullptr || (!sequenceName.empty() && sequence->getName() != sequenceName))
                return;
            sequence->setValue(0);
            sequence->setMode(osg::Sequence::START);
            played = true;
        });
    part->accept(start);
    return played;
}

osg::ref_ptr<osg::Node> PELMModelLoader::loadModel(const std::string& path, bool useCache, bool attachInfo,
                                                   PELMLoadCallback* callback, bool optimize, bool verbose)
{
    // Cloned so that the cache hint set below applies to this read alone and not to the registry's
    // shared options.
    osg::ref_ptr<osgDB::Options> options = osgDB::Registry::instance()->getOptions()
                                               ? osgDB::Registry::instance()->getOptions()->cloneOptions()
                                               : new osgDB::Options;
    options->setObjectCacheHint(useCache ? osgDB::Options::CACHE_ALL : osgDB::Options::CACHE_NONE);
    osg::ref_ptr<osg::Node> model = osgDB::readRefNodeFile(path, options.get());
    if (!model)
    {
        QUORVIS_LOG(pelmLog, LEVEL_WARN, "Cannot read model " << path);
        return nullptr;
    }
    if (verbose)
        QUORVIS_LOG(pelmLog, LEVEL_INFO, "Read model " << path);
    if (optimize)
        osgUtil::Optimizer().optimize(model.get());
    // The node owns the info, while the info only observes the nodes. Owning pointers back to them
    // could form a cycle that keeps the model alive for good.
    if (attachInfo)
        model->setUserData(new PELMInfo(model.get()));
    if (callback != nullptr)
        callback->modelLoaded(path, model.get());
    return model;
}

} // namespace pelm
} // namespace quorvis
