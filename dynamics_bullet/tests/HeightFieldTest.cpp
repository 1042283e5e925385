// Terrain height fields: resting on them, editing them in place, range changes, pages coming and going.
#include "dynamics/DynamicsHeightFieldBody.h"
#include "dynamics_bullet/BulletDynamicsTriMeshHeightFieldBody.h"
#include "dynamics_bullet/BulletDynamicsTriangleMeshShape.h"
#include "dynamics_bullet/tests/LogCapture.h"
#include "dynamics_bullet/tests/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>

namespace quorvis::dynamics_bullet::testing
{
namespace
{

// Resting contacts sink a little into the surface; Bullet keeps them within a few millimetres at 300 Hz.
constexpr double kRestTolerance = 0.02;

// Fixture for the page tests: it builds a scene with one height field body in its world and keeps
// a record of the pages made through addPage, so that teardown can take them off again.
struct Terrain : ::testing::Test
{
    explicit Terrain(const gmtl::Vec3d& origin = gmtl::Vec3d(100, 200, 0)) : scene(origin)
    {
        field.reset(scene.world->createHeightField());
        // The body enters the world before it has a page, so the tests built on this fixture
        // attach pages to a body that is already registered.
        scene.world->addBody(field->asBody(), 2, 0xffff);
    }
    // The body leaves the world before its pages go. A page that a test deleted itself is still
    // listed, so deletePage receives it a second time; its object is still alive then, because
    // ownedPages is released only after this destructor's body has run.
    ~Terrain() override
    {
        scene.world->removeBody(field->asBody());
        for (auto* page : pages)
            field->deletePage(page);
    }

    /// A page of n x n samples, all at height h, over size x size metres from world corner (x, y, 0).
    dynamics::DynamicsCollisionShape* flatPage(int n, float size, float h, double x, double y)
    {
        heights.emplace_back(std::vector<float>(std::size_t(n * n), h));
        return addPage(n, size, heights.back(), x, y, h, h);
    }
    // Only the address of the samples goes to the field, which reads them in place, so the vector
    // must neither move nor be resized while its page is being simulated.
    dynamics::DynamicsCollisionShape* addPage(int n, float size, std::vector<float>& samples, double x,
                                              double y, float lo, float hi)
    {
        dynamics::DynamicsCollisionShape* page =
            field->addPage(nullptr, gmtl::Vec3d(x, y, 0), gmtl::Vec2f(size, size), gmtl::Vec2i(n, n),
                           samples.data(), lo, hi);
        // deletePage only detaches a page; the object itself belongs to the caller, hence the
        // unique_ptr here beside the plain pointer in pages.
        ownedPages.emplace_back(page);
        pages.push_back(page);
        return page;
    }

