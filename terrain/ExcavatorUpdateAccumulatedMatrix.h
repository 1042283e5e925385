// Records the world matrix of the node it updates, for the dig callback's bucket.
#pragma once

#include <osg/Matrixd>
#include <osg/NodeCallback>

namespace quorvis
{
namespace terrain
{

class ExcavatorUpdateAccumulatedMatrix : public osg::NodeCallback
{
public:
    /// The local-to-world matrix of the visitor's path (cameras ignored), then the subgraph; valid from
    /// then on.
    void operator()(osg::Node* node, osg::NodeVisitor* visitor) override;

    const osg::Matrixd& getMatrix() const { return matrix; }
    bool isValid() const { return valid; }

private:
    osg::Matrixd matrix;
    bool valid = false;
};

} // namespace terrain
} // namespace quorvis
