// Parsing, writing and typed access of option texts.
#include "utils/OptionString.h"

#include <gtest/gtest.h>

using quorvis::utility::OptionString;

TEST(OptionString, ParsesBlanksSeparatorsAndEmptyTokensAndWritesThemBack)
{
    const OptionString options(" a=1; b ;c=x=y;");
    EXPECT_EQ(options.getOption("a"), "1");
    EXPECT_TRUE(options.optionExists("b ")); // only leading blanks are skipped
    EXPECT_FALSE(options.optionExists("b"));
    EXPECT_EQ(options.getOption("c"), "x=y"); // further '=' belong to the value
    EXPECT_TRUE(options.optionExists(""));    // the token after the final ';'
    EXPECT_EQ(options.createOptionString(), ";a=1;b ;c=x=y;");
}

TEST(OptionString, TextCases)
{
    struct Case
    {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"", ""},                // no options at all
        {"a=1", "a=1;"},         // no final separator: no empty option
        {"a=1;a=2", "a=2;"},     // later replaces earlier
        {"   ", ";"},            // blanks alone are one empty token
        {"b;;a", ";a;b;"},       // an empty token between two separators; names in byte order
        {"=v", "=v;"},           // empty name with a value
        {"k=", "k;"},            // an empty value is written without '='
        {"Z=1;a=2", "Z=1;a=2;"}, // byte order, not case-folded
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptionString(c.text).createOptionString(), c.written) << "text \"" << c.text << '"';
}

TEST(OptionString, TextAndBoolGetters)
{
    OptionString options("flag=yes;on=true;cap=True;none");
    options.addOption("added");

    std::string text = "untouched";
    EXPECT_FALSE(options.getOption("missing", text));
    EXPECT_EQ(text, "untouched");
    EXPECT_TRUE(options.getOption("none", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(options.getOption("missing"), "");

    struct Case
    {
        const char* name;
        bool answer;
        bool value; // what the out value holds afterwards, starting from true
    };
    const Case cases[] = {
        {"flag", true, true},   {"on", true, true},    {"cap", true, false},
        {"added", false, true}, {"none", false, true}, {"missing", false, true},
    };
    for (const Case& c : cases)
    {
        bool value = true;
        EXPECT_EQ(options.getOption(c.name, value), c.answer) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

TEST(OptionString, TypedSetterWritesFifteenSignificantDigits)
{
    OptionString options;
    options.addOption("preserveFace");
    options.setOption("localOriginLat", 46.123456789012345678);
    options.setOption("localOriginLong", -123.0);
    options.setOption("localOriginElev", 1234.56789012345678);
    options.setOption("name", std::string("a b"));
    EXPECT_EQ(options.createOptionString(),
              "localOriginElev=1234.56789012346;localOriginLat=46.1234567890123;"
              "localOriginLong=-123;name=a b;preserveFace;");
}
