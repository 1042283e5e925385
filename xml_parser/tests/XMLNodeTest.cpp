// The document tree: structure and ownership, look-ups, differences and writing.
#include "xml_parser/XMLNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace quorvis
{
namespace xml_parser
{
namespace
{

// Collects what the node writes to the stream, so a test can compare the complete text,
// indentation and closing newline included.
std::string asXML(const XMLNode& node, int indent = 0)
{
    std::ostringstream out;
    node.asXML(out, indent);
    return out.str();
}

// Same collecting for printBranch, whose layout and treatment of values differ from asXML, so
// tests often compare the two side by side.
std::string branch(const XMLNode& node, int indent = 0)
{
    std::ostringstream out;
    node.printBranch(out, indent);
    return out.str();
}

TEST(XMLNodeTest, WritesTagsAttributesInNameOrderValuesAndIndentation)
{
    XMLNode leaf("a", nullptr);
    leaf.setAttribute("k", "v").setValue("x");
    EXPECT_EQ("<a k=\"v\">x</a>\n", asXML(leaf));

    XMLNode parent("a", nullptr);
    parent.addChild("b");
    EXPECT_EQ("<a>\n <b/>\n</a>\n", asXML(parent));
    // The starting indent shifts the whole element: its own tags get 2 spaces and the child 2 + 1
    // = 3.
    EXPECT_EQ("  <a>\n   <b/>\n  </a>\n", asXML(parent, 2));
    // Each level steps in by three spaces here, against one space in asXML.
    EXPECT_EQ("<a>\n   <b/>\n</a>\n", branch(parent));

    XMLNode ordered("n", nullptr);
    // Set as a, then Z, but written Z first: names are ordered by character code, where capitals
    // come before small letters, and not by the order of setting.
    ordered.setAttribute("a", "2").setAttribute("Z", "1");
    EXPECT_EQ("<n Z=\"1\" a=\"2\"/>\n", asXML(ordered));
    EXPECT_EQ("<n Z=\"1\" a=\"2\"/>\n", branch(ordered));

    // A value beside children: asXML keeps it, printBranch drops it; a leaf value is written by both.
    XMLNode mixed("m", nullptr);
    mixed.setValue("text");
    mixed.addChild("c")->setValue("1");
    EXPECT_EQ("<m>text\n <c>1</c>\n</m>\n", asXML(mixed));
    EXPECT_EQ("<m>\n   <c>1</c>\n</m>\n", branch(mixed));
}

TEST(XMLNodeTest, WritingEscapesMarkupCharacters)
{
    XMLNode node("n", nullptr);
    // The line break must come out as a character reference, since an XML parser turns a literal
    // one inside an attribute into a space and the value would not survive a round trip.
    node.setAttribute("q", "a&b<c>\"d'\ne");
    node.setValue("1 < 2 & \"3\"");
    EXPECT_EQ("<n q=\"a&amp;b&lt;c&gt;&quot;d&apos;&#10;e\">1 &lt; 2 &amp; &quot;3&quot;</n>\n", asXML(node));
}

TEST(XMLNodeTest, ChildPathsBacktrackOverChildrenOfTheSameName)
{
    // The first "a" holds only "c" and the second only "b". A search for a/b that settled on the
    // first "a" would fail, so it has to step back and try the next child of that name.
    XMLNode root("r", nullptr);
    root.addChild("a")->addChild("c");
    XMLNode* second = root.addChild("a");
    XMLNode* b = second->addChild("b");
    b->setValue("found");

    EXPECT_EQ(root.getChild(0), root.getChild("a"));
    // Without the true argument the text is not followed as a path, so a/b finds nothing although
    // such a node exists.
    EXPECT_EQ(nullptr, root.getChild("a/b"));
    struct Case
    {
        const char* path;
        const XMLNode* expected;
    };
    // One leading slash makes no difference. A trailing slash leaves an empty last name, which
    // matches no child, and the empty path finds nothing either, not the root itself.
    for (const Case& c : {Case{"a/b", b}, Case{"/a/b", b}, Case{"a", root.getChild(0)},
                          Case{"/a", root.getChild(0)}, Case{"a/", nullptr}, Case{"a/b/", nullptr},
                          Case{"x", nullptr}, Case{"", nullptr}, Case{"a/c", root.getChild(0)->getChild(0)}})
    {
        EXPECT_EQ(c.expected, root.getChild(c.path, true)) << c.path;
    }
    EXPECT_EQ("found", root.getChildValue("a/b", true));
    // This form answers a miss with empty text, which looks the same as a node without a value.
    // The form below reports the miss through its result and leaves the caller's string alone.
    EXPECT_EQ("", root.getChildValue("a/x", true));
    std::string value = "untouched";
    EXPECT_FALSE(root.getChildValueString("a/x", value, true));
    EXPECT_EQ("untouched", value);
    EXPECT_TRUE(root.getChildValueString("a/b", value, true));
    EXPECT_EQ("found", value);
}

TEST(XMLNodeTest, AttributeSearchAndNodeCollectionGoDepthFirst)
{
    XMLNode root("item", nullptr);
    XMLNode* group = root.addChild("group");
    XMLNode* plain = group->addChild("item");
    XMLNode* tagged = group->addChild("item");
    tagged->setAttribute("id", "7");
    root.addChild("item")->setAttribute("id", "7");

    // The search starts at the node itself, but root has no id. The match inside "group" wins over
    // root's later direct child with the same id, because a branch is searched to its end before
    // the next one.
    EXPECT_EQ(tagged, root.getChild("item", "id", "7"));
    EXPECT_EQ(&root, root.getChild("item", "id", "")); // an absent attribute matches the empty text
    EXPECT_EQ(plain, group->getChild("item", "id", ""));
    EXPECT_EQ(nullptr, root.getChild("item", "id", "8"));

    std::vector<XMLNode*> found{nullptr};
    root.findNodes("item", found);
    EXPECT_EQ((std::vector<XMLNode*>{nullptr, &root}), found); // appended, and nothing below a match
    found.clear();
    // "group" does not match itself, so the search goes below it and collects its children in
    // document order.
    group->findNodes("item", found);
    EXPECT_EQ((std::vector<XMLNode*>{plain, tagged}), found);
}

TEST(XMLNodeTest, ChangedNodesHoldOnlyWhatDiffers)
{
    // Builds trees that differ only in attribute k of "grand". The other nodes and attributes are
    // there to show what a difference leaves out.
    auto makeTree = [](const std::string& grandchildValue)
    {
        auto root = std::make_unique<XMLNode>("root", nullptr);
        root->setAttribute("same", "1");
        XMLNode* child = root->addChild("child");
        child->addChild("first");
        child->addChild("grand")->setAttribute("k", grandchildValue).setAttribute("other", "o");
        return root;
    };
    const auto reference = makeTree("old");
    EXPECT_EQ(nullptr, makeTree("old")->getChangedNodes(*reference));

    // The caller owns the result. The tree from makeTree("new") is destroyed at the end of this
    // statement, so the difference must consist of nodes of its own.
    const std::unique_ptr<XMLNode> diff(makeTree("new")->getChangedNodes(*reference));
    ASSERT_TRUE(diff);
    // Unchanged parts are gone: "first", and the attributes "same" and "other". The ancestors of
    // the change stay as bare elements to show where it belongs.
    EXPECT_EQ("<root>\n <child>\n  <grand k=\"new\"/>\n </child>\n</root>\n", asXML(*diff));
    EXPECT_EQ(nullptr, diff->getParent());

    // Extra children and attributes only the reference has are not reported; a changed value is.
    auto changed = makeTree("old");
    changed->addChild("extra")->setAttribute("x", "1");
    // Child 0 is "first", which has no k in the reference, so an attribute that only the changed
    // tree has counts as a difference.
    changed->getChild("child")->getChild(0)->setAttribute("k", "v");
    reference->getChild("child")->setAttribute("onlyThere", "1");
    const std::unique_ptr<XMLNode> valueDiff(changed->getChangedNodes(*reference));
    ASSERT_TRUE(valueDiff);
    EXPECT_EQ("<root>\n <child>\n  <first k=\"v\"/>\n </child>\n</root>\n", asXML(*valueDiff));
    changed->setValue("v2");
    const std::unique_ptr<XMLNode> rootDiff(changed->getChangedNodes(*reference));
    EXPECT_EQ("v2", rootDiff->getValue());
}

TEST(XMLNodeTest, CloneIsDeepAndPointsAtTheSameParent)
{
    XMLNode root("r", nullptr);
    XMLNode* child = root.addChild("c");
    child->setAttribute("a", "1").setValue("v");
    child->addChild("g");

    // The copy knows its parent, but the parent's list of children does not include it. Root will
    // therefore not delete it, and the caller must.
    const std::unique_ptr<XMLNode> copy(child->clone());
    EXPECT_EQ(&root, copy->getParent());
    EXPECT_EQ(1, root.getNumChildren());
    EXPECT_EQ(asXML(*child), asXML(*copy));
    // Only the top of the copy points outside; below it, parents are nodes of the copy.
    EXPECT_EQ(copy.get(), copy->getChild(0)->getParent());
    EXPECT_NE(child->getChild(0), copy->getChild(0));
    copy->getChild(0)->setValue("changed");
    EXPECT_EQ("", child->getChild(0)->getValue());
}

TEST(XMLNodeTest, DetachedChildrenBelongToTheCaller)
{
    auto root = std::make_unique<XMLNode>("r", nullptr);
    // For a moment both root and this pointer would delete the node. popChild ends that by
    // dropping the child without deleting it; the same pattern recurs below with setChild and
    // releaseChildren.
    std::unique_ptr<XMLNode> last(root->addChild("a"));
    root->popChild(); // last is the caller's now
    EXPECT_EQ(0, root->getNumChildren());
    root->popChild(); // nothing to pop

    std::unique_ptr<XMLNode> replaced(root->addChild("b"));
    auto replacement = std::make_unique<XMLNode>("c", nullptr);
    // Passed with get() because setChild can refuse. Ownership is given up only after success is
    // known, and the displaced "b" is left to its holder instead of being deleted.
    EXPECT_EQ(replacement.get(), root->setChild(0, replacement.get()));
    EXPECT_EQ(root.get(), replacement->getParent());
    replacement.release(); // owned by root now

    auto stray = std::make_unique<XMLNode>("s", nullptr);
    // With one child, index 1 is just past the end: setChild replaces but never appends, and the
    // refused node stays with the caller.
    EXPECT_EQ(nullptr, root->setChild(1, stray.get())); // outside the children: nothing adopted
    EXPECT_EQ(nullptr, root->getChild(1));
    EXPECT_EQ(nullptr, root->getChild(-1));
    EXPECT_EQ(nullptr, stray->getParent());

    std::unique_ptr<XMLNode> kept(root->addChild("k"));
    std::unique_ptr<XMLNode> first(root->getChild(0));
    root->releaseChildren();
    EXPECT_EQ(0, root->getNumChildren());
    root.reset(); // deletes none of the released nodes; the sanitizer reports any double delete or leak
    EXPECT_EQ("k", kept->getName());
}

TEST(XMLNodeTest, PropertiesAndAttributeAccess)
{
    XMLNode node("n", nullptr);
    EXPECT_TRUE(node.isEmpty());
    EXPECT_FALSE(node.isPrimitive());
    node.setValue("v");
    EXPECT_TRUE(node.isPrimitive());
    // getAttributes gives access to the node's own map, so this write changes the node. One
    // attribute is enough to make a node with a value no longer primitive.
    node.getAttributes()["a"] = "1";
    EXPECT_FALSE(node.isPrimitive());
    EXPECT_FALSE(node.isEmpty());
    EXPECT_TRUE(node.is("n"));
    EXPECT_FALSE(node.is("N"));

    // Names and values alternate and a null pointer ends the list, the form in which expat
    // delivers attributes. "a" already exists and is overwritten, so the count below is 2, not 3.
    const char* attributes[] = {"a", "2", "b", "3", nullptr};
    node.setAttributes(attributes);
    EXPECT_EQ(2, node.getNumAttributes());
    EXPECT_EQ("2", node["a"]);
    EXPECT_EQ("", node.getAttributeValue("c"));
    std::string value = "untouched";
    EXPECT_FALSE(node.getAttributeValueString("c", value));
    EXPECT_EQ("untouched", value);
    EXPECT_TRUE(node.getAttributeValueString("b", value));
    EXPECT_EQ("3", value);
}

} // namespace
} // namespace xml_parser
} // namespace quorvis
