// Test double of a colliding pair's contacts: a list of contact points and what handlers ignored.
#pragma once

#include "dynamics/DynamicsCollisionData.h"
#include "dynamics/DynamicsContactPoint.h"

#include <set>
#include <vector>

namespace quorvis::dynamics::testing
{

class FakeContactPoint : public DynamicsContactPoint
{
public:
    FakeContactPoint(const gmtl::Vec3f& normal, float distance, const gmtl::Vec3d& position)
        : DynamicsContactPoint(normal, distance, position)
    {
    }
    FakeContactPoint(const FakeContactPoint&) = default;
    FakeContactPoint& operator=(const FakeContactPoint&) = default;
    ~FakeContactPoint() = default;
};

/// Contacts are public: a test fills them, hands the record to a handler and reads what it changed.
class FakeCollisionData : public DynamicsCollisionData
{
public:
    FakeCollisionData() = default;
    explicit FakeCollisionData(std::vector<FakeContactPoint> contacts) : contacts(std::move(contacts)) {}
    virtual ~FakeCollisionData() = default;

    int getNumContactPoints() const override { return int(contacts.size()); }
    DynamicsContactPoint& getContactPoint(int index) override { return contacts.at(std::size_t(index)); }
    const DynamicsContactPoint& getContactPoint(int index) const override
    {
        return contacts.at(std::size_t(index));
    }
    void ignore() override { ignoredAll = true; }
    void ignore(int index) override { ignored.insert(index); }

    /// Whether the solver would still see that contact.
    bool isIgnored(int index) const { return ignoredAll || ignored.count(index) > 0; }

    std::vector<FakeContactPoint> contacts;
    bool ignoredAll = false;
    std::set<int> ignored;
};

} // namespace quorvis::dynamics::testing
