/*
 * Checks the string helpers by exact value: version packing and ordering, comparison, number
 * parsing, formatting, hex conversion and C++ name demangling. Each test stands alone and shares
 * no state with the others. Many expected results pin down edge cases, such as empty or cut-off
 * input, the place where a parser stops, and what a failed call leaves in its output.
 */
#include "Runtime/Core/Strings/StringUtility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(VersionString, PacksPerLayoutTable)
{
    // Decimal digits are packed as nibbles: "12.3.4b12" becomes 12, 3, 4, then 6 for b, then 012,
    // which reads 0x12346012. Text that ends before the release type gets 8, the same as f, and
    // number 0. An unknown letter such as c gives type 0, and of R1234 just the first three digits
    // are kept.
    struct Case
    {
        const char* text;
        uint32_t packed;
    } cases[] = {
        {"3.8.2p3", 0x0382A003}, {"3.8.2f1", 0x03828001}, {"3.8", 0x03808000},    {"3", 0x03008000},
        {"3.8.", 0x03808000},    {"12.3.4b12", 0x12346012}, {"19.1", 0x19108000}, {"5.0.0a100", 0x05004100},
        {"3.8.2p", 0x0382A000},  {"3.8.2c5", 0x03820005}, {"", 0},               {"4.1.0d7", 0x04102007},
        {"4.1.0R1234", 0x04108123}, {"3.8.2.", 0x03820000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseVersionString(c.text), c.packed) << c.text;
}

TEST(VersionString, ReleaseTypesSortDevAlphaBetaFinalPatch)
{
    const uint32_t d = ParseVersionString("4.0.0d1"), a = ParseVersionString("4.0.0a1"),
                   b = ParseVersionString("4.0.0b1"), f = ParseVersionString("4.0.0f1"),
                   p = ParseVersionString("4.0.0p1");
    EXPECT_LT(d, a);
    EXPECT_LT(a, b);
    EXPECT_LT(b, f);
    EXPECT_LT(f, p);
    // The minor version lies above the release type in the packed value, so a later alpha still
    // beats an earlier patch release.
    EXPECT_LT(ParseVersionString("3.8.2p3"), ParseVersionString("3.9.0a1"));
}

TEST(StringCompare, CaseMappingIsAsciiLettersOnly)
{
    EXPECT_EQ(CompareIgnoreCase("cvs", "CVS"), 0);
    EXPECT_EQ(CompareIgnoreCase("a", "B"), -1);
    // '[' is 91 and 'a' is 97, so -6 shows that letters are folded to lower case; folding to upper
    // case would give 91 - 65 = 26.
    EXPECT_EQ(CompareIgnoreCase("[", "a"), -6);
    EXPECT_LT(CompareIgnoreCase("\xC3", "a"), 0); // high bytes read as signed
    EXPECT_LT(CompareIgnoreCase("ab", "abc"), 0);
    EXPECT_EQ(CompareStrings("abc", "abc"), 0);
    EXPECT_NE(CompareStrings("abc", "ABC"), 0);
    EXPECT_TRUE(StartsWith("Assets/x", "Assets/"));
    EXPECT_TRUE(StartsWith("x", ""));
    EXPECT_FALSE(StartsWith("As", "Assets"));
}

TEST(StringNumbers, ConversionsFollowTheirRules)
{
    int consumed = -1;
    EXPECT_EQ(SimpleStringToFloat("-12.5x", &consumed), -12.5f);
    EXPECT_EQ(consumed, 5);
    EXPECT_EQ(SimpleStringToFloat("7", &consumed), 7.0f);
    EXPECT_EQ(consumed, 1);
    // A lone point counts as one consumed character even though no digit follows it.
    EXPECT_EQ(SimpleStringToFloat(".", &consumed), 0.0f);
    EXPECT_EQ(consumed, 1);
    // Exponents are not understood: parsing stops at the e.
    EXPECT_EQ(SimpleStringToFloat("1e5", &consumed), 1.0f);
    EXPECT_EQ(consumed, 1);
    EXPECT_EQ(SimpleStringToFloat("abc", nullptr), 0.0f);

    EXPECT_EQ(IntToString(-5), "-5");
    EXPECT_EQ(StringToInt("  -42xyz"), -42);
    EXPECT_EQ(StringToInt("none"), 0);
    EXPECT_EQ(StringToInt("9000000000"), 9000000000ll);
}

TEST(StringFormat, LongResultsAreCutNotRefused)
{
    const std::string big(20000, 'q');
    const std::string formatted = FormatString("%s!", big.c_str());
    // The full text would be 20001 characters, so the closing '!' is lost in the cut.
    EXPECT_EQ(formatted.size(), 10239u);
    EXPECT_EQ(FormatString("%d-%s", 7, "x"), "7-x");
    EXPECT_EQ(ConcatStrings("ab", "cd"), "abcd");
    EXPECT_EQ(ConcatStrings(std::string("ab"), ""), "ab");
}

TEST(StringHex, RoundTripsAndMapsCharacters)
{
    const unsigned char bytes[] = {0x00, 0xAB, 0x7f, 0x10};
    EXPECT_EQ(BytesToHexString(bytes, 2), "00ab");
    const std::string hex = BytesToHexString(bytes, sizeof(bytes));
    unsigned char back[4] = {};
    // The length counts bytes, not hex digits: 4 here reads 8 characters.
    HexStringToBytes(hex.c_str(), 4, back);
    EXPECT_EQ(0, memcmp(bytes, back, 4));
    unsigned char upper[2] = {};
    HexStringToBytes("ABff", 2, upper);
    EXPECT_EQ(upper[0], 0xAB);
    EXPECT_EQ(upper[1], 0xFF);
}

TEST(StringDemangle, ReadsSymbolsAndTypeNamesAndKeepsOtherNames)
{
    EXPECT_EQ(Demangle("_ZN4Game5SpawnEv"), "Game::Spawn()");
    EXPECT_EQ(Demangle("N4Game7SpawnerE"), "Game::Spawner");
    EXPECT_EQ(Demangle("main"), "main");
    EXPECT_EQ(Demangle(nullptr), "");
    std::string result = "kept";
    EXPECT_FALSE(TryDemangle("not a name!", result));
    EXPECT_EQ(result, "kept");
    // A bare "i" is the ABI's type code for int, so even a one-letter name can be demangled.
    EXPECT_TRUE(TryDemangle("i", result));
    EXPECT_EQ(result, "int");
}
