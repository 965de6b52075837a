// UTF-8 <-> UTF-16: the legality table, the lenient handling of lone
// surrogates and cut-off sequences, full targets, and every scalar value
// against a reference encoder written from the Unicode definitions.
#include "Runtime/Managers/UnicodeConversion.h"

#include "Runtime/Core/Memory/DynamicArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
using Units = std::vector<uint16_t>;

// One row of the legality table. When converts is false the test demands empty output, so units
// stays empty in such rows.
struct Utf8Case
{
    const char* name;
    Bytes input;
    bool converts;
    Units units; // when it converts
};

// Each byte prints as two digits and a space, which with the closing zero fills the four
// characters of digits. C2 80 becomes "C2 80 ".
std::string Hex(const Bytes& bytes)
{
    std::string text;
    char digits[4];
    for (uint8_t byte : bytes)
    {
        std::snprintf(digits, sizeof(digits), "%02X ", byte);
        text += digits;
    }
    return text;
}

// UTF-8 never yields more units than it has bytes: one byte gives one unit, and four bytes give
// two. A buffer of input.size() units is therefore enough, and the extra unit behind it is a
// marker that shows any write beyond that bound.
bool Utf8To16(const Bytes& input, Units& units)
{
    units.assign(input.size() + 1, 0xBEEF);
    int count = -1;
    const bool converted =
        ConvertUTF8toUTF16(reinterpret_cast<const char*>(input.data()), static_cast<int>(input.size()), units.data(), count);
    EXPECT_GE(count, 0);
    EXPECT_LE(static_cast<size_t>(count), input.size());
    EXPECT_EQ(units[input.size()], 0xBEEF) << "wrote past the promised size";
    units.resize(static_cast<size_t>(count));
    return converted;
}

// Room is four bytes per unit. A single unit needs at most three bytes and a surrogate pair needs
// four for its two units, so the marker byte behind that room must survive.
bool Utf16To8(const Units& input, Bytes& bytes)
{
    bytes.assign(input.size() * 4 + 1, 0xEE);
    int count = -1;
    const bool converted =
        ConvertUTF16toUTF8(input.data(), static_cast<int>(input.size()), reinterpret_cast<char*>(bytes.data()), count);
    EXPECT_EQ(bytes[input.size() * 4], 0xEE) << "wrote past the promised size";
    bytes.resize(static_cast<size_t>(count));
    return converted;
}

// The reference: the UTF-8 form of one scalar value, straight from the
// standard's bit layout.
Bytes EncodeReference(uint32_t codePoint)
{
    if (codePoint < 0x80)
        return {static_cast<uint8_t>(codePoint)};
    if (codePoint < 0x800)
        return {static_cast<uint8_t>(0xC0 | (codePoint >> 6)), static_cast<uint8_t>(0x80 | (codePoint & 0x3F))};
    // Example: 0x20AC has 2 in its top four bits, giving E2. The next six bits are 02, giving 82,
    // and the last six are 2C, giving AC.
    if (codePoint < 0x10000)
        return {static_cast<uint8_t>(0xE0 | (codePoint >> 12)), static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F)),
                static_cast<uint8_t>(0x80 | (codePoint & 0x3F))};
    return {static_cast<uint8_t>(0xF0 | (codePoint >> 18)), static_cast<uint8_t>(0x80 | ((codePoint >> 12) & 0x3F)),
            static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F)), static_cast<uint8_t>(0x80 | (codePoint & 0x3F))};
}

Units Utf16Reference(uint32_t codePoint)
{
    if (codePoint < 0x10000)
        return {static_cast<uint16_t>(codePoint)};
    // A pair carries 20 bits, ten in each half. For 0x1F600 the value is 0xF600: the upper ten
    // bits are 0x3D, giving D83D, and the lower ten are 0x200, giving DE00.
    const uint32_t value = codePoint - 0x10000;
    return {static_cast<uint16_t>(0xD800 + (value >> 10)), static_cast<uint16_t>(0xDC00 + (value & 0x3FF))};
}
} // namespace

