/*
 * Checks the batch optimiser and the passes FlattenUselessLODs, RemoveNamesAndDescriptions and the
 * static transform flattener on generated quads. The passes change a graph in place, so a test
 * records the world box, totals or a rendered image first, runs the pass, and compares afterwards.
 * References held by the test keep replaced nodes alive, which allows checks on both the old node
 * and its replacement. Transforms marked DYNAMIC serve as fixed points: the optimiser leaves them
 * in place, so what hangs below them can be found again.
 */
#include "sceneutils/OptimizeBatches.h"
#include "sceneutils/FindNodeVisitor.h"
#include "sceneutils/FlattenUselessLODs.h"
#include "sceneutils/MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor.h"
#include "sceneutils/RemoveNamesAndDescriptions.h"
#include "sceneutils/testing/FrameRenderer.h"
#include "sceneutils/tests/SceneFixtures.h"

#include <osg/LOD>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/Program>
#include <osg/Sequence>
#include <osg/TriangleFunctor>

#include <gtest/gtest.h>

#include <typeinfo>

using namespace quorvis::sceneutils;
using namespace quorvis::sceneutils::test;
using quorvis::sceneutils::testing::FrameRenderer;

namespace
{

// Accepts a freshly created group that nobody owns yet; the returned ref_ptr becomes its first
// owner.
osg::ref_ptr<osg::Group> named(osg::Group* group, const std::string& name)
{
    group->setName(name);
    return group;
}

// TriangleFunctor derives from this type and calls the operator once per triangle, which is why
// the count can be read from the functor itself.
struct TriangleCounter
{
    void operator()(const osg::Vec3&, const osg::Vec3&, const osg::Vec3&) { ++count; }
    std::size_t count = 0;
};

// Nodes, drawables and triangles actually drawn (inactive LOD children included).
struct Totals : osg::NodeVisitor
{
    Totals() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    // Catches groups, LODs, transforms and geodes alike, because their default apply overloads
    // fall back to this one. A shared node counts once per path: the graph from makeModel gives 1
    // root, 4 places, 4 visits to the wheel, the LOD, the boom and its geode, 12 in all.
    void apply(osg::Node& node) override
    {
        ++nodes;
        traverse(node);
    }
    // Having its own overload keeps drawables out of the node count.
    void apply(osg::Drawable& drawable) override
    {
        ++drawables;
        // A new functor for each drawable starts at zero, so its count can simply be added.
        osg::TriangleFunctor<TriangleCounter> counter;
        drawable.accept(counter);
        triangles += counter.count;
    }
    std::size_t nodes = 0, drawables = 0, triangles = 0;
};

Totals totalsOf(osg::Node& node)
{
    Totals totals;
    node.accept(totals);
    return totals;
}

// Every node under `group`, the group itself excluded.
std::vector<osg::Node*> allNodesUnder(osg::Group& group)
{
    struct All : osg::NodeVisitor
    {
        // All children must be visited, since the default mode of a visitor does not descend at
        // all.
        All() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void apply(osg::Node& node) override
        {
            // The pointers do not own their nodes and are valid only while the graph is unchanged.
            // Drawables arrive here too, and a shared node is listed once per path.
            nodes.push_back(&node);
            traverse(node);
        }
        std::vector<osg::Node*> nodes;
    } all;
    // Calling traverse instead of accept starts at the children, which leaves the group itself
    // out.
    group.traverse(all);
    return all.nodes;
}

// A model as readers deliver it: static transforms, a shared part, a never-switching LOD and named parts.
osg::ref_ptr<osg::Group> makeModel()
{
    osg::ref_ptr<osg::Group> root = named(new osg::Group, "model");
    // One geode under four parents, so flattening the transforms requires separate copies: a
    // single set of vertices cannot hold four placements.
    osg::ref_ptr<osg::Geode> wheel = makeQuadGeode(osg::Vec3(), 1.0f);
    wheel->setName("wheel");
    for (int i = 0; i < 4; ++i)
    {
        // OSG multiplies row vectors, so the wheel is turned about its own origin first and then
        // moved. For i = 2 that is 0.6 radians, then 6 units along x.
        osg::ref_ptr<osg::MatrixTransform> place = new osg::MatrixTransform(
            osg::Matrix::rotate(0.3 * i, osg::Vec3(0, 0, 1)) * osg::Matrix::translate(3 * i, 0, 0));
        place->setName("place" + std::to_string(i));
        place->setDataVariance(osg::Object::STATIC); // as readers mark fixed parts
        place->addChild(wheel);
        root->addChild(place);
    }
    osg::ref_ptr<osg::LOD> always = new osg::LOD;
    always->setName("boomLod");
    osg::ref_ptr<osg::Group> boom = named(new osg::Group, "boom");
    boom->addChild(makeQuadGeode(osg::Vec3(0, 5, 0), 2.0f));
    // A single child whose range covers every practical distance is always shown, which makes this
    // LOD replaceable by a plain group.
    always->addChild(boom, 0.0f, 1e30f);
    root->addChild(always);
    return root;
}

} // namespace

