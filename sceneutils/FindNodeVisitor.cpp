/*
 * Compares each visited node's name with the wanted one and collects the matches in a list that
 * getFirst and getNodeList read after the traversal.
 */
#include "sceneutils/FindNodeVisitor.h"

#include <osg/Drawable>

namespace quorvis
{
namespace sceneutils
{

FindNodeVisitor::FindNodeVisitor() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}

FindNodeVisitor::FindNodeVisitor(const std::string& name)
    : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), nameToFind(name)
{
}

FindNodeVisitor::FindNodeVisitor(const FindNodeVisitor& other)
    : osg::Object(other), osg::NodeVisitor(other), nameToFind(other.nameToFind), foundNodes(other.foundNodes)
{
}

FindNodeVisitor& FindNodeVisitor::operator=(const FindNodeVisitor& other)
{
    // Copies the traversal settings one by one, along with the name and matches; the current node
    // path is left alone.
    if (this != &other)
    {
        setTraversalMode(other.getTraversalMode());
        setTraversalMask(other.getTraversalMask());
        setNodeMaskOverride(other.getNodeMaskOverride());
        nameToFind = other.nameToFind;
        foundNodes = other.foundNodes;
    }
    return *this;
}

FindNodeVisitor::~FindNodeVisitor() = default;

void FindNodeVisitor::apply(osg::Node& node)
{
    // A node reachable through two parents is visited, and listed, twice.
    if (node.getName() == nameToFind)
        foundNodes.push_back(&node);
    // Goes on below a match too, so nested nodes of the same name are found.
    traverse(node);
}

// Without this override the base class would pass drawables to the node overload, which matches
// names.
void FindNodeVisitor::apply(osg::Drawable&) {}

osg::Node* FindNodeVisitor::getFirst()
{
    return foundNodes.empty() ? nullptr : foundNodes.front();
}

std::vector<osg::Node*>& FindNodeVisitor::getNodeList()
{
    return foundNodes;
}

void FindNodeVisitor::setNameToFind(const std::string& name)
{
    nameToFind = name;
    foundNodes.clear();
}

} // namespace sceneutils
} // namespace quorvis
