// The path-keyed reader and its handlers, driven by small files.
#include "xml_parser/XMLReader.h"
#include "logging/testing/LogCapture.h"
#include "xml_parser/XMLHandler.h"
#include "xml_parser/tests/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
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
using testing::HasSubstr;

// Runs `onSetData` with itself whenever its element closes, so a test can read the recordings there.
class ProbeHandler : public XMLHandler
{
public:
    // The callback may be left out; the handler then only counts its calls.
    explicit ProbeHandler(const std::string& basePath, std::function<void(ProbeHandler&)> onSetData = {})
        : XMLHandler(basePath), onSetData(std::move(onSetData))
    {
    }
    ~ProbeHandler() override = default;

    std::string text(const std::string& path, int index) const
    {
        std::string data = "<none>";
        getData(path, data, index);
        return data;
    }

    // How often setData has run. Tests check it because their expectations sit inside the callback
    // and would pass unnoticed if it never ran.
    int calls = 0;

protected:
    void setData() override
    {
        // Counted before the callback runs, so a call that ends in an exception is included.
        ++calls;
        // Calling an empty std::function throws std::bad_function_call, hence the check.
        if (onSetData)
        {
            onSetData(*this);
        }
    }

private:
    // Copied along with the handler, including references it has captured, so a copy must not run
    // it after those variables are gone.
    std::function<void(ProbeHandler&)> onSetData;
};

// Goes through a file because parse takes a path. The result is that of parse: false when the
// document could not be read to its end.
bool parseText(XMLReader& reader, const std::string& content)
{
    return reader.parse(writeFixture("doc.xml", content));
}

TEST(XMLReaderTest, RecordsCountsTextsAttributesAndChildNames)
{
    ProbeHandler handler("/config",
                         [](ProbeHandler& h)
                         {
                             EXPECT_EQ(2, h.getTagCount("/config/x"));
                             EXPECT_EQ("5", h.text("/config/x", 0));
                             EXPECT_EQ("7", h.text("/config/x", 1));
                             int a = 0;
                             EXPECT_TRUE(h.getValue("/config", "a", a, 0));
                             EXPECT_EQ(1, a);
                             // Child elements are counted one by one, not by distinct name: the
                             // two "x" give 2.
                             EXPECT_EQ(2u, h.getNumChildTags("/config", 0));
                             EXPECT_EQ(2u, h.getNumChildTagsWithName("/config", "x", 0));
                             EXPECT_EQ(0u, h.getNumChildTagsWithName("/config", "y", 0));
                             EXPECT_EQ(0, h.getTagCount("/config/never"));
                         });
    XMLReader reader;
    // The reader gets only the address of an object on the test's stack, so the handler has to
    // live for as long as the reader parses with it.
    reader.registerHandler(&handler);
    ASSERT_TRUE(parseText(reader, R"(<config a="1"><x>5</x><x>7</x></config>)"));
    EXPECT_EQ(1, handler.calls);
    // Recordings live only during setData.
    EXPECT_EQ(0, handler.getTagCount("/config/x"));
    // Empty again once the elements have closed. Later tests use the same check to show that a
    // failed parse leaves no open path behind.
    EXPECT_EQ("", reader.getTagListAsString());
}

TEST(XMLReaderTest, IndicesCountEveryElementOfAPathWhateverItsParent)
{
    // The index runs through the whole section and does not restart in each parent: the first "g"
    // supplies elements 0 and 1 of /r/g/e, the second "g" supplies element 2.
    ProbeHandler handler("/r",
                         [](ProbeHandler& h)
                         {
                             EXPECT_EQ(3, h.getTagCount("/r/g/e"));
                             EXPECT_EQ("first", h.text("/r/g/e", 0));
                             EXPECT_EQ("third", h.text("/r/g/e", 2));
                             // The parent is chosen by its own index: "g" 0 has two children, "g"
                             // 1 has one.
                             EXPECT_EQ(2u, h.getNumChildTags("/r/g", 0));
                             EXPECT_EQ(1u, h.getNumChildTags("/r/g", 1));
                             std::string id;
                             // Attributes use the element's index too. The id is found at 2
                             // although it is the first id in the document, because the elements
                             // before it count even without one.
                             EXPECT_TRUE(h.getAttributeString("/r/g/e", "id", id, 2));
                             EXPECT_EQ("c", id);
                         });
    XMLReader reader;
    reader.registerHandler(&handler);
    ASSERT_TRUE(parseText(reader, "<r><g><e>first</e><e/></g><g><e id='c'>third</e></g></r>"));
    EXPECT_EQ(1, handler.calls);
}