TEST(FlattenUselessLODs, ReplacesOnlyLodsThatCannotSwitch)
{
    osg::ref_ptr<osg::LOD> top = new osg::LOD;
    osg::ref_ptr<osg::LOD> outer = new osg::LOD;
    outer->setName("outer");
    // The state set gives the replacement something to take over; losing it would change how the
    // content looks.
    outer->getOrCreateStateSet()->setAttribute(new osg::Material);
    osg::ref_ptr<osg::LOD> inner = new osg::LOD;
    osg::ref_ptr<osg::Geode> content = makeQuadGeode(osg::Vec3());
    inner->addChild(content, 0, 1e30f);
    outer->addChild(inner, 0, 1e30f);
    osg::ref_ptr<osg::LOD> limited = new osg::LOD;
    osg::ref_ptr<osg::LOD> insideLimited = new osg::LOD;
    insideLimited->addChild(makeQuadGeode(osg::Vec3()), 0, 5000);
    limited->addChild(insideLimited, 0, 5000);
    osg::ref_ptr<osg::LOD> shortOfChildren = new osg::LOD;
    shortOfChildren->addChild(makeQuadGeode(osg::Vec3()), 0, 10);
    // Setting index 2 grows the range list to three entries while there is only one child.
    shortOfChildren->setRange(2, 10, 20); // more ranges than children
    osg::ref_ptr<osg::Group> holder = new osg::Group;
    holder->addChild(outer);
    holder->addChild(limited);
    holder->addChild(shortOfChildren);
    top->addChild(holder, 0, 1e30f);

    // The last two arguments are the distances the viewer can have. An LOD whose child covers 0 to
    // 20000 cannot switch, while one ending at 5000 still can.
    FlattenUselessLODs::process(top.get(), 0.0f, 20000.0f);

    EXPECT_EQ(top->getNumChildren(), 1u); // the top has no parent to be replaced in
    osg::Node* outerReplacement = holder->getChild(0);
    EXPECT_EQ(dynamic_cast<osg::LOD*>(outerReplacement), nullptr);
    EXPECT_EQ(outerReplacement->getName(), "outer");
    // The very same state set object is expected, not an equal copy. The test's reference to outer
    // keeps it available for the comparison.
    EXPECT_EQ(outerReplacement->getStateSet(), outer->getStateSet());
    // Nested useless LODs both go, and the content is still in the graph.
    osg::Group* innerReplacement = outerReplacement->asGroup()->getChild(0)->asGroup();
    ASSERT_NE(innerReplacement, nullptr);
    EXPECT_EQ(dynamic_cast<osg::LOD*>(innerReplacement), nullptr);
    EXPECT_EQ(innerReplacement->getChild(0), content.get());
    // (0, 5000) stays, but inside it (0, 5000) covers everything.
    EXPECT_EQ(holder->getChild(1), limited.get());
    // Inside limited only distances from 0 to 5000 can occur, so the distances to cover shrink on
    // the way down, and the same range that keeps the parent makes this LOD useless.
    EXPECT_EQ(dynamic_cast<osg::LOD*>(limited->getChild(0)), nullptr);
    EXPECT_EQ(holder->getChild(2), shortOfChildren.get());
}

// Geodes reached by a traversal of every child: a geode under a shared node counts once per path.
std::size_t geodesReached(osg::Node& node)
{
    struct Count : osg::NodeVisitor
    {
        Count() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        // Does not traverse further, as only geodes matter; other nodes use the default apply,
        // which descends.
        void apply(osg::Geode&) override { ++geodes; }
        std::size_t geodes = 0;
    } count;
    node.accept(count);
    return count.geodes;
}