    // Destruction runs from the bottom up: page objects go first, then the samples they point to,
    // then the field, and the scene with its world last.
    Scene scene;
    std::unique_ptr<dynamics::DynamicsHeightFieldBody> field;
    // A list rather than a vector, because adding a page must not move the earlier sample vectors;
    // tests also hold references into it.
    std::list<std::vector<float>> heights;
    std::vector<dynamics::DynamicsCollisionShape*> pages;
    std::vector<std::unique_ptr<dynamics::DynamicsCollisionShape>> ownedPages;
};

TEST_F(Terrain, BoxComesToRestAtTheFieldsHeightAndStays)
{
    // 17 samples over 4 m are 0.25 m apart, so the box's centre at 1.3 m and 2.1 m from the corner
    // lies between samples.
    flatPage(17, 4.0f, 1.25f, 100, 200);
    dynamics::DynamicsBody* box =
        scene.addBox(gmtl::Vec3f(0.25f, 0.25f, 0.25f), 1.0f, gmtl::Vec3d(101.3, 202.1, 3));
    scene.run(2.0);
    // Ten checks one second apart catch a box that settles correctly but then slowly sinks or
    // drifts. The expected centre is the surface at 1.25 plus the half height 0.25.
    for (int second = 0; second < 10; ++second)
    {
        const gmtl::Vec3d at = Scene::position(box);
        EXPECT_NEAR(at[2], 1.5, kRestTolerance) << "after " << 2 + second << " s";
        EXPECT_NEAR(at[0], 101.3, kRestTolerance);
        EXPECT_NEAR(at[1], 202.1, kRestTolerance);
        scene.run(1.0);
    }
}

TEST_F(Terrain, SamplesLieAtTheirWorldPositions)
{
    // 3 x 3 samples over 2 x 2 m: column c and row r at (100 + c, 200 + r).
    std::vector<float> samples = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    LogCapture log;
    addPage(3, 2.0f, samples, 100, 200, 0.0f, 0.8f);
    // The logged range is the given 0 to 0.8 widened by 3 at both ends.
    EXPECT_TRUE(log.contains(logging::LEVEL_INFO, "New HeightField. height range -3 3.8"))
        << log.all().back().message;
    struct Probe
    {
        int column, row;
    };
    // Rays on the page's outer edge may slip past it, so those probes sit a millimetre inside.
    const double inset = 1e-3;
    // Probes (2, 1) and (1, 2) tell rows from columns: they read samples 1 * 3 + 2 = 5 (0.5) and 2
    // * 3 + 1 = 7 (0.7), which a transposed page would swap.
    for (const Probe& p : {Probe{2, 1}, Probe{0, 0}, Probe{1, 2}, Probe{2, 2}, Probe{1, 1}})
    {
        gmtl::Vec3f hit;
        // Column 2 becomes 1.999 and column 0 becomes 0.001, while column 1 is untouched. The
        // slopes are 0.1 and 0.3 per metre, so a millimetre inwards shifts the height by at most
        // 0.0004, within the 0.001 allowed.
        const double x = 100 + std::clamp(double(p.column), inset, 2 - inset);
        const double y = 200 + std::clamp(double(p.row), inset, 2 - inset);
        const gmtl::Vec3f local = scene.world->toLocal(gmtl::Vec3d(x, y, 0));
        ASSERT_TRUE(scene.world->rayTest(local + gmtl::Vec3f(0, 0, 10), local - gmtl::Vec3f(0, 0, 10), hit));
        EXPECT_NEAR(hit[2], samples[std::size_t(p.row * 3 + p.column)], 1e-3f) << p.column << ", " << p.row;
    }
}

TEST_F(Terrain, HeightsAreReadInPlace)
{
    std::vector<float>& samples = heights.emplace_back(std::vector<float>(17 * 17, 1.0f));
    // The range 0 to 2 covers both the first height 1.0 and the later 1.15, so this test needs no
    // setRange.
    dynamics::DynamicsCollisionShape* page = addPage(17, 4.0f, samples, 100, 200, 0.0f, 2.0f);
    dynamics::DynamicsBody* box =
        scene.addBox(gmtl::Vec3f(0.25f, 0.25f, 0.25f), 1.0f, gmtl::Vec3d(102, 202, 2));
    scene.run(1.0);
    EXPECT_NEAR(Scene::position(box)[2], 1.25, kRestTolerance);
    // A rise smaller than the box's half height pushes it up rather than swallowing it.
    std::fill(samples.begin(), samples.end(), 1.15f);
    field->updatePage(page, gmtl::Vec2i(0, 0), gmtl::Vec2i(16, 16), samples.data());
    // Bullet does not simulate a sleeping body, so the box is woken to make sure it reacts to the
    // new surface.
    box->activate();
    scene.run(1.0);
    // The surface rose by 0.15, less than the half height 0.25, and the box now rests at 1.15 +
    // 0.25.
    EXPECT_NEAR(Scene::position(box)[2], 1.4, kRestTolerance);
}

TEST_F(Terrain, RangeChangesKeepTheFieldSolidWhereItNowIs)
{
    std::vector<float>& samples = heights.emplace_back(std::vector<float>(17 * 17, 0.5f));
    dynamics::DynamicsCollisionShape* page = addPage(17, 4.0f, samples, 100, 200, 0.0f, 1.0f);
    // Poured far above the range the page was made with.
    std::fill(samples.begin(), samples.end(), 10.0f);
    // The new range has to enclose the new heights. The first one, 0 to 1, ends far below 10 even
    // with the margin of 3 seen in the log message.
    page->setRange(9.0f, 11.0f);
    dynamics::DynamicsBody* box =
        scene.addBox(gmtl::Vec3f(0.25f, 0.25f, 0.25f), 1.0f, gmtl::Vec3d(102, 202, 12));
    scene.run(2.0);
    EXPECT_NEAR(Scene::position(box)[2], 10.25, kRestTolerance);
    gmtl::Vec3f hit;
    const gmtl::Vec3f probe = scene.world->toLocal(gmtl::Vec3d(101, 203, 20));
    // The ray runs from 20 down to -10 and so crosses the old height as well as the new one; a
    // surface left behind at 0.5 would be reported at the wrong height.
    ASSERT_TRUE(scene.world->rayTest(probe, probe - gmtl::Vec3f(0, 0, 30), hit));
    EXPECT_NEAR(hit[2], 10.0f, 1e-3f);
}

TEST_F(Terrain, DeletedPagesStopCollidingAndLeaveTheShapeLists)
{
    dynamics::DynamicsCollisionShape* page = flatPage(9, 4.0f, 1.0f, 100, 200);
    // This page spans x from 110 to 114 and the first one 100 to 104, so the box at 102 is held by
    // the first alone.
    dynamics::DynamicsCollisionShape* other = flatPage(9, 4.0f, 1.0f, 110, 200);
    dynamics::DynamicsBody* body = field->asBody();
    EXPECT_EQ(body->getShapeCount(), 2);
    dynamics::DynamicsBody* box =
        scene.addBox(gmtl::Vec3f(0.25f, 0.25f, 0.25f), 1.0f, gmtl::Vec3d(102, 202, 2));
    scene.run(1.0);
    EXPECT_NEAR(Scene::position(box)[2], 1.25, kRestTolerance);

    field->deletePage(page);
    std::vector<gmtl::Matrix44f> transforms;
    std::vector<dynamics::DynamicsCollisionShape*> shapes;
    // The transforms and shapes are filled side by side, so both lists must shrink to the one page
    // that is left.
    body->getShapes(transforms, shapes);
    EXPECT_EQ(shapes, std::vector<dynamics::DynamicsCollisionShape*>{other});
    EXPECT_EQ(transforms.size(), 1u);
    box->activate();
    scene.run(0.5);
    // Half a second of free fall covers about 0.5 * 9.8 * 0.25 = 1.2 m, which takes the centre
    // from 1.25 to nearly 0.
    EXPECT_LT(Scene::position(box)[2], 0.5);

    // The same heights again hold a box once more.
    dynamics::DynamicsCollisionShape* again = addPage(9, 4.0f, heights.front(), 100, 200, 1.0f, 1.0f);
    dynamics::DynamicsBody* second =
        scene.addBox(gmtl::Vec3f(0.25f, 0.25f, 0.25f), 1.0f, gmtl::Vec3d(101, 201, 2));
    scene.run(1.0);
    EXPECT_NEAR(Scene::position(second)[2], 1.25, kRestTolerance);
    EXPECT_EQ(body->getShapeCount(), 2);
    (void)again;
}

TEST_F(Terrain, UnusablePagesAreRefused)
{
    // Each call below breaks one rule: a grid only one sample wide, no samples, a page without
    // width, and a lower bound above the upper. Four floats suit 2 x 2 as well as 1 x 4, so the
    // sample count is never the reason. The calls bypass the fixture's addPage, which would record
    // the null results.
    std::vector<float> samples(4, 0.0f);
    LogCapture log;
    EXPECT_EQ(
        field->addPage(nullptr, gmtl::Vec3d(), gmtl::Vec2f(1, 1), gmtl::Vec2i(1, 4), samples.data(), 0, 0),
        nullptr);
    EXPECT_EQ(field->addPage(nullptr, gmtl::Vec3d(), gmtl::Vec2f(1, 1), gmtl::Vec2i(2, 2), nullptr, 0, 0),
              nullptr);
    EXPECT_EQ(
        field->addPage(nullptr, gmtl::Vec3d(), gmtl::Vec2f(0, 1), gmtl::Vec2i(2, 2), samples.data(), 0, 0),
        nullptr);
    EXPECT_EQ(
        field->addPage(nullptr, gmtl::Vec3d(), gmtl::Vec2f(1, 1), gmtl::Vec2i(2, 2), samples.data(), 5, 1),
        nullptr);
    EXPECT_EQ(log.count("addPage: unusable"), 4);
    EXPECT_EQ(field->asBody()->getShapeCount(), 0);
    EXPECT_FALSE(field->copiesSamples());
}

TEST(TriangleMeshPage, GridOfTrianglesHoldsABox)
{
    Scene scene;
    std::unique_ptr<dynamics::DynamicsHeightFieldBody> created(scene.world->createHeightField());
    auto* field = dynamic_cast<BulletDynamicsTriMeshHeightFieldBody*>(created.get());
    ASSERT_NE(field, nullptr);
    scene.world->addBody(field->asBody(), 2, 0xffff);

    std::vector<float> small = {0.0f, 0.0f, 0.0f, 0.0f};
    LogCapture log;
    std::unique_ptr<dynamics::DynamicsCollisionShape> tiny(field->addPage(
        nullptr, gmtl::Vec3f(50, 50, 0), gmtl::Vec2f(1, 3), gmtl::Vec2i(2, 2), small.data(), 0, 0));
    // The shift is half the page size of 1 x 3 m, from the given corner to the page's centre.
    EXPECT_TRUE(log.contains(logging::LEVEL_INFO, "Adjusting height field pos by 0.5 1.5 0"));
    auto* mesh = dynamic_cast<BulletDynamicsTriangleMeshShape*>(tiny.get());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getShapeType(), dynamics::DynamicsShapeType::TRIANGLE_MESH);
    // Four vertices of three floats each; the two triangles below share the edge between vertices
    // 1 and 2.
    EXPECT_EQ(mesh->getVertices().size(), 12u);
    EXPECT_EQ(mesh->getIndices(), (std::vector<unsigned int>{0, 2, 1, 1, 2, 3}));