TEST(XMLReaderTest, ElementsWithFullStopsInTheirNamesKeepTheirOwnRecordings)
{
    // These names would collide if path, index and attribute name were simply joined with full
    // stops: attribute "b" of element 0 of /r/a would give /r/a.0.b, which is also the path of the
    // third element.
    ProbeHandler handler("/r",
                         [](ProbeHandler& h)
                         {
                             EXPECT_EQ(1, h.getTagCount("/r/a"));
                             EXPECT_EQ("first", h.text("/r/a", 0));
                             EXPECT_EQ(1, h.getTagCount("/r/a.0"));
                             EXPECT_EQ("second", h.text("/r/a.0", 0));
                             EXPECT_EQ(1, h.getTagCount("/r/a.0.b"));
                             EXPECT_EQ("third", h.text("/r/a.0.b", 0));
                             std::string value;
                             EXPECT_TRUE(h.getAttributeString("/r/a", "b", value, 0));
                             EXPECT_EQ("attribute", value);
                             EXPECT_FALSE(h.getAttributeString("/r/a.0", "b", value, 0));
                             EXPECT_EQ(3u, h.getNumChildTags("/r", 0));
                             // The elements whose names begin with "a." are siblings of "a" and
                             // must not be taken for its children.
                             EXPECT_EQ(0u, h.getNumChildTags("/r/a", 0));
                         });
    XMLReader reader;
    reader.registerHandler(&handler);
    ASSERT_TRUE(parseText(reader, "<r><a b='attribute'>first</a><a.0>second</a.0><a.0.b>third</a.0.b></r>"));
    EXPECT_EQ(1, handler.calls);
}

TEST(XMLReaderTest, CharacterDataKeepsWhitespaceAndSkipsChildren)
{
    ProbeHandler handler("/a",
                         [](ProbeHandler& h)
                         {
                             // The pieces before and after the children are joined: "1" and " 2"
                             // give "1 2", while the text inside "c" and "d" stays with those
                             // elements.
                             EXPECT_EQ("1 2", h.text("/a", 0));
                             // An element without character data has no text recorded at all, so
                             // the marker remains.
                             EXPECT_EQ("<none>", h.text("/a/b", 0));
                             EXPECT_EQ(" 5 ", h.text("/a/c", 0));
                             // Expat may deliver one run of text in several calls, for instance
                             // around an entity, so the pieces have to be appended rather than
                             // replace one another.
                             EXPECT_EQ("x & y < z", h.text("/a/d", 0));
                         });
    XMLReader reader;
    reader.registerHandler(&handler);
    ASSERT_TRUE(parseText(reader, "<a>1<b/><c> 5 </c> 2<d>x &amp; y &lt; z</d></a>"));
    EXPECT_EQ(1, handler.calls);
}