TEST(FlattenUselessLODs, SharedLodHoldingAnotherKeepsItsContentForBothParents)
{
    // Runs the flattening alone and then the complete optimiser, because later steps of the
    // pipeline could still lose or move the shared content.
    for (const bool wholePipeline : {false, true})
    {
        osg::ref_ptr<osg::Group> root = new osg::Group;
        osg::ref_ptr<osg::LOD> shared = new osg::LOD;
        osg::ref_ptr<osg::LOD> inner = new osg::LOD;
        inner->addChild(makeQuadGeode(osg::Vec3()), 0, 1e30f);
        shared->addChild(inner, 0, 1e30f);
        for (int i = 0; i < 2; ++i)
        {
            osg::ref_ptr<osg::MatrixTransform> parent =
                new osg::MatrixTransform(osg::Matrix::translate(5.0 * i, 0, 0));
            parent->setDataVariance(osg::Object::DYNAMIC); // kept by the optimiser
            parent->addChild(shared);
            root->addChild(parent);
        }
        // There is one geode but two paths to it. The count stays at 2 whether the content remains
        // shared or is copied, and drops if one parent loses it.
        ASSERT_EQ(geodesReached(*root), 2u);
        const osg::BoundingBox before = worldBox(*root);

        if (wholePipeline)
            OptimizeBatches().process(root.get());
        else
            FlattenUselessLODs::process(root.get(), 0.0f, 20000.0f);

        EXPECT_EQ(geodesReached(*root), 2u) << wholePipeline;
        expectSameBox(worldBox(*root), before);
        // The exact structure is checked only after flattening alone, since the complete optimiser
        // may rearrange the groups further.
        if (!wholePipeline)
            for (unsigned int i = 0; i < 2; ++i)
            {
                osg::Group* replacement = root->getChild(i)->asGroup()->getChild(0)->asGroup();
                EXPECT_EQ(dynamic_cast<osg::LOD*>(replacement), nullptr);
                // Exactly one child shows that the inner LOD was replaced once, neither dropped
                // nor added again when the second parent was handled.
                ASSERT_EQ(replacement->getNumChildren(), 1u);
                EXPECT_EQ(dynamic_cast<osg::LOD*>(replacement->getChild(0)), nullptr);
            }
    }
}

TEST(RemoveNamesAndDescriptions, StripsAllButWhatBehavesByName)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::Group> kept = named(new osg::Group, "arm");
    kept->addDescription("keep me");
    osg::ref_ptr<osg::Group> stripped = named(new osg::Group, "bolt");
    stripped->addDescription("gone");
    // Program and material sit in the same state set to show that only the program is removed.
    stripped->getOrCreateStateSet()->setAttribute(new osg::Program);
    stripped->getStateSet()->setAttribute(new osg::Material);
    osg::ref_ptr<osg::Group> dynamicNode = named(new osg::Group, "moving");
    dynamicNode->setDataVariance(osg::Object::DYNAMIC);
    osg::ref_ptr<osg::Sequence> sequence = new osg::Sequence;
    sequence->setName("blink");
    osg::ref_ptr<osg::Geode> geode = makeQuadGeode(osg::Vec3());
    geode->getDrawable(0)->setName("mesh");
    // The element type is spelled out because the pointers have different types, from which no
    // common type could be deduced.
    for (osg::Node* child : std::initializer_list<osg::Node*>{kept.get(), stripped.get(), dynamicNode.get(),
                                                              sequence.get(), geode.get()})
        root->addChild(child);

    RemoveNamesAndDescriptions strip;
    strip.preserveNames({"arm"});
    // Only the copy visits the graph, so "arm" survives only if copying the visitor carries the
    // preserved names along.
    RemoveNamesAndDescriptions copy(strip);
    root->accept(copy);

    EXPECT_EQ(kept->getName(), "arm");
    EXPECT_EQ(kept->getDescriptions().size(), 1u);
    EXPECT_EQ(stripped->getName(), "");
    EXPECT_TRUE(stripped->getDescriptions().empty());
    EXPECT_EQ(stripped->getStateSet()->getAttribute(osg::StateAttribute::PROGRAM), nullptr);
    EXPECT_NE(stripped->getStateSet()->getAttribute(osg::StateAttribute::MATERIAL), nullptr);
    // The dynamic node and the sequence keep their names without being in the preserved list, and
    // so does the drawable below.
    EXPECT_EQ(dynamicNode->getName(), "moving");
    EXPECT_EQ(sequence->getName(), "blink");
    EXPECT_EQ(geode->getDrawable(0)->getName(), "mesh");
}

