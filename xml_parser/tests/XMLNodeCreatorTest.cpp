// Building trees from XML, the builder's options, failures, and writing a tree back.
#include "xml_parser/XMLNodeCreator.h"
#include "logging/testing/LogCapture.h"
#include "xml_parser/XMLNode.h"
#include "xml_parser/tests/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace quorvis
{
namespace xml_parser
{
namespace
{

using logging::testing::LogCapture;
using test::writeFixture;

// Parses a whole document that is expected to be valid and takes over its tree. The creator may go
// at the end of this function because its destructor frees only the parser. A failed parse gives a
// null pointer, so callers check the result before using it.
std::unique_ptr<XMLNode> build(const std::string& text, bool prune = false, bool toAttributes = false)
{
    XMLNodeCreator creator;
    creator.setPruneEmptyTags(prune);
    creator.setCreateAttributesFromPrimitiveChildren(toAttributes);
    std::istringstream input(text);
    // EXPECT and not ASSERT, because ASSERT macros return without a value and so do not compile in
    // a function that returns one.
    EXPECT_EQ(1, creator.parse(input)) << text;
    EXPECT_EQ(nullptr, creator.getCurrentNode());
    return std::unique_ptr<XMLNode>(creator.getRoot());
}

std::string asXML(const XMLNode& node)
{
    std::ostringstream out;
    node.asXML(out, 0);
    return out.str();
}

TEST(XMLNodeCreatorTest, BuildsNamesAttributesValuesAndChildren)
{
    const auto root = build("<agent name='a' class=\"b\"><Translate>1 2 3</Translate><c/>\n</agent>");
    ASSERT_TRUE(root);
    EXPECT_EQ("agent", root->getName());
    EXPECT_EQ(nullptr, root->getParent());
    EXPECT_EQ("a", root->getAttributeValue("name"));
    EXPECT_EQ("b", root->getAttributeValue("class"));
    ASSERT_EQ(2, root->getNumChildren());
    EXPECT_EQ("1 2 3", root->getChildValue("Translate"));
    // Child 1 is the empty element c; its parent pointer must lead to the very node that lists it.
    EXPECT_EQ(root.get(), root->getChild(1)->getParent());
    EXPECT_EQ("\n", root->getValue()); // text between children belongs to the parent
}

TEST(XMLNodeCreatorTest, PruningRemovesEmptyElementsUpwardsButKeepsTheRoot)
{
    struct Case
    {
        const char* input;
        const char* written;
    };
    // In the first case e goes, which leaves p empty when it closes, so p goes too, while k stays
    // for its attribute. In the second the blank is p's value and keeps p. In the third everything
    // below the root goes, and the root is written as an empty element.
    for (const Case& c :
         {Case{"<r><p><e/></p><k a='1'/></r>", "<r>\n <k a=\"1\"/>\n</r>\n"},
          Case{"<r><p> <e/></p></r>", "<r>\n <p> </p>\n</r>\n"}, Case{"<r><p><e/></p></r>", "<r/>\n"}})
    {
        const auto root = build(c.input, true);
        ASSERT_TRUE(root);
        EXPECT_EQ(c.written, asXML(*root)) << c.input;
    }
    EXPECT_EQ(1, build("<r><e/></r>")->getNumChildren()); // off by default
}

TEST(XMLNodeCreatorTest, PrimitiveChildrenBecomeAttributesOncePerName)
{
    // The first x becomes an attribute. The second finds that name taken and stays a child, z
    // stays because it has an attribute of its own, and e because it has no value. The children
    // left are therefore x, z and e at positions 0 to 2.
    const auto root = build("<p><x>5</x><x>6</x><y> w </y><z a='1'>t</z><e/></p>", false, true);
    ASSERT_TRUE(root);
    EXPECT_EQ("5", root->getAttributeValue("x"));
    EXPECT_EQ(" w ", root->getAttributeValue("y"));
    ASSERT_EQ(3, root->getNumChildren());
    EXPECT_EQ("6", root->getChild(0)->getValue());
    EXPECT_EQ("z", root->getChild(1)->getName());
    EXPECT_EQ("e", root->getChild(2)->getName());

    const auto plain = build("<p><x>5</x></p>");
    EXPECT_EQ(1, plain->getNumChildren());
    EXPECT_FALSE(plain->hasAttribute("x"));
    // A primitive root stays an element.
    EXPECT_EQ("v", build("<r>v</r>", false, true)->getValue());
}

TEST(XMLNodeCreatorTest, FailedParseReportsAndLeavesNoPartialTree)
{
    LogCapture log({"parser"}, logging::LEVEL_WARN);
    XMLNodeCreator creator;
    // The wrong end tag stands at offset 607, behind the long text, so nodes for a and b already
    // exist when the parse fails and have to be removed.
    std::istringstream input("<a>\n<b>" + std::string(600, 'x') + "</c></a>");
    EXPECT_EQ(0, creator.parse(input));
    EXPECT_TRUE(input.eof()); // the stream is read to its end
    EXPECT_EQ(nullptr, creator.getRoot());
    EXPECT_EQ(nullptr, creator.getCurrentNode());
    EXPECT_EQ("mismatched tag", creator.getErrorString());
    const auto errors = log.entriesOn("parser", logging::LEVEL_ERROR);
    ASSERT_EQ(1u, errors.size());
    EXPECT_THAT(errors[0].message, testing::HasSubstr("line 2"));

    // Empty input is a failure too, since a document needs a root element.
    XMLNodeCreator empty;
    std::istringstream nothing("");
    EXPECT_EQ(0, empty.parse(nothing));
    EXPECT_EQ("no element found", empty.getErrorString());
    EXPECT_EQ(nullptr, empty.getRoot());
}

TEST(XMLNodeCreatorTest, SecondDocumentNeedsResetAndKeepsTheFirstTree)
{
    XMLNodeCreator creator;
    ASSERT_EQ(1, creator.parse("<first/>", true));
    // The tree now belongs to `first` although the creator still points to it. Neither the refused
    // parse nor reset may delete it, or it would be freed twice.
    std::unique_ptr<XMLNode> first(creator.getRoot());
    EXPECT_EQ(0, creator.parse("<second/>", true));
    EXPECT_EQ(first.get(), creator.getRoot()); // refused, and the first tree is untouched
    creator.reset();
    EXPECT_EQ(nullptr, creator.getRoot());
    ASSERT_EQ(1, creator.parse("<second/>", true));
    std::unique_ptr<XMLNode> second(creator.getRoot());
    EXPECT_EQ("first", first->getName());
    EXPECT_EQ("second", second->getName());
}

TEST(XMLNodeCreatorTest, PartsAndBuffersBuildOneDocument)
{
    XMLNodeCreator creator;
    const std::string text = "<a><b>12</b></a>";
    // The first six characters are "<a><b>", and false says that more follows, so b is still open
    // between the two calls.
    ASSERT_EQ(1, creator.parse(text.data(), 6, false)); // ends inside the text of b
    EXPECT_EQ("b", creator.getCurrentNode()->getName());
    ASSERT_EQ(1, creator.parse(text.data() + 6, static_cast<int>(text.size()) - 6, true));
    std::unique_ptr<XMLNode> root(creator.getRoot());
    EXPECT_EQ("12", root->getChildValue("b"));
}

TEST(XMLNodeCreatorTest, StopParsingEndsTheDocument)
{
    class StopAtB : public XMLNodeCreator
    {
    public:
        void startElement(const char* name, const char** attributes) override
        {
            // The base call comes first, so a and b are in the tree when the parser stops; the
            // null root below shows that stopping drops a partial tree just as an XML error does.
            XMLNodeCreator::startElement(name, attributes);
            if (std::string(name) == "b")
            {
                EXPECT_EQ(1, stopParsing());
            }
        }
    };
    StopAtB creator;
    EXPECT_EQ(0, creator.parse("<a><b/><c/></a>", true));
    EXPECT_EQ(nullptr, creator.getRoot());
    EXPECT_EQ(0, creator.stopParsing()); // already finished
}

TEST(XMLNodeCreatorTest, ExceptionFromABuilderCallbackLeavesParseWithoutLeaks)
{
    class ThrowAtC : public XMLNodeCreator
    {
    public:
        void startElement(const char* name, const char** attributes) override
        {
            // Thrown before the base call, so c never gets a node, while a and b are already
            // built.
            if (std::string(name) == "c")
            {
                throw std::runtime_error("refused");
            }
            XMLNodeCreator::startElement(name, attributes);
        }
    };
    ThrowAtC creator;
    EXPECT_THROW(creator.parse("<a><b>t</b><c/></a>", true), std::runtime_error);
    EXPECT_EQ(nullptr, creator.getRoot()); // the partial tree is gone; the sanitizer checks it was freed
    // A parser that was stopped cannot take another document; reset supplies a fresh one, and the
    // creator is usable again after the exception.
    creator.reset();
    ASSERT_EQ(1, creator.parse("<a><b/></a>", true));
    // A finished tree is the caller's, and here no smart pointer holds it.
    delete creator.getRoot();
}

TEST(XMLNodeCreatorTest, EveryTruncationOfADocumentFailsCleanly)
{
    const std::string text = "<?xml version=\"1.0\"?>\n<scenario name=\"s &amp; t\">\n <model path=\"a.ive\">"
                             "\xC3\xA9t\xC3\xA9</model>\n <list><item/><item>x</item></list>\n</scenario>\n";
    // The document is complete once the root's end tag is closed. Only the final line feed
    // follows, so the last length tried is the single one that must succeed.
    const std::string::size_type complete = text.rfind('>') + 1;
    // The cuts also fall inside the declaration, the entity and the two-byte characters. Length 0
    // is the empty document.
    for (std::string::size_type length = 0; length < text.size(); ++length)
    {
        XMLNodeCreator creator;
        std::istringstream input(text.substr(0, length));
        const int result = creator.parse(input);
        // Takes the tree in the successful round; after a failure it holds null.
        std::unique_ptr<XMLNode> root(creator.getRoot());
        EXPECT_EQ(length >= complete ? 1 : 0, result) << length;
        EXPECT_EQ(result == 1, root != nullptr) << length;
    }
}

// A tree with the characters that need escaping, non-ASCII text, and whitespace layout.
std::unique_ptr<XMLNode> awkwardTree()
{
    auto root = std::make_unique<XMLNode>("scenario", nullptr);
    root->setAttribute("name", "Fish & \"Chips\" <1>");
    XMLNode* model = root->addChild("model");
    model->setAttribute("path", "C:\\models\\'a'.ive");
    // A parser turns a literal line feed or tab in an attribute into a blank, so this value
    // survives only if both are written as character references.
    model->setAttribute("note", "line1\nline2\ttab");
    // The letter e is spelled \x65 because a plain e after \x9F would be read as another digit of
    // that hexadecimal escape.
    model->setValue("Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC 5 < 6 && 7 > 3");
    XMLNode* list = root->addChild("list");
    // Blanks around a leaf's value are content, so the writer may not add to them or trim them.
    list->addChild("item")->setValue(" padded ");
    list->addChild("item");
    return root;
}

// Two trees agree on names, attributes and leaf values, in order.
void expectSameTree(const XMLNode& expected, const XMLNode& actual)
{
    EXPECT_EQ(expected.getName(), actual.getName());
    EXPECT_EQ(expected.getAttributes(), actual.getAttributes()) << expected.getName();
    // Must end this call on a mismatch: the loop below would otherwise dereference the null that
    // getChild answers for a missing position.
    ASSERT_EQ(expected.getNumChildren(), actual.getNumChildren()) << expected.getName();
    // A parent's value is not compared, because after reading back it holds the line breaks and
    // indentation that the writer put between the children.
    if (expected.getNumChildren() == 0)
    {
        EXPECT_EQ(expected.getValue(), actual.getValue()) << expected.getName();
    }
    for (int i = 0; i < expected.getNumChildren(); ++i)
    {
        expectSameTree(*expected.getChild(i), *actual.getChild(i));
    }
}

TEST(XMLNodeCreatorTest, WrittenTreesReadBackTheSameAndStayStable)
{
    const auto original = awkwardTree();
    for (const bool branchStyle : {false, true})
    {
        std::ostringstream written;
        branchStyle ? original->printBranch(written, 0) : original->asXML(written, 0);
        const auto reread = build(written.str());
        ASSERT_TRUE(reread) << written.str();
        expectSameTree(*original, *reread);

        // Writing the re-read tree gives the same text: the layout whitespace does not pile up.
        std::ostringstream rewritten;
        // The re-read parents now hold layout whitespace as their value. asXML leaves out such a
        // value and printBranch writes no parent value at all, which is why both texts can match.
        branchStyle ? reread->printBranch(rewritten, 0) : reread->asXML(rewritten, 0);
        EXPECT_EQ(written.str(), rewritten.str());
    }
}

TEST(XMLNodeCreatorTest, MultiByteCharactersAcrossStreamBlocksArriveWhole)
{
    // Each three-byte character is split by a 256-byte block boundary somewhere in the run.
    std::string text;
    for (int i = 0; i < 200; ++i)
    {
        text += "\xE2\x82\xAC"; // €
    }
    // The attribute text starts at byte 6, so the boundary at 256 lies 250 bytes into it, one byte
    // into a character. The element text starts at byte 608, and the boundary at 768 lies 160
    // bytes into it, again one byte into a character.
    const auto root = build("<a v='" + text + "'>" + text + "</a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(text, root->getAttributeValue("v"));
    EXPECT_EQ(text, root->getValue());
}

// A tree whose texts hold every control character that XML 1.0 does not allow, and the three it does.
std::unique_ptr<XMLNode> controlCharacterTree()
{
    std::string forbidden;
    // Codes 1 to 31 without the three allowed ones leave 28 characters.
    for (char c = 1; c < 0x20; ++c)
    {
        if (c != '\t' && c != '\n' && c != '\r')
        {
            forbidden += c;
        }
    }
    auto root = std::make_unique<XMLNode>("root", nullptr);
    root->addChild("text")->setValue("a" + forbidden + "b\tc\nd");
    // The carriage return is a case of its own: parsers turn a literal CR LF pair into one line
    // feed, so it comes back only from a character reference.
    root->addChild("attribute")->setAttribute("v", std::string("x\x01y\r\nz\x1f"));
    root->addChild("clean")->setValue("plain");
    return root;
}

TEST(XMLNodeCreatorTest, ForbiddenControlCharactersAreWrittenAsReplacementCharactersWithOneWarning)
{
    const std::string replacement = "\xEF\xBF\xBD";
    std::string replacedRun;
    // Runs from 1 to 28, one replacement for each forbidden character in the text.
    for (int i = 1; i < 0x20 - 3; ++i) // 0x01 to 0x1F but tab, line feed and carriage return
    {
        replacedRun += replacement;
    }
    for (const bool branchStyle : {false, true})
    {
        // Created anew in each round, so the warnings of one style are not counted for the other.
        LogCapture log({"parser"}, logging::LEVEL_WARN);
        const auto tree = controlCharacterTree();
        std::ostringstream written;
        branchStyle ? tree->printBranch(written, 0) : tree->asXML(written, 0);
        const auto reread = build(written.str());
        ASSERT_TRUE(reread) << written.str();
        EXPECT_EQ("a" + replacedRun + "b\tc\nd", reread->getChild("text")->getValue());
        EXPECT_EQ("x" + replacement + "y\r\nz" + replacement,
                  reread->getChild("attribute")->getAttributeValue("v"));
        EXPECT_EQ("plain", reread->getChild("clean")->getValue());

        const auto warnings = log.messages("parser", logging::LEVEL_WARN);
        // One warning for each affected element, however many characters were replaced: 28 in the
        // first and two in the second. The children are written in order, so the one for "text"
        // comes first, and "clean" causes none.
        ASSERT_EQ(2u, warnings.size());
        EXPECT_THAT(warnings[0], testing::HasSubstr("Element text "));
        EXPECT_THAT(warnings[1], testing::HasSubstr("Element attribute "));
    }
}

TEST(XMLNodeCreatorTest, WrittenFilesAreWellFormedForXmllint)
{
    // Asserted first, so that a missing tool fails with this hint and not as malformed output.
    ASSERT_EQ(0, std::system("command -v xmllint >/dev/null 2>&1"))
        << "xmllint is not installed (scripts/install-deps.sh installs it)";
    const auto tree = awkwardTree();
    // The tree owns its children, so ownership is released to it, and one document covers both
    // escaping and replaced characters.
    tree->addChild(controlCharacterTree().release());
    std::ostringstream asXml;
    std::ostringstream asBranch;
    // Indent 1 puts a blank before the root's start tag, so leading whitespace is checked as well.
    tree->asXML(asXml, 1);
    tree->printBranch(asBranch, 0);
    for (const auto& [name, text] :
         {std::pair{"asxml.xml", asXml.str()}, std::pair{"branch.xml", asBranch.str()}})
    {
        const std::string path = writeFixture(name, text);
        // xmllint exits with 0 only for a well-formed file; --noout keeps it from printing the
        // document.
        EXPECT_EQ(0, std::system(("xmllint --noout " + path).c_str())) << text;
    }
}

} // namespace
} // namespace xml_parser
} // namespace quorvis