TEST(XMLReaderTest, InnerHandlerTakesItsSubtreeAndOuterSeesOnlyItsName)
{
    std::vector<std::string> events;
    // Runs when "dis" closes, which is before "config" closes, so its event comes first even
    // though this handler is registered second.
    ProbeHandler dis("/config/dis",
                     [&](ProbeHandler& h) { events.push_back("dis port=" + h.text("/config/dis/port", 0)); });
    ProbeHandler config("/config",
                        [&](ProbeHandler& h)
                        {
                            events.push_back("config");
                            EXPECT_EQ(1u, h.getNumChildTagsWithName("/config", "dis", 0));
                            EXPECT_EQ(1u, h.getNumChildTagsWithName("/config", "other", 0));
                            // The inner handler's elements are not recorded for the outer one.
                            // Only the name "dis" remains visible, as a child of /config, while
                            // "other", which has no handler of its own, is recorded here as usual.
                            EXPECT_EQ(0, h.getTagCount("/config/dis"));
                            EXPECT_EQ(0, h.getTagCount("/config/dis/port"));
                            EXPECT_EQ(1, h.getTagCount("/config/other"));
                        });
    // Its element does not occur in the document, so setData never runs: a missing section is met
    // with silence, not with an empty call.
    ProbeHandler absent("/config/absent");
    XMLReader reader;
    reader.registerHandler(&config);
    reader.registerHandler(&dis);
    reader.registerHandler(&absent);
    ASSERT_TRUE(parseText(reader, "<config><dis><port>3000</port></dis><other/></config>"));
    EXPECT_EQ((std::vector<std::string>{"dis port=3000", "config"}), events);
    EXPECT_EQ(0, absent.calls);
}

TEST(XMLReaderTest, RepeatedBasePathRunsOncePerOccurrenceWithThatOccurrenceAlone)
{
    std::vector<std::string> names;
    ProbeHandler entry("/list/entry",
                       [&](ProbeHandler& h)
                       {
                           // The recordings are dropped after each occurrence, so the count is 1
                           // both times and index 0 means the entry that has just closed. Without
                           // that, the second entry would report two items instead of none.
                           EXPECT_EQ(1, h.getTagCount("/list/entry"));
                           std::string name;
                           EXPECT_TRUE(h.getAttributeString("/list/entry", "name", name, 0));
                           names.push_back(name + ":" + std::to_string(h.getTagCount("/list/entry/item")));
                       });
    XMLReader reader;
    reader.registerHandler(&entry);
    // No handler covers "list" itself; a section is found below elements that nobody handles.
    ASSERT_TRUE(parseText(reader, "<list><entry name='a'><item/><item/></entry><entry name='b'/></list>"));
    EXPECT_EQ((std::vector<std::string>{"a:2", "b:0"}), names);
}

TEST(XMLReaderTest, LaterHandlerOfTheSamePathReplacesTheEarlier)
{
    ProbeHandler first("/a");
    ProbeHandler second("/a");
    XMLReader reader;
    reader.registerHandler(&first);
    reader.registerHandler(&second);
    ASSERT_TRUE(parseText(reader, "<a/>"));
    // One path has one handler. The earlier one is not called at all, rather than called first.
    EXPECT_EQ(0, first.calls);
    EXPECT_EQ(1, second.calls);
}

// One attribute text read through each typed form.
struct ValueCase
{
    std::string text;
    // When a found flag is false, the value next to it is not used: the test then expects the
    // variable to keep its preset.
    bool intFound;
    int intValue;
    bool unsignedFound;
    unsigned int unsignedValue;
    // Stands for float as well as double, so a row's number has to suit both.
    bool doubleFound;
    double doubleValue;
    // Has no found flag, because reading as bool succeeds for every attribute that exists, with
    // false for whatever is not accepted as true.
    bool boolValue;
};

class GetValueTest : public testing::TestWithParam<ValueCase>
{
};