TEST(MyFlattenStaticTransforms, KeepsLargeTranslationsAndPlacesWhatIsBelowThemRightly)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    // The limit passed below works as a squared length: 20000 squared is 4e8 and exceeds 1e8,
    // while 5000 squared is 2.5e7 and does not. Translations longer than 10000 units are therefore
    // kept.
    osg::ref_ptr<osg::MatrixTransform> far = new osg::MatrixTransform(osg::Matrix::translate(20000, 0, 0));
    far->addChild(makeQuadGeode(osg::Vec3()));
    osg::ref_ptr<osg::MatrixTransform> near = new osg::MatrixTransform(osg::Matrix::translate(5000, 0, 0));
    for (osg::MatrixTransform* t : {far.get(), near.get()})
        t->setDataVariance(osg::Object::STATIC);
    near->addChild(makeQuadGeode(osg::Vec3()));
    // A far transform below a flattened rotating one.
    osg::ref_ptr<osg::MatrixTransform> turn =
        new osg::MatrixTransform(osg::Matrix::rotate(osg::PI_2, osg::Vec3(0, 0, 1)));
    osg::ref_ptr<osg::MatrixTransform> farBelow =
        new osg::MatrixTransform(osg::Matrix::translate(30000, 0, 0));
    // The corner (1, 2, 0) moves to (30001, 2, 0) and is then turned to (-2, 30001, 0). Turning
    // only the vertices and keeping the translation as it was would put it at (29998, 1, 0), which
    // the box check notices.
    farBelow->addChild(makeQuadGeode(osg::Vec3(1, 2, 0)));
    turn->addChild(farBelow);
    for (osg::Node* child : std::initializer_list<osg::Node*>{far.get(), near.get(), turn.get()})
        root->addChild(child);
    const osg::BoundingBox before = worldBox(*root);
    const osg::BoundingBox turnedBefore = worldBox(*turn);

    MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor::process(root.get(), 1e8);

    EXPECT_EQ(root->getChild(0), far.get());
    // The near transform has given way to a node that is no transform, with its translation now in
    // the vertices.
    EXPECT_EQ(root->getChild(1)->asTransform(), nullptr);
    const osg::Geode* moved = root->getChild(1)->asGroup()->getChild(0)->asGeode();
    EXPECT_EQ(verticesOf(*moved)[0], osg::Vec3(5000, 0, 0));
    // The moved vertices belong to a copy, so other users of the original geode would not see it
    // shift.
    EXPECT_EQ(verticesOf(*near->getChild(0)->asGeode())[0], osg::Vec3()); // the original is untouched
    expectSameBox(worldBox(*root->getChild(2)), turnedBefore);
    expectSameBox(worldBox(*root), before);
}

TEST(OptimizeBatches, FewerNodesAndBatchesSameDrawingAndNamesKept)
{
    // A new model for each radius, since process changes it: 0 is the default, 100 switches on the
    // merging of small groups.
    for (double radius : {0.0, 100.0})
    {
        osg::ref_ptr<osg::Group> model = makeModel();
        const osg::BoundingBox before = worldBox(*model);
        const Totals totalsBefore = totalsOf(*model);

        OptimizeBatches optimizer;
        optimizer.preserveNames({"boom", "model"});
        optimizer.setUnspatializeRadius(radius);
        EXPECT_EQ(optimizer.getUnspatializeRadius(), radius);
        // Stored for callers only: even a magnitude below every translation here changes nothing.
        optimizer.setMaxTransformMagnitudeToFlatten(1.0);
        EXPECT_EQ(optimizer.getMaxTransformMagnitudeToFlatten(), 1.0);
        optimizer.process(model.get());
        optimizer.process(nullptr); // refused quietly

        const Totals totalsAfter = totalsOf(*model);
        expectSameBox(worldBox(*model), before);
        // Triangles are counted once per path, so copying the shared wheel for its four places
        // leaves the sum as it was, while lost or doubled geometry would change it.
        EXPECT_EQ(totalsAfter.triangles, totalsBefore.triangles) << radius;
        EXPECT_LT(totalsAfter.nodes, totalsBefore.nodes) << radius;
        // Fewer drawables means that geometry was really merged, not just that groups disappeared.
        EXPECT_LT(totalsAfter.drawables, totalsBefore.drawables) << radius;
        EXPECT_EQ(model->getName(), "model");
        FindNodeVisitor boom("boom");
        model->accept(boom);
        EXPECT_NE(boom.getFirst(), nullptr) << radius;
        // The wheel was not in the preserved list, so no node may carry its name any more, unlike
        // the boom above.
        FindNodeVisitor wheel("wheel");
        model->accept(wheel);
        EXPECT_EQ(wheel.getFirst(), nullptr);
    }
}

