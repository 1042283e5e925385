/*
 * Presents a terrain of many pages to Bullet as one immovable rigid body with a compound shape.
 * addPage validates its arguments, wraps the caller's samples in a height-field shape, places it
 * as a child of the compound and makes the body the page's owner. From then on a page reports
 * range changes through pageChanged and its own destruction through deletePage, until detach
 * breaks that link. Adding, changing and removing a page all end in refreshBounds, which keeps the
 * boxes and the cached contacts matching the surface.
 */
#include "dynamics_bullet/BulletDynamicsHeightFieldBody.h"

#include "dynamics_bullet/BulletDynamicsCollisionShape.h"
#include "dynamics_bullet/BulletDynamicsHeightFieldCollisionShape.h"
#include "dynamics_bullet/BulletDynamicsTriangleMeshShape.h"
#include "dynamics_bullet/BulletDynamicsWorld.h"
#include "dynamics_bullet/BulletHeightFieldShape.h"
#include "logging/Logger.h"
#include "platform/gmtl/Generate.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

QUORVIS_LOG_CATEGORY(dynamicsLog, "dynamics");

namespace quorvis::dynamics_bullet
{

namespace
{
// Room left above and below the range a page is made with.
constexpr double kRangePadding = 3.0;

btRigidBody* makeTerrainBody(BulletDynamicsWorld* world, btCompoundShape* compound)
{
    btRigidBody* body = world->createRigidBody(0.0f, btTransform::getIdentity(), compound);
    // The material callback flag makes Bullet call its contact-added callback for this body's
    // contacts, where friction can be set per contact.
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                            btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Bullet multiplies the frictions of two touching bodies by default, so zero here cancels the
    // other body's.
    body->setFriction(0.0f);
    return body;
}

void detach(dynamics::DynamicsCollisionShape* page)
{
    // Another kind of shape, or null, is left alone. Also reached from a height-field page's
    // destructor, where the cast still works because the derived part has not yet been destroyed.
    if (auto* field = dynamic_cast<BulletDynamicsHeightFieldCollisionShape*>(page))
        field->setOwner(nullptr);
    else if (auto* mesh = dynamic_cast<BulletDynamicsTriangleMeshShape*>(page))
        mesh->setOwner(nullptr);
}
} // namespace

BulletDynamicsHeightFieldBody::BulletDynamicsHeightFieldBody(BulletDynamicsWorld* world)
    : BulletDynamicsBody(nullptr, world)
{
    // Built before the rigid body, which needs a shape at creation, and handed to the base only
    // after the raw pointer has been taken from it.
    auto compound = std::make_unique<BulletDynamicsCollisionShape>(new btCompoundShape(true),
                                                                   dynamics::DynamicsShapeType::COMPOUND);
    btRigidBody* body =
        makeTerrainBody(world, static_cast<btCompoundShape*>(compound->getBulletCollisionShape()));
    adoptRigidBody(body);
    adoptCompound(std::move(compound));
}

BulletDynamicsHeightFieldBody::~BulletDynamicsHeightFieldBody()
{
    // Pages outlive the body; they must no longer report to it.
    btCompoundShape* compound = getCompound();
    for (int i = compound->getNumChildShapes() - 1; i >= 0; --i)
        if (auto* page =
                static_cast<BulletDynamicsCollisionShape*>(compound->getChildShape(i)->getUserPointer()))
            detach(page);
}

btCompoundShape* BulletDynamicsHeightFieldBody::getCompound() const
{
    return static_cast<btCompoundShape*>(getCollisionShape()->getBulletCollisionShape());
}

bool BulletDynamicsHeightFieldBody::checkPage(const gmtl::Vec2f& size, const gmtl::Vec2i& samples,
                                              const float* heights)
{
    // Written as !(size > 0) so that NaN fails too. Two samples a side are the least that span an
    // interval; with one, the cell size in addPage would divide by zero.
    if (samples[0] < 2 || samples[1] < 2 || !heights || !(size[0] > 0.0f) || !(size[1] > 0.0f) ||
        !std::isfinite(size[0]) || !std::isfinite(size[1]))
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR,
                    "addPage: unusable page of " << samples[0] << " x " << samples[1] << " samples over "
                                                 << size[0] << " x " << size[1] << " m"
                                                 << (heights ? "" : " without heights"));
        return false;
    }
    return true;
}