TEST_P(GetValueTest, ConvertsLikeAStreamAndRefusesNonNumbers)
{
    const ValueCase& c = GetParam();
    ProbeHandler handler("/a",
                         [&](ProbeHandler& h)
                         {
                             // The presets are values that no row expects, so a refused read that
                             // still wrote to its variable would be noticed.
                             int i = -99;
                             EXPECT_EQ(c.intFound, h.getValue("/a", "v", i, 0));
                             EXPECT_EQ(c.intFound ? c.intValue : -99, i);
                             unsigned int u = 99;
                             EXPECT_EQ(c.unsignedFound, h.getValue("/a", "v", u, 0));
                             EXPECT_EQ(c.unsignedFound ? c.unsignedValue : 99u, u);
                             double d = -99.0;
                             EXPECT_EQ(c.doubleFound, h.getValue("/a", "v", d, 0));
                             EXPECT_DOUBLE_EQ(c.doubleFound ? c.doubleValue : -99.0, d);
                             float f = -99.0f;
                             EXPECT_EQ(c.doubleFound, h.getValue("/a", "v", f, 0));
                             EXPECT_FLOAT_EQ(c.doubleFound ? static_cast<float>(c.doubleValue) : -99.0f, f);
                             // Starts as the opposite of the expected value, so the check fails if
                             // the read reports success without writing, even where false is
                             // expected.
                             bool b = !c.boolValue;
                             EXPECT_TRUE(h.getValue("/a", "v", b, 0));
                             EXPECT_EQ(c.boolValue, b);
                             std::string s;
                             EXPECT_TRUE(h.getValue("/a", "v", s, 0));
                             EXPECT_EQ(c.text, s);
                             // The form with a default returns the number itself and falls back to
                             // 42 exactly where the int form above refuses.
                             EXPECT_EQ(c.intFound ? c.intValue : 42, h.getValue("/a", "v", 42, 0));
                         });
    XMLReader reader;
    reader.registerHandler(&handler);
    LogCapture log({"parser"}, logging::LEVEL_WARN);
    // The text goes into the markup unescaped, so a row must not contain a double quote, an
    // ampersand or a less-than sign.
    ASSERT_TRUE(parseText(reader, "<a v=\"" + c.text + "\"/>"));
    ASSERT_EQ(1, handler.calls);
    // One refused number form is enough for a warning. "-3" reads as int and double but not as
    // unsigned, so it warns; "1" suits every form and must leave the log without warnings.
    const bool anyRefused = !c.intFound || !c.unsignedFound || !c.doubleFound;
    EXPECT_EQ(anyRefused, !log.entriesOn("parser", logging::LEVEL_WARN).empty());
}

// Numbers skip leading blanks and stop at the first character that does not fit: "7abc" gives 7,
// and "2.5" as an int gives 2. A negative number is refused as unsigned instead of wrapping round.
// 4294967296 is 2^32, one more than a 32-bit unsigned int holds, so only the floating-point forms
// take it. For bool only the exact text "true" counts: "1", "True" and "true " with a trailing
// blank all give false.
INSTANTIATE_TEST_SUITE_P(Texts, GetValueTest,
                         testing::Values(ValueCase{"1", true, 1, true, 1u, true, 1.0, false},
                                         ValueCase{" 5 ", true, 5, true, 5u, true, 5.0, false},
                                         ValueCase{"7abc", true, 7, true, 7u, true, 7.0, false},
                                         ValueCase{"2.5", true, 2, true, 2u, true, 2.5, false},
                                         ValueCase{"-3", true, -3, false, 0u, true, -3.0, false},
                                         ValueCase{"4294967296", false, 0, false, 0u, true, 4294967296.0,
                                                   false},
                                         ValueCase{"abc", false, 0, false, 0u, false, 0.0, false},
                                         ValueCase{"", false, 0, false, 0u, false, 0.0, false},
                                         ValueCase{"true", false, 0, false, 0u, false, 0.0, true},
                                         ValueCase{"True", false, 0, false, 0u, false, 0.0, false},
                                         ValueCase{"yes", false, 0, false, 0u, false, 0.0, false},
                                         ValueCase{"true ", false, 0, false, 0u, false, 0.0, false}));