TEST(OptimizeBatches, SmallGroupsDissolveAndSiblingLodsMerge)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::MatrixTransform> holder = new osg::MatrixTransform;
    holder->setDataVariance(osg::Object::DYNAMIC); // kept by the optimiser
    osg::ref_ptr<osg::Group> outer = new osg::Group, inner = new osg::Group;
    inner->addChild(makeQuadGeode(osg::Vec3()));
    outer->addChild(inner);
    osg::ref_ptr<osg::Group> styled = new osg::Group;
    styled->getOrCreateStateSet()->setAttribute(new osg::Material);
    styled->addChild(makeQuadGeode(osg::Vec3(2, 0, 0)));
    osg::ref_ptr<osg::Group> lods = new osg::Group;
    osg::ref_ptr<osg::LOD> a = new osg::LOD, b = new osg::LOD;
    // Both LODs have the same two ranges, 0 to 100 and 100 to 1000, so their levels can be paired:
    // four children become two in the merged LOD.
    for (osg::LOD* lod : {a.get(), b.get()})
    {
        lod->addChild(makeQuadGeode(osg::Vec3(4, 0, 0)), 0, 100);
        lod->addChild(makeQuadGeode(osg::Vec3(4, 0, 0), 0.5f), 100, 1000);
        lods->addChild(lod);
    }
    holder->addChild(outer);
    holder->addChild(styled);
    holder->addChild(lods);
    root->addChild(holder);
    const osg::BoundingBox before = worldBox(*root);
    const Totals totalsBefore = totalsOf(*root);

    OptimizeBatches optimizer;
    optimizer.setUnspatializeRadius(1000.0);
    optimizer.process(root.get());

    expectSameBox(worldBox(*root), before);
    EXPECT_EQ(totalsOf(*root).triangles, totalsBefore.triangles);
    // The merge moves the children out of the old LODs, which the test can still inspect through
    // its own references.
    EXPECT_EQ(a->getNumChildren(), 0u);
    EXPECT_EQ(b->getNumChildren(), 0u);
    // The merged LOD is found by the name the optimiser gives it, so that name has to survive the
    // removal of names.
    FindNodeVisitor merged("new lod");
    root->accept(merged);
    ASSERT_NE(merged.getFirst(), nullptr);
    auto* lod = dynamic_cast<osg::LOD*>(merged.getFirst());
    ASSERT_NE(lod, nullptr);
    EXPECT_EQ(lod->getNumChildren(), 2u);
    EXPECT_FLOAT_EQ(lod->getMaxRange(1), 1000.0f);
    // The material still applies to what it covered.
    bool materialKept = false;
    // Compares state sets by address: the group that carried the material may be gone, but its
    // state set must have passed to a child of the holder.
    for (unsigned int i = 0; i < holder->getNumChildren(); ++i)
        materialKept |= holder->getChild(i)->getStateSet() == styled->getStateSet();
    EXPECT_TRUE(materialKept);
}