    std::vector<float> heights(9 * 9, 2.0f);
    std::unique_ptr<dynamics::DynamicsCollisionShape> page(field->addPage(
        nullptr, gmtl::Vec3f(-2, -2, 0), gmtl::Vec2f(4, 4), gmtl::Vec2i(9, 9), heights.data(), 0, 0));
    dynamics::DynamicsBody* box =
        scene.addBox(gmtl::Vec3f(0.25f, 0.25f, 0.25f), 1.0f, gmtl::Vec3d(0.3, 0.2, 4));
    scene.run(2.0);
    EXPECT_NEAR(Scene::position(box)[2], 2.25, kRestTolerance);

    // Raised heights take effect through setRange (a few centimetres, as one dig commit changes them).
    std::fill(heights.begin(), heights.end(), 2.05f);
    page->setRange(2.05f, 2.05f);
    gmtl::Vec3f hit;
    // The ray comes down at (1.1, -1.3), well clear of the box around (0.3, 0.2), so it can only
    // meet the terrain.
    ASSERT_TRUE(scene.world->rayTest(gmtl::Vec3f(1.1f, -1.3f, 10), gmtl::Vec3f(1.1f, -1.3f, -10), hit));
    EXPECT_NEAR(hit[2], 2.05f, 1e-4f);
    box->activate();
    scene.run(3.0);
    // The rise of 0.05 is larger than the tolerance of 0.02, so a box left at its old height of
    // 2.25 would fail here.
    EXPECT_NEAR(Scene::position(box)[2], 2.3, kRestTolerance);

    // Both pages are detached while their unique_ptrs still own them, and the body leaves the
    // world before it is destroyed.
    field->deletePage(tiny.get());
    field->deletePage(page.get());
    scene.world->removeBody(field->asBody());
}

} // namespace
} // namespace quorvis::dynamics_bullet::testing
