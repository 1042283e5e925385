// Identifier creation, text form, parsing and ordering.
#include "utils/Uuid.h"

#include <gtest/gtest.h>

#include <set>

using quorvis::utility::Uuid;

TEST(Uuid, CreatedIdentifiersPrintInGroupsAndParseBack)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i)
    {
        const Uuid id = Uuid::create();
        const std::string text = id.asString();
        ASSERT_EQ(text.size(), 36u);
        for (std::size_t c = 0; c < text.size(); ++c)
        {
            // Groups of 8, 4, 4, 4 and 12 digits put the first dash at 8 and the next at 8 + 1 + 4
            // = 13, then 18 and 23.
            if (c == 8 || c == 13 || c == 18 || c == 23)
                EXPECT_EQ(text[c], '-') << text;
            else
                EXPECT_NE(std::string("0123456789abcdef").find(text[c]), std::string::npos) << text;
        }
        EXPECT_EQ(text[14], '4') << text;                                         // version 4
        // Offset 19 is the first digit of the fourth group. Its top two bits are 10, which leaves
        // 8, 9, a and b.
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text; // RFC 4122 variant
        EXPECT_EQ(Uuid(text), id);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Uuid, ParsesEitherCaseAndKeepsTheValueOnBadText)
{
    const std::string text = "00112233-4455-6677-8899-aabbccddeeff";
    const Uuid id("00112233-4455-6677-8899-AABBCCDDEEFF");
    EXPECT_EQ(id.asString(), text);

    // The last text still has 36 characters, with 9 and 3 digits in its first two groups, so a
    // check of length alone would accept it.
    const char* bad[] = {
        "",
        "00112233-4455-6677-8899-aabbccddeef",   // short
        "00112233-4455-6677-8899-aabbccddeeff0", // long
        "{0112233-4455-6677-8899-aabbccddeeff}",
        "00112233-4455-6677-8899+aabbccddeeff", // separator
        "0011223g-4455-6677-8899-aabbccddeeff", // digit
        "001122334-455-6677-8899-aabbccddeeff", // group boundaries
    };
    for (const char* text : bad)
    {
        // Starting from a nonzero value tells keeping it apart from resetting it; construction
        // from the same text has no earlier value and gives the zero default.
        Uuid kept = id;
        kept = std::string(text);
        EXPECT_EQ(kept, id) << text;
        EXPECT_EQ(Uuid(text), Uuid()) << text;
    }
    EXPECT_EQ(Uuid().asString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, OrderingUsesAllSixteenBytes)
{
    // These differ only in the last byte, so a comparison that stopped earlier would treat them as
    // equal and the set below would hold two keys.
    const Uuid low("00000001-0000-0000-0000-000000000001");
    const Uuid high("00000001-0000-0000-0000-000000000002");
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    EXPECT_FALSE(low < low);
    EXPECT_TRUE(low != high);
    // Compared as signed bytes, the key beginning with ff would sort first instead of last.
    std::set<Uuid> keys{low, high, Uuid("ff000000-0000-0000-0000-000000000000")};
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_EQ(*keys.begin(), low); // byte 0 is the most significant
}
