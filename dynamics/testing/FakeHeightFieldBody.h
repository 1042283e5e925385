// Test double of a height-field body: keeps its pages as fake shapes with the arguments they came with.
#pragma once

#include "dynamics/DynamicsHeightFieldBody.h"
#include "dynamics/testing/FakeCollisionShape.h"
#include "dynamics/testing/FakeDynamicsBody.h"

#include <algorithm>

namespace quorvis::dynamics::testing
{

// One object serves as height field and as body: asBody hands out the body side to a caller that
// holds only the height-field interface. Shapes made by addPage belong to the caller, and the body
// keeps plain pointers to them.
class FakeHeightFieldBody : public DynamicsHeightFieldBody, public FakeDynamicsBody
{
public:
    struct Page
    {
        FakeCollisionShape* shape;
        void* page;
        gmtl::Vec3d origin;
        gmtl::Vec2f size;
        gmtl::Vec2i samples;
        // The caller's array, not a copy; it must stay alive for as long as a test reads heights
        // through the page.
        float* heights;
        float minHeight, maxHeight;
    };

    explicit FakeHeightFieldBody(DynamicsWorld* world) : FakeDynamicsBody(world) {}

    DynamicsCollisionShape* addPage(void* page, const gmtl::Vec3d& origin, const gmtl::Vec2f& size,
                                    const gmtl::Vec2i& samples, float* heights, float minHeight,
                                    float maxHeight) override
    {
        calls.emplace_back("addPage");
        // The shape has no geometry. Its address is what deletePage later looks for.
        auto* shape = new FakeCollisionShape(DynamicsShapeType::HEIGHT_FIELD_PAGE, nullptr);
        pages.push_back({shape, page, origin, size, samples, heights, minHeight, maxHeight});
        return shape;
    }
    void updatePage(DynamicsCollisionShape*, const gmtl::Vec2i&, const gmtl::Vec2i&, const float*) override
    {
        calls.emplace_back("updatePage");
    }
    bool copiesSamples() const override { return false; }
    void deletePage(DynamicsCollisionShape* shape) override
    {
        calls.emplace_back("deletePage");
        // Drops the entry and leaves the shape alone; a pointer that matches no page changes
        // nothing.
        pages.erase(
            std::remove_if(pages.begin(), pages.end(), [shape](const Page& p) { return p.shape == shape; }),
            pages.end());
    }
    DynamicsBody* asBody() override { return this; }

    /// The pages currently in the body, in the order they were added.
    std::vector<Page> pages;
};

} // namespace quorvis::dynamics::testing
