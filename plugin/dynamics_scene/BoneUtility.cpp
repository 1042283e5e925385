/*
 * Indexes a model's bones by name on construction and turns the head bone of the current model a
 * little each frame. setCurrent() swaps in the newest index and stepHeadRotation() works through
 * it. The angle is shared by successive models, so a new head starts from the angle the last one
 * reached.
 */
#include "plugin/dynamics_scene/BoneUtility.h"

#include <osgAnimation/Bone>
#include <osgAnimation/StackedQuaternionElement>
#include <osgAnimation/UpdateBone>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

namespace
{
osg::ref_ptr<BoneUtility> currentBones;
float headAngle = 0.0f;
} // namespace

BoneUtility::BoneUtility(osg::Node* model) : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN)
{
    model->accept(*this);
}

void BoneUtility::apply(osg::Transform& transform)
{
    if (auto* bone = dynamic_cast<osgAnimation::Bone*>(&transform))
        bones[bone->getName()] = bone;
    // Bones nest, so without this descent the bones below the topmost one would be missed.
    traverse(transform);
}

void BoneUtility::setBoneRotation(const std::string& boneName, const osg::Quat& rotation)
{
    const auto found = bones.find(boneName);
    if (found == bones.end())
        return;
    auto* callback = dynamic_cast<osgAnimation::UpdateBone*>(found->second->getUpdateCallback());
    if (callback == nullptr)
        return;
    osgAnimation::StackedTransform& stack = callback->getStackedTransforms();
    // Takes off the previous call's element first; otherwise the stack would grow by one rotation
    // per frame and the turns would add up.
    if (!first && !stack.empty())
        stack.pop_back();
    stack.push_back(new osgAnimation::StackedQuaternionElement("rotate", rotation));
}

void BoneUtility::setCurrent(osg::ref_ptr<BoneUtility> bones)
{
    currentBones = std::move(bones);
}

BoneUtility* BoneUtility::getCurrent()
{
    return currentBones.get();
}

void BoneUtility::stepHeadRotation()
{
    if (!currentBones)
        return;
    headAngle += 1.0f;
    // The angle is a running total in degrees: 90 steps give 90 * 3.1415 / 180 = 1.57075 radians.
    const osg::Quat rotation(headAngle * 3.1415f / 180.0f, osg::Vec3(0.0f, 0.0f, 1.0f));
    currentBones->setBoneRotation("soldier_Head", rotation);
    currentBones->first = false;
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
