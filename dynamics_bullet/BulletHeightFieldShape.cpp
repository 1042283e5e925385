/*
 * Reads the height samples unscaled with Z up, and lets their range be replaced later without
 * rebuilding the shape.
 */
#include "dynamics_bullet/BulletHeightFieldShape.h"

namespace quorvis::dynamics_bullet
{

BulletHeightFieldShape::BulletHeightFieldShape(int width, int length, const float* heights, float minHeight,
                                               float maxHeight)
    : btHeightfieldTerrainShape(width, length, heights, 1.0f, minHeight, maxHeight, 2, PHY_FLOAT, true)
{
    setUseDiamondSubdivision(false);
}

void BulletHeightFieldShape::setRange(float minHeight, float maxHeight)
{
    m_minHeight = minHeight;
    m_maxHeight = maxHeight;
    m_localAabbMin.setZ(minHeight);
    m_localAabbMax.setZ(maxHeight);
    // Going from 0..10 to 0..20 raises the centre from 5 to 10, so samples sink by 5 until the
    // shape moves.
    m_localOrigin = btScalar(0.5) * (m_localAabbMin + m_localAabbMax);
}

} // namespace quorvis::dynamics_bullet
