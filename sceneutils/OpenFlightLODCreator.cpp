/*
 * Works in two phases: apply walks the groups and only collects LODs, and assignLODs rewires the
 * graph afterwards, so no child list changes while it is being walked. process runs both and
 * leaves the collection empty for the next call.
 */
#include "sceneutils/OpenFlightLODCreator.h"

#include <osg/Geode>

#include <iostream>
#include <sstream>

namespace quorvis
{
namespace sceneutils
{

OpenFlightLODCreator::OpenFlightLODCreator() : osg::NodeVisitor(TRAVERSE_NONE) {}

OpenFlightLODCreator::~OpenFlightLODCreator() = default;

void OpenFlightLODCreator::apply(osg::Group& group)
{
    osg::Node::DescriptionList& descriptions = group.getDescriptions();
    for (std::string& description : descriptions)
    {
        if (description.empty())
            continue;
        std::istringstream words(description);
        std::string keyword;
        words >> keyword;
        if (keyword != "LOD_Transition_Range")
            continue;
        float value = 0.0f;
        if (!(words >> value))
        {
            std::cerr << "Error reading LOS_Transition_Range value\n";
            continue;
        }
        // A group shared by several parents is visited once for each; the emptied text keeps later
        // visits from making another LOD.
        description.clear();
        osg::ref_ptr<osg::LOD> lod = new osg::LOD;
        // A value of 200 shows the group from 0 to 1000. The LOD is added behind the group's
        // existing parents, which is why assignLODs looks for the old one at index 0.
        lod->addChild(&group, 0.0f, value * 5.0f);
        createdLODs.push_back(lod);
    }
    for (unsigned int i = 0; i < group.getNumChildren(); ++i)
        group.getChild(i)->accept(*this);
}

void OpenFlightLODCreator::apply(osg::Geode&) {}

void OpenFlightLODCreator::process(osg::Node* node)
{
    if (!node)
        return;
    node->accept(*this);
    assignLODs();
}

void OpenFlightLODCreator::assignLODs()
{
    for (const osg::ref_ptr<osg::LOD>& lod : createdLODs)
    {
        osg::ref_ptr<osg::Node> group = lod->getChild(0);
        osg::Group* parent = group->getParent(0);
        if (parent == lod.get())
            continue; // the group had no parent of its own: no LOD may become its own child
        parent->removeChild(group.get());
        parent->addChild(lod.get());
    }
    createdLODs.clear();
}

} // namespace sceneutils
} // namespace quorvis