TEST(OptimizeBatches, RenderedFrameIsUnchanged)
{
    FrameRenderer& renderer = FrameRenderer::shared();
    // The renderer is shared, so the view is set here and not taken from earlier use. The 14 by 14
    // unit window holds all wheels, with x from 0 to about 10, and the boom above them.
    renderer.setProjection(osg::Matrixd::ortho(-2, 12, -4, 10, -10, 10));
    osg::ref_ptr<osg::Group> model = makeModel();
    // Without lighting, the picture does not depend on normals or lights, and a difference points
    // to geometry or state.
    model->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    // Has to be drawn before process, which alters this same model.
    osg::ref_ptr<osg::Image> before = renderer.draw(model.get());
    OptimizeBatches optimizer;
    optimizer.setUnspatializeRadius(100.0);
    optimizer.process(model.get());
    osg::ref_ptr<osg::Image> after = renderer.draw(model.get());
    FrameRenderer::keep(*before, "optimize_before");
    FrameRenderer::keep(*after, "optimize_after");
    int differing = 0, drawn = 0;
    for (int y = 0; y < before->t(); ++y)
        for (int x = 0; x < before->s(); ++x)
        {
            differing += FrameRenderer::channel(*before, x, y, 0) != FrameRenderer::channel(*after, x, y, 0);
            // Counts covered pixels so that two empty frames cannot pass as equal.
            drawn += FrameRenderer::channel(*before, x, y, 0) > 0;
        }
    EXPECT_GT(drawn, 500);
    EXPECT_EQ(differing, 0);
}

TEST(OptimizeBatches, SharedGeodeGetsOneCopyPerExtraParent)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::Geode> shared = makeQuadGeode(osg::Vec3());
    std::vector<osg::ref_ptr<osg::MatrixTransform>> holders;
    for (int i = 0; i < 3; ++i)
    {
        osg::ref_ptr<osg::MatrixTransform> holder =
            new osg::MatrixTransform(osg::Matrix::translate(5.0 * i, 0, 0));
        holder->setDataVariance(osg::Object::DYNAMIC); // left in place by the optimiser
        holder->addChild(shared);
        root->addChild(holder);
        holders.push_back(holder);
    }
    const osg::BoundingBox before = worldBox(*root);
    OptimizeBatches().process(root.get());

    expectSameBox(worldBox(*root), before);
    // The first parent keeps the original geode; only the other two get copies.
    EXPECT_EQ(holders[0]->getChild(0), shared.get());
    EXPECT_EQ(shared->getNumParents(), 1u);
    for (int i = 1; i < 3; ++i)
    {
        ASSERT_EQ(holders[i]->getNumChildren(), 1u);
        EXPECT_NE(holders[i]->getChild(0), shared.get());
        // The drawable has to be copied as well. With a shared drawable, moving the vertices for
        // one parent would move them for the others.
        EXPECT_NE(holders[i]->getChild(0)->asGeode()->getDrawable(0), shared->getDrawable(0));
    }
}

TEST(OptimizeBatches, UnspatialisingCollapsesNestedSmallGroupsOnlyWithARadius)
{
    auto build = []
    {
        // Below the holder there are three plain groups: outer and two inner ones with two quads
        // each.
        osg::ref_ptr<osg::Group> root = new osg::Group;
        osg::ref_ptr<osg::MatrixTransform> holder = new osg::MatrixTransform;
        holder->setDataVariance(osg::Object::DYNAMIC);
        osg::ref_ptr<osg::Group> outer = new osg::Group;
        for (int i = 0; i < 2; ++i)
        {
            osg::ref_ptr<osg::Group> inner = new osg::Group;
            inner->addChild(makeQuadGeode(osg::Vec3(3.0f * i, 0, 0)));
            inner->addChild(makeQuadGeode(osg::Vec3(3.0f * i, 2, 0)));
            outer->addChild(inner);
        }
        holder->addChild(outer);
        root->addChild(holder);
        return std::make_pair(root, holder);
    };
    auto plainGroupsUnder = [](osg::Group& group)
    {
        std::size_t count = 0;
        for (osg::Node* node : allNodesUnder(group))
            count += typeid(*node) == typeid(osg::Group);
        return count;
    };
    for (double radius : {0.0, 1000.0})
    {
        auto [root, holder] = build();
        const osg::BoundingBox before = worldBox(*root);
        OptimizeBatches optimizer;
        EXPECT_EQ(optimizer.getUnspatializeRadius(), 0.0); // none by default
        optimizer.setUnspatializeRadius(radius);
        optimizer.process(root.get());
        expectSameBox(worldBox(*root), before);
        // The radius alone decides: with 1000 all three groups dissolve into the holder, with 0
        // all three remain, as small groups are then left as they are.
        if (radius > 0.0)
            EXPECT_EQ(plainGroupsUnder(*holder), 0u);
        else
            EXPECT_EQ(plainGroupsUnder(*holder), 3u);
    }
}