TEST(UnicodeConversion, Utf8LegalityTable)
{
    // Legal rows sit at the edges of each sequence length and around the surrogate gap, and the
    // illegal ones lie just beyond those edges. E0 A0 80 is the first legal three-byte form, for
    // instance, while E0 9F BF would encode 0x7FF, which fits in two bytes.
    const Utf8Case cases[] = {
        {"empty", {}, true, {}},
        {"ascii", {'a', 'b', 'c'}, true, {'a', 'b', 'c'}},
        {"embedded zero and 7F", {0x00, 0x7F}, true, {0x0000, 0x007F}},
        {"first two-byte", {0xC2, 0x80}, true, {0x0080}},
        {"copyright", {0xC2, 0xA9}, true, {0x00A9}},
        {"last two-byte", {0xDF, 0xBF}, true, {0x07FF}},
        {"first three-byte", {0xE0, 0xA0, 0x80}, true, {0x0800}},
        {"euro", {0xE2, 0x82, 0xAC}, true, {0x20AC}},
        {"last before surrogates", {0xED, 0x9F, 0xBF}, true, {0xD7FF}},
        {"first after surrogates", {0xEE, 0x80, 0x80}, true, {0xE000}},
        {"noncharacter FFFF", {0xEF, 0xBF, 0xBF}, true, {0xFFFF}},
        {"first four-byte", {0xF0, 0x90, 0x80, 0x80}, true, {0xD800, 0xDC00}},
        {"emoji", {0xF0, 0x9F, 0x98, 0x80}, true, {0xD83D, 0xDE00}},
        {"last scalar", {0xF4, 0x8F, 0xBF, 0xBF}, true, {0xDBFF, 0xDFFF}},
        {"overlong zero", {0xC0, 0x80}, false, {}},
        {"overlong C1", {0xC1, 0xBF}, false, {}},
        {"overlong three-byte", {0xE0, 0x9F, 0xBF}, false, {}},
        {"overlong three-byte zero", {0xE0, 0x80, 0x80}, false, {}},
        {"overlong four-byte", {0xF0, 0x8F, 0xBF, 0xBF}, false, {}},
        {"encoded high surrogate", {0xED, 0xA0, 0x80}, false, {}},
        {"encoded low surrogate", {0xED, 0xBF, 0xBF}, false, {}},
        {"above 10FFFF", {0xF4, 0x90, 0x80, 0x80}, false, {}},
        {"lead F5", {0xF5, 0x80, 0x80, 0x80}, false, {}},
        {"five-byte form", {0xF8, 0x88, 0x80, 0x80, 0x80}, false, {}},
        {"six-byte form", {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, false, {}},
        {"lone continuation", {0x80}, false, {}},
        {"continuation BF", {0xBF}, false, {}},
        {"illegal after good text", {'a', 0x80}, false, {}},
        {"bad trailing byte", {0xC2, 0x41}, false, {}},
        {"bad third byte", {0xE2, 0x82, 0x41}, false, {}},
        {"FE then text", {0xFE, 'a', 'b', 'c', 'd', 'e'}, false, {}},
        // A sequence cut off by the end: what came before converts.
        {"ends in a two-byte lead", {'a', 0xC2}, true, {'a'}},
        {"ends inside three bytes", {'a', 0xE2, 0x82}, true, {'a'}},
        {"ends inside four bytes", {0xF0, 0x9F, 0x98}, true, {}},
        // The length comes first: a cut-off lead is cut off even when it
        // could never start a legal sequence.
        {"cut-off C0", {'a', 0xC0}, true, {'a'}},
        {"cut-off FF", {0xFF}, true, {}},
        {"cut-off overlong prefix", {0xE0, 0x80}, true, {}},
    };
    for (const Utf8Case& row : cases)
    {
        Units units;
        EXPECT_EQ(Utf8To16(row.input, units), row.converts) << row.name << ": " << Hex(row.input);
        // An illegal sequence discards the whole result, even good text in front of it: 'a'
        // followed by 80 must give no units. A cut-off sequence differs, as it keeps the 'a' and
        // still counts as converted.
        EXPECT_EQ(units, row.converts ? row.units : Units{}) << row.name;
    }
}

TEST(UnicodeConversion, Utf16TableWritesLoneSurrogatesAsTheirOwnValues)
{
    // A high surrogate pairs only with a low one directly behind it. In D800 D800 DC00 the first
    // unit is therefore written alone as ED A0 80, and the other two combine into F0 90 80 80.
    // Lone surrogates do not survive a round trip, because the UTF-8 direction rejects ED A0 80.
    const struct
    {
        const char* name;
        Units input;
        Bytes bytes;
    } cases[] = {
        {"empty", {}, {}},
        {"ascii", {'a', 'b', 'c'}, {'a', 'b', 'c'}},
        {"zero", {0x0000}, {0x00}},
        {"two-byte edges", {0x0080, 0x07FF}, {0xC2, 0x80, 0xDF, 0xBF}},
        {"three-byte edges", {0x0800, 0xFFFF}, {0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
        {"pair", {0xD83D, 0xDE00}, {0xF0, 0x9F, 0x98, 0x80}},
        {"last pair", {0xDBFF, 0xDFFF}, {0xF4, 0x8F, 0xBF, 0xBF}},
        {"high surrogate at the end", {0xD800}, {0xED, 0xA0, 0x80}},
        {"lone low surrogate", {0xDC00}, {0xED, 0xB0, 0x80}},
        {"pair in the wrong order", {0xDC00, 0xD800}, {0xED, 0xB0, 0x80, 0xED, 0xA0, 0x80}},
        {"high surrogate before text", {0xD800, 'A'}, {0xED, 0xA0, 0x80, 'A'}},
        {"two highs then a low", {0xD800, 0xD800, 0xDC00}, {0xED, 0xA0, 0x80, 0xF0, 0x90, 0x80, 0x80}},
    };
    for (const auto& row : cases)
    {
        Bytes bytes;
        // No input in this table is refused; malformed UTF-16 is written out instead of failing.
        EXPECT_TRUE(Utf16To8(row.input, bytes)) << row.name;
        EXPECT_EQ(bytes, row.bytes) << row.name;
    }
}

TEST(UnicodeConversion, EveryScalarValueMatchesTheReferenceBothWays)
{
    Units units(4); // as many units as the longest sequence has bytes
    Bytes bytes(8);
    for (uint32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint)
    {
        // The jump happens inside the body, so E000 itself is still tested in this pass. The loop
        // covers 0 to D7FF and E000 to 10FFFF.
        if (codePoint == 0xD800)
            codePoint = 0xE000; // surrogates are no scalar values
        const Bytes utf8 = EncodeReference(codePoint);
        const Units utf16 = Utf16Reference(codePoint);

        int unitCount = 0;
        // The assertions end the test at the first mismatch. With more than a million values, one
        // systematic error would otherwise flood the output.
        ASSERT_TRUE(ConvertUTF8toUTF16(reinterpret_cast<const char*>(utf8.data()), static_cast<int>(utf8.size()),
                                       units.data(), unitCount))
            << std::hex << codePoint;
        ASSERT_EQ(Units(units.begin(), units.begin() + unitCount), utf16) << std::hex << codePoint;

        int byteCount = 0;
        ASSERT_TRUE(ConvertUTF16toUTF8(utf16.data(), static_cast<int>(utf16.size()), reinterpret_cast<char*>(bytes.data()),
                                       byteCount));
        ASSERT_EQ(Bytes(bytes.begin(), bytes.begin() + byteCount), utf8) << std::hex << codePoint;
    }
}

TEST(UnicodeConversion, RangesStopAtAFullTargetBeforeTheSequence)
{
    // "a" then an emoji: one unit of room left for a pair.
    const Bytes input = {'a', 0xF0, 0x9F, 0x98, 0x80};
    uint16_t units[2] = {};
    const uint8_t* source = input.data();
    uint16_t* target = units;
    // The range form advances both pointers past what it converted, so a caller can empty the
    // target and continue from source. Nothing of the pair may be written: half of it would leave
    // a lone surrogate in the output.
    EXPECT_EQ(ConvertUTF8toUTF16Range(&source, input.data() + input.size(), &target, units + 2),
              kConversionTargetExhausted);
    EXPECT_EQ(source, input.data() + 1); // at the sequence that did not fit
    EXPECT_EQ(target, units + 1);

    // Results 1 and 3 leave the source at the sequence.
    const Bytes cut = {'a', 0xE2, 0x82};
    source = cut.data();
    target = units;
    EXPECT_EQ(ConvertUTF8toUTF16Range(&source, cut.data() + cut.size(), &target, units + 2), kConversionSourceExhausted);
    EXPECT_EQ(source, cut.data() + 1);
    // C0 claims two bytes and both are present, so this is illegal and not cut off. The same C0 as
    // the last byte counts as cut off in the table above.
    const Bytes bad = {'a', 'b', 0xC0, 0x80};
    uint16_t roomy[4] = {};
    source = bad.data();
    target = roomy;
    EXPECT_EQ(ConvertUTF8toUTF16Range(&source, bad.data() + bad.size(), &target, roomy + 4), kConversionSourceIllegal);
    EXPECT_EQ(source, bad.data() + 2);
    EXPECT_EQ(target, roomy + 2);

    // UTF-16 to UTF-8: the euro sign needs three bytes, two are left.
    const Units text = {'x', 0x20AC};
    uint8_t out[3] = {};
    const uint16_t* from = text.data();
    uint8_t* to = out;
    // The 'x' takes the first of three bytes. The euro sign is not started in the two that remain,
    // so from stays on it and to stands right behind the 'x'.
    EXPECT_EQ(ConvertUTF16toUTF8Range(&from, text.data() + 2, &to, out + 3), kConversionTargetExhausted);
    EXPECT_EQ(from, text.data() + 1);
    EXPECT_EQ(to, out + 1);
}

TEST(UnicodeConversion, WrappersRejectBadArgumentsAndFillArrays)
{
    uint16_t units[4];
    char bytes[8];
    // A value no call here should produce, so a call that returns without setting count is
    // noticed.
    int count = 7;
    EXPECT_FALSE(ConvertUTF8toUTF16("abc", -1, units, count));
    EXPECT_EQ(count, 0);
    count = 7;
    // Length zero is valid even with null pointers, so neither may be read or written.
    EXPECT_TRUE(ConvertUTF8toUTF16(nullptr, 0, nullptr, count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(ConvertUTF16toUTF8(units, -2, bytes, count));
    // Three bytes per unit would overflow an int here: 715827883 times 3 is 2147483649, two more
    // than INT32_MAX. The call must refuse before it reads, since units has only four elements.
    EXPECT_FALSE(ConvertUTF16toUTF8(units, INT32_MAX / 3 + 1, bytes, count));
    EXPECT_EQ(count, 0);

    DynamicArray<uint16_t> array;
    EXPECT_TRUE(ConvertUTF8toUTF16(std::string("h\xC3\xA9llo"), array)); // "héllo": 6 bytes, 5 units
    EXPECT_EQ(Units(array.begin(), array.end()), (Units{'h', 0x00E9, 'l', 'l', 'o'}));
    // The array still holds five units from the call before, and "ok" is legal text. Both must be
    // gone after the failure, so a caller never sees old or partial content.
    EXPECT_FALSE(ConvertUTF8toUTF16(std::string("ok\xED\xA0\x80"), array));
    EXPECT_EQ(array.size(), 0u);
    EXPECT_TRUE(ConvertUTF8toUTF16(std::string(), array));
    EXPECT_EQ(array.size(), 0u);
}
