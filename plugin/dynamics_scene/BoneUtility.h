// The bones of a dropped animated model, and the head turn applied to the most recent one each frame.
#pragma once

#include <osg/NodeVisitor>
#include <osg/Quat>
#include <osg/ref_ptr>

#include <map>
#include <string>

namespace osgAnimation
{
class Bone;
}

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

class BoneUtility : public osg::NodeVisitor
{
public:
    // Collects the bones under the model by name (a later bone of a name replaces an earlier one).
    explicit BoneUtility(osg::Node* model);

    void apply(osg::Transform& transform) override;

    // Stacks a "rotate" element holding the rotation on the bone's update callback, replacing the one an
    // earlier call added. A missing bone or callback changes nothing.
    void setBoneRotation(const std::string& boneName, const osg::Quat& rotation);

    // The most recent animated model's bones (process-wide; null until one is dropped).
    static void setCurrent(osg::ref_ptr<BoneUtility> bones);
    static BoneUtility* getCurrent();
    // Once per frame: turns the current model's "soldier_Head" one degree further about Z.
    static void stepHeadRotation();

private:
    std::map<std::string, osg::ref_ptr<osgAnimation::Bone>> bones;
    bool first = true;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
