// A rigid body of the Bullet world; several shapes share one Bullet compound.
#pragma once

#include "dynamics/DynamicsBody.h"

#include <memory>
#include <string>
#include <vector>

class btCollisionShape;
class btRigidBody;
class btDynamicsWorld;

namespace quorvis::dynamics_bullet
{

class BulletDynamicsCollisionShape;
class BulletDynamicsWorld;

/// Owns its Bullet rigid body (and its motion state), whose user pointer is this body as a DynamicsBody,
/// and the collision shapes given to addOwnedShape; shapes given to addShape stay their caller's.
/// Deleting a body that is still in the world takes it out first.
class BulletDynamicsBody : public dynamics::DynamicsBody
{
public:
    BulletDynamicsBody(btRigidBody* body, BulletDynamicsWorld* world);
    ~BulletDynamicsBody() override;

    BulletDynamicsBody(const BulletDynamicsBody&) = delete;
    BulletDynamicsBody& operator=(const BulletDynamicsBody&) = delete;

    void setTargetName(const std::string& name) override;
    const std::string& getTargetName() const override;
    dynamics::DynamicsWorld* getDynamicsWorld() override;
    void setUserData(dynamics::DynamicsUserData* userData) override;
    dynamics::DynamicsUserData* getUserData() override;
    void getTransform(gmtl::Matrix44d& out) override;
    void setTransform(gmtl::Matrix44d& transform) override;
    void scale(float factor) override;
    void setVelocity(const gmtl::Vec3f& velocity) override;
    gmtl::Vec3f getVelocity() override;
    void setAngularVelocity(const gmtl::Vec3f& velocity) override;
    gmtl::Vec3f getAngularVelocity() override;
    void setPosition(const gmtl::Point3d& position) override;
    void setRotation(const gmtl::Quatd& rotation) override;
    void setRotation(const gmtl::Quatf& rotation) override;
    void setFriction(float friction) override;
    float getFriction() const override;
    void setRestitution(float restitution) override;
    float getRestitution() const override;
    void setDamping(float linear, float angular) override;
    float getLinearDamping() const override;
    float getAngularDamping() const override;
    void setAdditionalDamping(float, float, float, float) override;
    void clearForces() override;
    void applyImpulse(const gmtl::Vec3f& impulse, const gmtl::Vec3f& relativePosition) override;
    void applyCentralImpulse(const gmtl::Vec3f& impulse) override;
    void applyForce(const gmtl::Vec3f& force, const gmtl::Vec3f& relativePosition) override;
    void applyCentralForce(const gmtl::Vec3f& force) override;
    gmtl::Vec3f getGravity() override;
    void setGravity(const gmtl::Vec3f& gravity) override;
    void setUseAdditionalDamping(bool) override;
    void setEnableDeactivation(bool enable) override;
    bool isActive() override;
    void activate() override;
    /// Without a shape the inertia stays zero until the first addShape; a negative or non-finite mass is
    /// refused with an error.
    void setMass(float mass) override;
    float getMass() const override;
    float getInvMass() const override;
    /// Group and mask live in the broadphase entry while the body is in a world, and in the body
    /// otherwise (used by nothing until it is added with explicit values).
    dynamics::BODY_TYPE getBodyType() const override;
    void setBodyType(dynamics::BODY_TYPE type) override;
    dynamics::BODY_TYPE getCollisionFilterMask() override;
    void setCollisionFilterMask(dynamics::BODY_TYPE mask) override;
    void addCollidableBodyType(dynamics::BODY_TYPE type) override;
    void removeCollidableBodyType(dynamics::BODY_TYPE type) override;
    void updateAabb() override;
    /// A null shape, or one not of this back end, is refused with an error.
    void addShape(const gmtl::Matrix44f& localTransform, dynamics::DynamicsCollisionShape* shape) override;
    void removeShape(dynamics::DynamicsCollisionShape* shape) override;
    int getShapeCount() override;
    void getShapes(std::vector<gmtl::Matrix44f>& transforms,
                   std::vector<dynamics::DynamicsCollisionShape*>& shapes) override;
    void addOwnedShape(const gmtl::Matrix44f& localTransform,
                       dynamics::DynamicsCollisionShape* shape) override;

    /// The rigid body's world transform with the origin added: the current one, or the interpolated one
    /// (the current one for static and kinematic bodies, which Bullet never interpolates).
    static void getMatrix(btRigidBody* body, const gmtl::Vec3d& origin, gmtl::Matrix44f& out);
    static void getMatrix(btRigidBody* body, const gmtl::Vec3d& origin, gmtl::Matrix44d& out);

    btRigidBody* getRigidBody() const { return rigidBody.get(); }
    btRigidBody* getBody() const { return rigidBody.get(); }
    btCollisionShape* getBulletCollisionShape() const;
    btDynamicsWorld* getBulletWorld() const;
    BulletDynamicsCollisionShape* getCollisionShape() const { return topShape; }
    BulletDynamicsWorld* getWorld() const { return world; }

    /// A Bullet shape the body was made with outside any DynamicsCollisionShape (boxes, clumps); owned.
    void adoptBulletShape(btCollisionShape* shape);

    /// Called by the world when it goes before its bodies.
    void detachWorld() { world = nullptr; }

protected:
    /// Takes one shape out of the shape lists (a deleted height-field page).
    void forgetShape(dynamics::DynamicsCollisionShape* shape);
    /// Takes the rigid body of a body constructed without one.
    void adoptRigidBody(btRigidBody* body);
    /// Makes a compound shape of this body's own its top shape and the rigid body's shape (height fields).
    void adoptCompound(std::unique_ptr<BulletDynamicsCollisionShape> compound);
    gmtl::Vec3d worldOrigin() const;

private:
    /// Mass and the inertia of the current shape (none without a shape or for mass 0).
    void applyMass(float mass);
    /// A new empty compound as the top shape and the rigid body's shape.
    void makeCompound();
    /// Appends a child to the top (compound) shape and to the shape list.
    void addToCompound(const gmtl::Matrix44f& localTransform, BulletDynamicsCollisionShape* shape);

    std::unique_ptr<btRigidBody> rigidBody;
    // Go after the compound that lists them and before the rigid body that uses them.
    std::vector<std::unique_ptr<dynamics::DynamicsCollisionShape>> ownedShapes;
    BulletDynamicsWorld* world;
    BulletDynamicsCollisionShape* topShape = nullptr;
    // The compound this body made for several shapes (nobody else holds it).
    std::unique_ptr<BulletDynamicsCollisionShape> ownedCompound;
    std::unique_ptr<btCollisionShape> ownedBulletShape;
    std::vector<gmtl::Matrix44f> shapeTransforms;
    std::vector<dynamics::DynamicsCollisionShape*> shapes;
    std::string targetName;
    dynamics::DynamicsUserData* userData = nullptr;
    int group = 1;
    int mask = -1;
};

} // namespace quorvis::dynamics_bullet