TEST(XMLReaderTest, MissingAttributeLeavesEveryFormsValueAlone)
{
    ProbeHandler handler("/a",
                         [](ProbeHandler& h)
                         {
                             int i = 3;
                             std::string s = "kept";
                             bool b = true;
                             EXPECT_FALSE(h.getValue("/a", "missing", i, 0));
                             EXPECT_FALSE(h.getValue("/a", "missing", s, 0));
                             // The attribute exists on element 0, but index 1 has no element. That
                             // is a miss like an absent attribute, so b keeps true instead of
                             // becoming false.
                             EXPECT_FALSE(h.getValue("/a", "v", b, 1)); // no second element
                             EXPECT_EQ(3, i);
                             EXPECT_EQ("kept", s);
                             EXPECT_TRUE(b);
                             EXPECT_EQ(8u, h.getValue("/a", "missing", 8u, 0));
                             // Spelled as a std::string so that the default has the type being
                             // read and is not passed as a character pointer.
                             EXPECT_EQ("default", h.getValue("/a", "missing", std::string("default"), 0));
                         });
    XMLReader reader;
    reader.registerHandler(&handler);
    ASSERT_TRUE(parseText(reader, "<a v='1'/>"));
    EXPECT_EQ(1, handler.calls);
}

// Builds a document whose total size is exactly `size` bytes, with `marker` starting at byte `offset`.
std::string documentOfSize(std::size_t size, const std::string& marker, std::size_t offset)
{
    // These 6 bytes come before the padding, so offset must be at least 6; a smaller one would
    // wrap round in the unsigned subtraction below and ask for a gigantic string.
    const std::string head = "<a t=\"";
    const std::string middle = "\">";
    const std::string tail = "</a>";
    std::string doc = head + std::string(offset - head.size(), 'x') + marker + middle;
    // Fills the element's text up to the wanted size. For size 512, offset 100 and the 5-byte
    // marker, 6 + 94 + 5 + 2 = 107 bytes are written so far, and 512 - 107 - 4 = 401 fill bytes
    // remain. The size must leave room for the tail.
    doc += std::string(size - doc.size() - tail.size(), 'y') + tail;
    return doc;
}

TEST(XMLReaderTest, BlockBoundariesLoseNothing)
{
    // 512 bytes: one full block, then an empty last part. 1100 bytes: a UTF-8 character split across
    // the first boundary of the attribute.
    const std::string accented = "\xC3\xA9\xE2\x82\xAC"; // é€
    // With offset 511 the two bytes of the first accented letter are bytes 511 and 512: the last
    // of the first 512-byte block and the first of the next.
    for (const auto& [size, offset] :
         std::vector<std::pair<std::size_t, std::size_t>>{{512, 100}, {1100, 511}})
    {
        // Filled inside the callback and compared after parsing, since the recordings themselves
        // are gone by then.
        std::string attribute;
        std::string text;
        ProbeHandler handler("/a",
                             [&](ProbeHandler& h)
                             {
                                 h.getAttributeString("/a", "t", attribute, 0);
                                 text = h.text("/a", 0);
                             });
        XMLReader reader;
        reader.registerHandler(&handler);
        const std::string doc = documentOfSize(size, accented, offset);
        ASSERT_EQ(size, doc.size());
        ASSERT_TRUE(parseText(reader, doc)) << size;
        EXPECT_EQ(1, handler.calls);
        // The 6 is the length of the opening text before the padding, which is not part of the
        // attribute.
        EXPECT_EQ(std::string(offset - 6, 'x') + accented, attribute);
        // Subtracts the markup after the marker, 2 bytes before the text and 4 after it: 401 bytes
        // of text remain for the first document and 578 for the second.
        EXPECT_EQ(size - (offset + accented.size() + 2) - 4, text.size());
    }
}

