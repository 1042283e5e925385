// Cuts the nodes and draw batches of a loaded model or terrain scene without changing what is drawn.
#pragma once

#include "sceneutils/RemoveNamesAndDescriptions.h"

#include <set>
#include <string>

namespace osg
{
class Node;
}

namespace quorvis
{
namespace sceneutils
{

// Runs, in order: useless-LOD flattening (range 0..20000), name stripping (preserved names kept), copying of
// shared subgraphs, the optimiser's static-transform flattening and redundant-node removal, dissolving of
// small plain groups (only with a radius above 0) and the optimiser's geode and geometry merging.
class OptimizeBatches
{
public:
    OptimizeBatches();

    // Stored for callers; the pipeline itself does not use it.
    void setMaxTransformMagnitudeToFlatten(double magnitude);
    double getMaxTransformMagnitudeToFlatten() const;

    // Plain groups whose bound radius is below `radius` are dissolved into their parents; 0 or less: none.
    void setUnspatializeRadius(double radius);
    double getUnspatializeRadius() const;

    // Node names that name stripping keeps.
    void preserveNames(const std::set<std::string>& names);

    // Changes the graph under `node` in place; the node itself is never replaced.
    void process(osg::Node* node);

private:
    double maxTransformMagnitude = 0.0;
    double unspatializeRadius = 0.0;
    RemoveNamesAndDescriptions removeNames;
};

} // namespace sceneutils
} // namespace quorvis
