/*
 * Runs the finder over small graphs and checks which nodes it collects, in which order, and what
 * it keeps between runs. The list holds plain pointers to compare with the nodes built, and it
 * grows over traversals until a new name is set.
 */
#include "sceneutils/FindNodeVisitor.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/Switch>

#include <gtest/gtest.h>

using quorvis::sceneutils::FindNodeVisitor;

namespace
{

osg::ref_ptr<osg::Group> makeGroup(const std::string& name)
{
    osg::ref_ptr<osg::Group> group = new osg::Group;
    group->setName(name);
    return group;
}

} // namespace

TEST(FindNodeVisitor, FindsNestedMatchesInTraversalOrderAndIgnoresCase)
{
    osg::ref_ptr<osg::Group> root = makeGroup("root");
    osg::ref_ptr<osg::Group> outer = makeGroup("arm");
    osg::ref_ptr<osg::Group> inner = makeGroup("arm");
    osg::ref_ptr<osg::Group> other = makeGroup("Arm");
    root->addChild(outer);
    outer->addChild(inner);
    root->addChild(other);

    FindNodeVisitor finder("arm");
    root->accept(finder);

    // The search goes on below a match, so the inner node is found after the outer one. "Arm" is
    // not collected: the comparison respects case.
    ASSERT_EQ(finder.getNodeList().size(), 2u);
    EXPECT_EQ(finder.getNodeList()[0], outer.get());
    EXPECT_EQ(finder.getNodeList()[1], inner.get());
    EXPECT_EQ(finder.getFirst(), outer.get());
}

TEST(FindNodeVisitor, VisitsInactiveSwitchChildrenButNotDrawables)
{
    osg::ref_ptr<osg::Switch> root = new osg::Switch;
    osg::ref_ptr<osg::Group> hidden = makeGroup("wheel");
    // Switched off, so a traversal of active children only would pass it by.
    root->addChild(hidden, false);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->setName("wheel");
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setName("wheel");
    geode->addDrawable(geometry);
    root->addChild(geode, false);

    FindNodeVisitor finder("wheel");
    root->accept(finder);

    // The geode counts as a node, whereas the geometry of the same name inside it adds no third
    // entry.
    ASSERT_EQ(finder.getNodeList().size(), 2u);
    EXPECT_EQ(finder.getNodeList()[0], hidden.get());
    EXPECT_EQ(finder.getNodeList()[1], geode.get());
}

TEST(FindNodeVisitor, RerunAppendsUntilNameIsSetAgain)
{
    osg::ref_ptr<osg::Group> root = makeGroup("a");
    root->addChild(makeGroup("b"));

    FindNodeVisitor finder("b");
    root->accept(finder);
    root->accept(finder);
    // The one matching node is listed twice, once per traversal.
    EXPECT_EQ(finder.getNodeList().size(), 2u);

    finder.setNameToFind("a");
    EXPECT_EQ(finder.getFirst(), nullptr);
    root->accept(finder);
    EXPECT_EQ(finder.getFirst(), root.get());

    // The copy starts with the matches found so far but has a list of its own: renaming it empties
    // the copy and leaves the original's single entry.
    FindNodeVisitor copy(finder);
    EXPECT_EQ(copy.getFirst(), root.get());
    copy.setNameToFind("missing");
    root->accept(copy);
    EXPECT_EQ(copy.getFirst(), nullptr);
    EXPECT_EQ(finder.getNodeList().size(), 1u);
}