dynamics::DynamicsCollisionShape* BulletDynamicsHeightFieldBody::addPage(void*, const gmtl::Vec3d& origin,
                                                                         const gmtl::Vec2f& size,
                                                                         const gmtl::Vec2i& samples,
                                                                         float* heights, float minHeight,
                                                                         float maxHeight)
{
    if (!checkPage(size, samples, heights))
        return nullptr;
    // Equal heights pass: a flat page still gets a range 6 units thick from the padding.
    if (!std::isfinite(minHeight) || !std::isfinite(maxHeight) || minHeight > maxHeight)
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR,
                    "addPage: unusable height range " << minHeight << " to " << maxHeight);
        return nullptr;
    }
    // Subtracted in double before narrowing to float, so pages far from the world's zero keep
    // their precision.
    const gmtl::Vec3d local = origin - worldOrigin();
    // A range of 10 to 50 becomes 7 to 53.
    const float lo = float(double(minHeight) - kRangePadding);
    const float hi = float(double(maxHeight) + kRangePadding);
    QUORVIS_LOG(dynamicsLog, LEVEL_INFO, "New HeightField. height range " << lo << " " << hi);
    auto* field = new BulletHeightFieldShape(samples[0], samples[1], heights, lo, hi);
    field->setMargin(0.0f);
    // Samples sit on cell corners: 65 samples over 128 m make 64 cells of 2 m. Heights are not
    // scaled.
    field->setLocalScaling(btVector3(size[0] / float(samples[0] - 1), size[1] / float(samples[1] - 1), 1.0f));
    auto* page = new BulletDynamicsHeightFieldCollisionShape(field, local[2] - field->getMargin());

    // Bullet centres a height field on the middle of its extent and of its height range.
    gmtl::Matrix44f at;
    gmtl::setTrans(at, gmtl::Vec3f(float(local[0] + size[0] * 0.5), float(local[1] + size[1] * 0.5),
                                   float(page->getBaseHeight() + field->getCentreHeight())));
    addShape(at, page);
    page->setOwner(this);
    refreshBounds();
    return page;
}

// Nothing to do because the pages read the caller's array directly; copiesSamples answers false
// for the same reason.
void BulletDynamicsHeightFieldBody::updatePage(dynamics::DynamicsCollisionShape*, const gmtl::Vec2i&,
                                               const gmtl::Vec2i&, const float*)
{
}

bool BulletDynamicsHeightFieldBody::copiesSamples() const
{
    return false;
}

void BulletDynamicsHeightFieldBody::deletePage(dynamics::DynamicsCollisionShape* page)
{
    auto* shape = dynamic_cast<BulletDynamicsCollisionShape*>(page);
    if (!shape)
        return;
    // Detaching first ends the page's callbacks, so its destructor will not come back here after
    // the removal.
    detach(page);
    getCompound()->removeChildShape(shape->getBulletCollisionShape());
    forgetShape(page);
    refreshBounds();
}

dynamics::DynamicsBody* BulletDynamicsHeightFieldBody::asBody()
{
    return this;
}

void BulletDynamicsHeightFieldBody::pageChanged(BulletDynamicsCollisionShape* page,
                                                std::optional<double> centreHeight)
{
    btCompoundShape* compound = getCompound();
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        if (compound->getChildShape(i) == page->getBulletCollisionShape())
        {
            // Only Z moves; without a centre height the old transform is applied again just to
            // renew the box.
            btTransform at = compound->getChildTransform(i);
            if (centreHeight)
                at.getOrigin().setZ(btScalar(*centreHeight));
            // Also renews the child's box in the compound's tree, which otherwise keeps the old one.
            compound->updateChildTransform(i, at, true);
        }
    refreshBounds();
}

void BulletDynamicsHeightFieldBody::refreshBounds()
{
    getCompound()->recalculateLocalAabb();
    BulletDynamicsWorld* owner = getWorld();
    // Outside a world the body has no broadphase proxy to update; the compound's box above is
    // renewed all the same.
    if (!owner || !owner->isInWorld(this))
        return;
    btDynamicsWorld* bulletWorld = owner->getWorld();
    bulletWorld->updateSingleAabb(getRigidBody());
    // Cached contacts remember where the old surface was; drop them so the next step finds the new one.
    bulletWorld->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
        getRigidBody()->getBroadphaseHandle(), bulletWorld->getDispatcher());
}

} // namespace quorvis::dynamics_bullet