TEST(XMLReaderTest, EmptyFileFailsWithExpatsMessageOnStandardOutputAndAnErrorLog)
{
    XMLReader reader;
    LogCapture log({"parser"}, logging::LEVEL_WARN);
    const std::string path = writeFixture("empty.xml", "");
    // Capturing has to start before parse prints, and fetching the text further down ends it.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(reader.parse(path));
    EXPECT_EQ("XML Parser error on line 1: no element found\n", testing::internal::GetCapturedStdout());
    const auto errors = log.entriesOn("parser", logging::LEVEL_ERROR);
    // Stops the test here if the entry is missing, because the lines below index into the list.
    ASSERT_EQ(1u, errors.size());
    EXPECT_THAT(errors[0].message, HasSubstr(path));
    // Expat counts lines from 1 but columns from 0, so this is the very start of the file.
    EXPECT_THAT(errors[0].message, HasSubstr("line 1, column 0"));
}

TEST(XMLReaderTest, UnopenableFileFailsSilently)
{
    ProbeHandler handler("/a");
    XMLReader reader;
    reader.registerHandler(&handler);
    LogCapture log({"parser"}, logging::LEVEL_WARN);
    testing::internal::CaptureStdout();
    // The false result is the only sign checked for here: nothing is printed and no error is
    // logged, unlike a file that opens but cannot be parsed.
    EXPECT_FALSE(reader.parse("fixtures/does/not/exist.xml"));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(log.entriesOn("parser", logging::LEVEL_ERROR).empty());
    EXPECT_EQ(0, handler.calls);
}

TEST(XMLReaderTest, SyntaxErrorKeepsFinishedSectionsAndDropsTheOpenOne)
{
    ProbeHandler done("/c/done");
    ProbeHandler open("/c/open");
    XMLReader reader;
    reader.registerHandler(&done);
    reader.registerHandler(&open);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(parseText(reader, "<c>\n<done/>\n<open a='1'><x>text</x>\n<broken></c>"));
    EXPECT_EQ("XML Parser error on line 4: mismatched tag\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(1, done.calls);
    EXPECT_EQ(0, open.calls);
    // Nothing of the half-read section is left behind.
    EXPECT_EQ(0, open.getTagCount("/c/open"));
    EXPECT_EQ(0, open.getTagCount("/c/open/x"));
    EXPECT_EQ("", reader.getTagListAsString());

    // The same reader then reads a good document with the right paths.
    ASSERT_TRUE(parseText(reader, "<c><open/></c>"));
    EXPECT_EQ(1, open.calls);
}

TEST(XMLReaderTest, ExceptionFromAHandlerLeavesParseAndTheReaderReusable)
{
    ProbeHandler thrower("/r/a", [](ProbeHandler&) { throw std::runtime_error("bad section"); });
    XMLReader reader;
    reader.registerHandler(&thrower);
    // The exception passes through parse to the caller instead of becoming a false result, and the
    // second "a" is never reached, which leaves the count at 1.
    EXPECT_THROW(parseText(reader, "<r><a/><a/></r>"), std::runtime_error);
    EXPECT_EQ(1, thrower.calls);
    EXPECT_EQ("", reader.getTagListAsString());

    ProbeHandler quiet("/r/a");
    // Takes the place of the throwing handler on the same path; otherwise the next parse would
    // throw again.
    reader.registerHandler(&quiet);
    EXPECT_TRUE(parseText(reader, "<r><a/><a/></r>"));
    EXPECT_EQ(2, quiet.calls);
}

TEST(XMLReaderTest, CopiedHandlerKeepsPathAndRecordings)
{
    std::unique_ptr<ProbeHandler> copy;
    // Copied while setData runs, the only time there are recordings to copy. The copy must hold
    // them itself, because the original's are dropped before the checks below.
    ProbeHandler handler("/a", [&](ProbeHandler& h) { copy = std::make_unique<ProbeHandler>(h); });
    XMLReader reader;
    reader.registerHandler(&handler);
    ASSERT_TRUE(parseText(reader, "<a><b>t</b></a>"));
    ASSERT_TRUE(copy);
    EXPECT_EQ("/a", copy->getBasePath());
    EXPECT_EQ("t", copy->text("/a/b", 0));
}

} // namespace
} // namespace xml_parser
} // namespace quorvis
