// Collects the nodes of a subgraph whose name equals a given name.
#pragma once

#include <osg/NodeVisitor>

#include <string>
#include <vector>

namespace quorvis
{
namespace sceneutils
{

// Visits every child (switches and LODs included). Matches are exact and case-sensitive and are kept in
// traversal order as plain pointers: the visitor holds no reference to them. Drawables are not matched,
// although they are nodes: only scene-graph nodes proper are searched. Running the visitor again appends
// to the list unless setNameToFind was called in between.
class FindNodeVisitor : public osg::NodeVisitor
{
public:
    FindNodeVisitor();
    explicit FindNodeVisitor(const std::string& name);
    FindNodeVisitor(const FindNodeVisitor& other);
    FindNodeVisitor& operator=(const FindNodeVisitor& other);
    ~FindNodeVisitor() override;

    void apply(osg::Node& node) override;
    void apply(osg::Drawable& drawable) override;

    // The first match, or null when nothing was found.
    osg::Node* getFirst();
    std::vector<osg::Node*>& getNodeList();

    // Sets the name to look for and forgets earlier matches.
    void setNameToFind(const std::string& name);

private:
    std::string nameToFind;
    std::vector<osg::Node*> foundNodes;
};

} // namespace sceneutils
} // namespace quorvis
