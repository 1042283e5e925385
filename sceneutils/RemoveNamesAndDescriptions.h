// Strips names, descriptions, user data and programs that nothing needs from a subgraph.
#pragma once

#include <osg/NodeVisitor>

#include <set>
#include <string>

namespace quorvis
{
namespace sceneutils
{

// Leaves alone nodes that behave by name (osgSim multi-switches, DOF transforms and light points,
// sequences), dynamic nodes, nodes whose name is preserved, and drawables; everything else loses its name,
// descriptions, user-data container and the program of its state set. Every node is traversed.
class RemoveNamesAndDescriptions : public osg::NodeVisitor
{
public:
    RemoveNamesAndDescriptions();
    RemoveNamesAndDescriptions(const RemoveNamesAndDescriptions& other);
    RemoveNamesAndDescriptions& operator=(const RemoveNamesAndDescriptions& other);
    ~RemoveNamesAndDescriptions() override;

    static void process(osg::Node* node);
    void preserveNames(const std::set<std::string>& names);

    void apply(osg::Node& node) override;
    void apply(osg::Drawable& drawable) override;

private:
    std::set<std::string> preservedNames;
};

} // namespace sceneutils
} // namespace quorvis
