// One clump of loose soil: a small physics box that falls and rolls, drawn as a textured box coloured by
// its soil composition.
#pragma once

#include "dynamics/DynamicsUserData.h"
#include "platform/gmtl/Vec.h"

#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/NodeCallback>
#include <osg/Timer>
#include <osg/ref_ptr>

namespace quorvis
{
namespace dynamics
{
class DynamicsBody;
class DynamicsWorld;
} // namespace dynamics

namespace terrain
{

/// The update callback of its own node (which follows the body, scaled to the drawn size) and the user
/// data of its own body, so collision handlers can tell a clump. Made and recycled by ClumpPool. The
/// drawn radius is soil-adjusted: silt makes a clump up to 20 % smaller, sand up to a further 60 %; the
/// body keeps the size it was made with. Main thread only.
class Clump : public osg::NodeCallback, public dynamics::DynamicsUserData
{
public:
    /// A detached clump whose body is a box of the unadjusted radius. The geode may be null (a new unit
    /// box is made); the last argument is not used.
    Clump(dynamics::DynamicsWorld* world, double radius, double restitution, double friction,
          osg::ref_ptr<osg::Geode> geode, float clay, float silt, float sand, float waterVolume, float frozen,
          bool unused);

    /// The node follows the body, scaled by twice the radius.
    void operator()(osg::Node* node, osg::NodeVisitor* visitor) override;

    /// Puts the body into the world (group 16, mask 2) at rest.
    void attachToWorld();
    /// Takes the node from its parent and the body out of the world.
    void detach();
    /// The drawn radius becomes the soil-adjusted r; the body keeps its size.
    void setRadius(double r);
    void setPosition(const gmtl::Vec3d& position);
    void setVelocity(const gmtl::Vec3f& velocity);
    void setFriction(float friction);
    /// Stores the soil fractions (0 to 1) and puts them, with the fog density, into the node's uniforms.
    void setAttributeUniforms(float clay, float silt, float sand, float waterVolume, float frozen);

    /// The node's translation.
    gmtl::Vec3d getPosition() const;
    double getRadius() const { return radius; }
    /// The radius cubed.
    float getArea() const { return float(radius * radius * radius); }
    dynamics::DynamicsBody* getDynamicsBody() const { return body; }
    osg::ref_ptr<osg::MatrixTransform> getNode() const { return node; }
    osg::ref_ptr<osg::Geode> getGeode() const { return geode; }
    bool isAttached() const { return attached; }
    bool canShrink() const { return shrinkable; }
    void setCanShrink(bool value);
    bool isShrinking() const { return shrinking; }
    void setShrinking(bool value) { shrinking = value; }
    float getClayPercentage() const { return clayPercentage; }
    float getSiltPercentage() const { return siltPercentage; }
    float getSandPercentage() const { return sandPercentage; }

    void setMoverTimestamp(osg::Timer_t ticks) { moverTimestamp = ticks; }
    void setTerrainTimestamp(osg::Timer_t ticks) { terrainTimestamp = ticks; }
    double getSecondsSinceMoverTimestamp(osg::Timer_t now) const;
    double getSecondsSinceTerrainTimestamp(osg::Timer_t now) const;

    /// The soil-adjusted value of a radius for silt and sand fractions, in single precision.
    static double soilAdjustedRadius(double r, float silt, float sand);

protected:
    /// Detaches, then deletes the body.
    ~Clump() override;

private:
    void createOsgClump();

    double radius;
    bool shrinkable = true;
    osg::ref_ptr<osg::MatrixTransform> node;
    dynamics::DynamicsBody* body = nullptr;
    dynamics::DynamicsWorld* world;
    bool shrinking = false;
    osg::ref_ptr<osg::Geode> geode;
    osg::Timer_t moverTimestamp = 0;
    osg::Timer_t terrainTimestamp = 0;
    bool attached = false;
    float clayPercentage;
    float siltPercentage;
    float sandPercentage;
    float waterVolumePercentage;
    float frozenPercentage;
};

} // namespace terrain
} // namespace quorvis
