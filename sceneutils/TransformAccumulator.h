// Keeps the world-to-local matrix of a place in the scene up to date.
#pragma once

#include <osg/Group>
#include <osg/Matrixd>
#include <osg/NodeCallback>

namespace quorvis
{
namespace sceneutils
{

// Update callback storing the world-to-local matrix of the node path it runs on (cameras ignored) before
// the traversal goes on into the node's children.
struct UpdateAccumlatedMatrix : public osg::NodeCallback
{
    void operator()(osg::Node* node, osg::NodeVisitor* visitor) override;

    osg::Matrixd matrix;
};

// A group carrying an UpdateAccumlatedMatrix and one empty child for a user's own update callback, which
// therefore runs after the matrix was refreshed. Copies share the node, child and callback. Until the node
// hangs in a scene that is updated, getMatrix returns the identity.
struct TransformAccumulator
{
    TransformAccumulator();

    // Moves the node under `group`: it leaves the group it was attached to before. When something else
    // already detached it from there, it is attached all the same (the old parent is forgotten).
    bool attachToGroup(osg::Group* group);
    // Replaces the child's update callback.
    void addUpdateCallbackToChild(osg::NodeCallback* callback);
    osg::Matrixd getMatrix();

    osg::ref_ptr<osg::Group> parent;
    osg::ref_ptr<osg::Group> node;
    osg::Node* child; // owned by `node`
    osg::ref_ptr<UpdateAccumlatedMatrix> callback;
};

} // namespace sceneutils
} // namespace quorvis
