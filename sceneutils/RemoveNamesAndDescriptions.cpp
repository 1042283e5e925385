/*
 * Walks a subgraph and clears in place what names or annotates its nodes. apply decides per node
 * from its type, its data variance and the preserved names; the verdict covers that node alone,
 * and traversal goes on to its children either way.
 */
#include "sceneutils/RemoveNamesAndDescriptions.h"

#include <osg/Sequence>
#include <osgSim/DOFTransform>
#include <osgSim/LightPointNode>
#include <osgSim/MultiSwitch>

namespace quorvis
{
namespace sceneutils
{

namespace
{

bool behavesByName(osg::Node& node)
{
    return dynamic_cast<osgSim::MultiSwitch*>(&node) || dynamic_cast<osgSim::DOFTransform*>(&node) ||
           dynamic_cast<osgSim::LightPointNode*>(&node) || dynamic_cast<osg::Sequence*>(&node);
}

} // namespace

RemoveNamesAndDescriptions::RemoveNamesAndDescriptions() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}

// osg::Object is a virtual base of osg::NodeVisitor, so this class has to initialise it itself;
// without the explicit call it would be default-constructed.
RemoveNamesAndDescriptions::RemoveNamesAndDescriptions(const RemoveNamesAndDescriptions& other)
    : osg::Object(other), osg::NodeVisitor(other), preservedNames(other.preservedNames)
{
}

RemoveNamesAndDescriptions& RemoveNamesAndDescriptions::operator=(const RemoveNamesAndDescriptions& other)
{
    preservedNames = other.preservedNames;
    return *this;
}

RemoveNamesAndDescriptions::~RemoveNamesAndDescriptions() = default;

void RemoveNamesAndDescriptions::process(osg::Node* node)
{
    if (!node)
        return;
    // This visitor starts with no preserved names. To keep names, call preserveNames on a visitor
    // of your own and pass that to accept.
    RemoveNamesAndDescriptions visitor;
    node->accept(visitor);
}

void RemoveNamesAndDescriptions::preserveNames(const std::set<std::string>& names)
{
    preservedNames = names;
}

void RemoveNamesAndDescriptions::apply(osg::Node& node)
{
    const bool keep = behavesByName(node) || node.getDataVariance() == osg::Object::DYNAMIC ||
                      preservedNames.count(node.getName()) > 0;
    if (!keep)
    {
        node.setName("");
        node.setDescriptions(osg::Node::DescriptionList());
        node.setUserDataContainer(nullptr);
        if (osg::StateSet* stateSet = node.getStateSet())
            stateSet->removeAttribute(osg::StateAttribute::PROGRAM);
    }
    traverse(node);
}

// The inherited version forwards drawables to apply(osg::Node&), which would strip them; the empty
// body prevents that.
void RemoveNamesAndDescriptions::apply(osg::Drawable&) {}

} // namespace sceneutils
} // namespace quorvis
