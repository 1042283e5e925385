// Enumerations and value types shared by the physics interfaces. Z is up; angles in radians, times in
// seconds, masses in kilograms. World positions cross the interfaces as doubles, everything else is float
// and world-local (relative to the world's origin).
#pragma once

namespace quorvis::dynamics
{

/// Kinds of joint made by DynamicsWorld::createJoint. Value 1 is never created.
struct DynamicsJointType
{
    enum Enum
    {
        D6 = 0,
        PRISMATIC = 2,
        REVOLUTE = 3,
        CONE_TWIST = 4
    };
};

/// Kinds of collision shape; 0 to 5 are also the kinds of Geom. Value 7 is unused.
struct DynamicsShapeType
{
    enum Enum
    {
        SPHERE = 0,
        PLANE = 1,
        CYLINDER = 2,
        BOX = 3,
        CONVEX_HULL = 4,
        TRIANGLE_MESH = 5,
        HEIGHT_FIELD_PAGE = 6,
        COMPOUND = 8
    };
};

/// A bit set of collision groups; the physics keeps the low 16 bits. A body's type is the group it belongs
/// to, its filter mask the groups it collides with. The default is group 1 colliding with all groups; the
/// terrain's height fields use group 2 and mask 0xffff.
using BODY_TYPE = int;

} // namespace quorvis::dynamics
