// The agent's placement as math types, read from and written to its OSG transform.
#include "agent/AgentNode.h"

#include "platform/gmtl/Generate.h"
#include "platform/gmtl/OsgConvert.h"
#include "platform/gmtl/QuatOps.h"

#include <osg/MatrixTransform>
#include <osg/PositionAttitudeTransform>

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace agent
{

namespace
{

// Both arrays run column by column, so column 1, row 2 goes from mData[6] to part[5]. The
// translation in the fourth column is left out.
void copyRotationPart(const gmtl::Matrix44d& m, double (&part)[9])
{
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            part[col * 3 + row] = m.mData[col * 4 + row];
}

} // namespace

// Without a transform, or with one of another kind, both casts give null and the answer is the
// identity.
gmtl::Matrix44d AgentNode::getMatrix()
{
    if (auto* matrixTransform = dynamic_cast<osg::MatrixTransform*>(osgTransform.get()))
        return gmtl::fromOsg(matrixTransform->getMatrix());
    if (auto* pat = dynamic_cast<osg::PositionAttitudeTransform*>(osgTransform.get()))
    {
        osg::Matrixd matrix;
        pat->computeLocalToWorldMatrix(matrix, nullptr);
        return gmtl::fromOsg(matrix);
    }
    return gmtl::Matrix44d();
}

void AgentNode::setMatrix(const gmtl::Matrix44d& matrix)
{
    if (auto* matrixTransform = dynamic_cast<osg::MatrixTransform*>(osgTransform.get()))
    {
        matrixTransform->setMatrix(gmtl::toOsg(matrix));
    }
    else if (auto* pat = dynamic_cast<osg::PositionAttitudeTransform*>(osgTransform.get()))
    {
        // This kind of transform stores no matrix, so only the translation and rotation are passed
        // on; any scale in the matrix is dropped.
        pat->setPosition(gmtl::toOsg(gmtl::makeTrans<gmtl::Vec3d>(matrix)));
        pat->setAttitude(gmtl::toOsg(gmtl::makeRot<gmtl::Quat<double>>(matrix)));
        pat->dirtyBound();
    }
}

void AgentNode::setMatrix(const gmtl::Matrix44f& matrix)
{
    setMatrix(gmtl::Matrix44d(matrix));
}

gmtl::Vec3d AgentNode::getPosition()
{
    return gmtl::makeTrans<gmtl::Vec3d>(getMatrix());
}

void AgentNode::setPosition(const gmtl::Vec3d& position)
{
    gmtl::Matrix44d matrix = getMatrix();
    gmtl::setTrans(matrix, position);
    setMatrix(matrix);
}

// A rotation matrix cannot tell q from -q, and converting it back rounds. The quaternion last set
// is therefore returned while the matrix still holds exactly the rotation part stored with it. A
// rotation written by another route makes the comparison fail, and the quaternion is computed from
// the matrix.
gmtl::Quat<double> AgentNode::getRotation()
{
    const gmtl::Matrix44d matrix = getMatrix();
    if (rotationMemo.set)
    {
        double part[9];
        copyRotationPart(matrix, part);
        if (std::equal(part, part + 9, rotationMemo.part))
            return rotationMemo.rotation;
    }
    return gmtl::makeRot<gmtl::Quat<double>>(matrix);
}

void AgentNode::setRotation(const gmtl::Quat<double>& rotation)
{
    gmtl::Matrix44d matrix = getMatrix();
    gmtl::setRot(matrix, rotation);
    setMatrix(matrix);
    // This has to follow setMatrix, because it reads the transform back to see what was stored.
    rememberRotation(rotation, matrix);
}

void AgentNode::rememberRotation(const gmtl::Quat<double>& rotation, const gmtl::Matrix44d& matrix)
{
    // Only a write the transform took as given is remembered.
    double written[9];
    copyRotationPart(matrix, written);
    copyRotationPart(getMatrix(), rotationMemo.part);
    const double lengthSquared = gmtl::lengthSquared(rotation);
    // A zero quaternion is not remembered, so the normalisation below never divides by zero. For
    // (0, 0, 0, 2) the squared length is 4 and (0, 0, 0, 1) is kept.
    rotationMemo.set = lengthSquared > 0.0 && std::equal(written, written + 9, rotationMemo.part);
    rotationMemo.rotation = rotation;
    // A quaternion that is unit to rounding is kept as given; normalising it again would move its last bits.
    if (rotationMemo.set && std::abs(lengthSquared - 1.0) > 1e-12)
        gmtl::normalize(rotationMemo.rotation);
}

gmtl::Matrix44d AgentNode::getWorldMatrix()
{
    if (dynamic_cast<osg::MatrixTransform*>(osgTransform.get()))
    {
        // There is one matrix for each path from a scene root down to the transform. With several
        // parents only the first path counts, and a transform without any path gives the identity.
        const osg::MatrixList world = osgTransform->getWorldMatrices();
        return world.empty() ? gmtl::Matrix44d() : gmtl::fromOsg(world.front());
    }
    if (dynamic_cast<osg::PositionAttitudeTransform*>(osgTransform.get()))
        return getMatrix();
    return gmtl::Matrix44d();
}

gmtl::Vec3d AgentNode::getWorldPosition()
{
    return gmtl::makeTrans<gmtl::Vec3d>(getWorldMatrix());
}

gmtl::Quat<double> AgentNode::getWorldRotation()
{
    return gmtl::makeRot<gmtl::Quat<double>>(getWorldMatrix());
}

} // namespace agent
} // namespace quorvis
