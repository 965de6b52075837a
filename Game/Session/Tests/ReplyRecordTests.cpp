// The reply records' wire layouts, decoded from bytes worked out by hand:
// every field at its offset with its width and signedness, texts cut at
// their first zero unit, short arrays refused, long ones read only as far as
// the record; and the byte-range copy the handlers cut entries with.
#include "Game/Session/ReplyRecords.h"
#include "Game/Session/Tests/SessionTestSupport.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SessionTest;
using namespace Game;
using DataIOTest::RaisedName;

namespace
{
// Splits a value into four bytes, lowest first, as the records store them: 64 becomes 40 00 00 00
// in hex.
std::vector<uint8_t> Int32Bytes(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// size bytes whose every 4-byte word holds its own offset + 1 (the fields'
// fingerprints), except textAt .. textAt + 31: the text "Name".
std::vector<uint8_t> Fingerprint(int32_t size, int32_t textAt = -1)
{
    // A size of 12 gives the words 1, 5 and 9. No two words are equal, so a field read from the
    // wrong offset shows a wrong number that also tells where it was read.
    std::vector<uint8_t> bytes(size);
    for (int32_t at = 0; at + 4 <= size; at += 4)
    {
        const std::vector<uint8_t> word = Int32Bytes(uint32_t(at + 1));
        std::copy(word.begin(), word.end(), bytes.begin() + at);
    }
    if (textAt >= 0)
    {
        // The 32 text bytes are cleared first, so the unit after "Name" is zero and ends the text.
        std::fill(bytes.begin() + textAt, bytes.begin() + textAt + 32, 0);
        const char name[] = "Name";
        for (int32_t i = 0; i < 4; ++i)
            bytes[textAt + 2 * i] = uint8_t(name[i]);
    }
    return bytes;
}

// Shows a null string as "(null)", so a record that leaves its text unset does not pass for one
// with an empty text.
std::string Utf8(const Ref<System::String>& text) { return text ? text->ToUtf8() : "(null)"; }

// One record's layout as data, so that a single test can run the same checks over every record
// listed.
struct LayoutCase
{
    const char* record;
    // The exact number of bytes the record takes; one byte less must be refused.
    int32_t size;
    int32_t textAt; // -1: no text
    // Decodes the bytes and lists the number fields, by name, in the
    // record's order; the text (if any) goes to text.
    std::function<std::vector<int64_t>(Ref<Bytes>, std::string& text)> decode;
    // Each number is expected to decode to its offset plus 1, which is what Fingerprint stored
    // there.
    std::vector<int64_t> offsets; // of the number fields, in order
};

// Offsets of count 4-byte fields in a row: Offsets(32, 4) gives 32, 36, 40 and 44.
std::vector<int64_t> Offsets(int32_t first, int32_t count)
{
    std::vector<int64_t> offsets;
    for (int32_t i = 0; i < count; ++i)
        offsets.push_back(first + 4 * i);
    return offsets;
}

// Joins two runs of offsets, for a record whose numbers continue after its text.
std::vector<int64_t> Then(std::vector<int64_t> a, const std::vector<int64_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The table of layouts, built on first use. A new record needs its size, the place of its text, a
// decoder that lists the fields in wire order, and their offsets; fields swapped in either list
// make the comparison fail.
const std::vector<LayoutCase>& LayoutCases()
{
    static const std::vector<LayoutCase> s_Cases = {
        {"Reply201Head", 12, -1,
         [](Ref<Bytes> b, std::string&) {
             Reply201Head r = Reply201Head::FromBytes(b);
             // int64 holds both signed and unsigned 32-bit fields without changing their value, so
             // one list type serves all the records.
             return std::vector<int64_t>{r.value, r.start, r.count};
         },
         Offsets(0, 3)},
        {"Reply201Entry", 44, -1,
         [](Ref<Bytes> b, std::string&) {
             Reply201Entry r = Reply201Entry::FromBytes(b);
             return std::vector<int64_t>{r.item1, r.item2, r.item3, r.item4, r.item5, r.item6,
                                         r.item7, r.item8, r.item9, r.item10, r.item11};
         },
         Offsets(0, 11)},
        {"Reply202", 40, -1,
         [](Ref<Bytes> b, std::string&) {
             Reply202 r = Reply202::FromBytes(b);
             return std::vector<int64_t>{r.status, r.value1, r.value2, r.value3, r.value4,
                                         r.value5, r.value6, r.value7, r.value8, r.value9};
         },
         Offsets(0, 10)},
        {"Reply203Head", 28, -1,
         [](Ref<Bytes> b, std::string&) {
             Reply203Head r = Reply203Head::FromBytes(b);
             return std::vector<int64_t>{r.status, r.flag3, r.flag4, r.value1, r.value2, r.value3, r.count};
         },
         Offsets(0, 7)},
        {"Reply204Head", 28, -1,
         [](Ref<Bytes> b, std::string&) {
             Reply204Head r = Reply204Head::FromBytes(b);
             return std::vector<int64_t>{r.status, r.flag3, r.flag4, r.value1, r.value2, r.value3, r.count};
         },
         Offsets(0, 7)},
        {"Reply203Entry", 48, 0,
         [](Ref<Bytes> b, std::string& text) {
             // The text takes bytes 0 to 31, so the four numbers start at 32 and end the record at
             // 48.
             Reply203Entry r = Reply203Entry::FromBytes(b);
             text = Utf8(r.name);
             return std::vector<int64_t>{r.item1, r.item2, r.item3, r.item4};
         },
         Offsets(32, 4)},
        {"Reply204Entry", 48, 0,
         [](Ref<Bytes> b, std::string& text) {
             Reply204Entry r = Reply204Entry::FromBytes(b);
             text = Utf8(r.name);
             return std::vector<int64_t>{r.item1, r.item2, r.item3, r.item4};
         },
         Offsets(32, 4)},
        {"Reply205Head", 32, -1,
         [](Ref<Bytes> b, std::string&) {
             Reply205Head r = Reply205Head::FromBytes(b);
             return std::vector<int64_t>{r.status, r.flag3,  r.flag4,  r.value1,
                                         r.value2, r.value3, r.value4, r.count};
         },
         Offsets(0, 8)},
        {"Reply205Entry", 52, 0,
         [](Ref<Bytes> b, std::string& text) {
             Reply205Entry r = Reply205Entry::FromBytes(b);
             text = Utf8(r.name);
             return std::vector<int64_t>{r.item1, r.item2, r.item3, r.item4, r.item5};
         },
         Offsets(32, 5)},
        {"Reply207", 68, 32,
         [](Ref<Bytes> b, std::string& text) {
             // Eight numbers fill bytes 0 to 31, the text takes 32 to 63, and value6 follows at
             // 64, which makes 68 bytes.
             Reply207 r = Reply207::FromBytes(b);
             text = Utf8(r.text);
             return std::vector<int64_t>{r.status, r.flag3,  r.flag4,  r.value1, r.value2,
                                         r.value3, r.value4, r.value5, r.value6};
         },
         Then(Offsets(0, 8), {64})},
        {"Reply209", 12, -1,
         [](Ref<Bytes> b, std::string&) {
             Reply209 r = Reply209::FromBytes(b);
             return std::vector<int64_t>{r.status, r.value1, r.value2};
         },
         Offsets(0, 3)},
        {"Reply20A", 12, -1,
         [](Ref<Bytes> b, std::string&) {
             Reply20A r = Reply20A::FromBytes(b);
             return std::vector<int64_t>{r.status, r.value1, r.value2};
         },
         Offsets(0, 3)},
        {"Reply181", 24, -1,
         [](Ref<Bytes> b, std::string&) {
             Reply181 r = Reply181::FromBytes(b);
             return std::vector<int64_t>{r.result, r.value1, r.value2, r.value3, r.value4, r.value5};
         },
         Offsets(0, 6)},
        {"Reply182", 24, -1,
         [](Ref<Bytes> b, std::string&) {
             Reply182 r = Reply182::FromBytes(b);
             return std::vector<int64_t>{r.result, r.value1, r.value2, r.value3, r.value4, r.value5};
         },
         Offsets(0, 6)},
        // Two int16 fields: the fingerprint word 1 reads as 1, then 0.
        {"Reply183Head", 4, -1,
         [](Ref<Bytes> b, std::string&) {
             // The expected values are offset + 1, so the entries 0 and -1 stand for the values 1
             // and 0; the -1 is not a real offset.
             Reply183Head r = Reply183Head::FromBytes(b);
             return std::vector<int64_t>{r.identity, r.textLength};
         },
         {0, -1}},
    };
    return s_Cases;
}
} // namespace

// Each layout is decoded at its exact size, with extra bytes, one byte short and from a null
// array.
TEST(ReplyRecordTest, EveryFieldSitsAtItsOffsetAndShortArraysYieldNoRecord)
{
    for (const LayoutCase& c : LayoutCases())
    {
        SCOPED_TRACE(c.record);
        const std::vector<uint8_t> exact = Fingerprint(c.size, c.textAt);
        std::string text;
        const std::vector<int64_t> fields = c.decode(ToArray(exact), text);
        std::vector<int64_t> expected;
        for (int64_t offset : c.offsets)
            expected.push_back(offset + 1);
        EXPECT_EQ(fields, expected);
        // A record without a text leaves the string as it was, which is empty.
        EXPECT_EQ(text, c.textAt >= 0 ? "Name" : "");

        // Longer input: the same record; the bytes are not changed.
        std::vector<uint8_t> longer = exact;
        // Five bytes of 0xFF make one whole extra word and one odd byte, so a decoder that
        // measured from the end of the array would give different fields.
        longer.insert(longer.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        Ref<Bytes> longerArray = ToArray(longer);
        std::string longerText;
        EXPECT_EQ(c.decode(longerArray, longerText), fields);
        EXPECT_EQ(longerText, text);
        // Decoding must leave the caller's array unchanged.
        EXPECT_EQ(ToVector(longerArray), longer);

        // The last byte of the last field is missing, the closest miss there is. It must raise,
        // not give a partly filled record.
        std::vector<uint8_t> shorter(exact.begin(), exact.end() - 1);
        EXPECT_EQ(RaisedName([&] { c.decode(ToArray(shorter), text); }), "System.ArgumentException");
        EXPECT_EQ(RaisedName([&] { c.decode(Ref<Bytes>(), text); }), "System.ArgumentNullException");
    }
}

// The fingerprints are small positive numbers and cannot tell signed from unsigned, so this test
// uses bytes with the top bit set.
TEST(ReplyRecordTest, WireValuesDecodeWithTheirWidthAndSign)
{
    using V = std::vector<uint8_t>;
    // Three words, 1, all ones and 2: start is signed and reads the middle one as -1.
    Reply201Head mixed = Reply201Head::FromBytes(ToArray(V{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}));
    EXPECT_EQ(mixed.value, 1u);
    EXPECT_EQ(mixed.start, -1);
    EXPECT_EQ(mixed.count, 2);

    // The same bytes go through two records. The first word is 4294967295 in Reply201Head, whose
    // value is unsigned, and -1 in Reply209, whose status is signed.
    const V ones = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    Reply201Head unsignedHead = Reply201Head::FromBytes(ToArray(ones));
    EXPECT_EQ(unsignedHead.value, 4294967295u);
    EXPECT_EQ(unsignedHead.start, 0);
    EXPECT_EQ(unsignedHead.count, 0);
    Reply209 signedReply = Reply209::FromBytes(ToArray(ones));
    EXPECT_EQ(signedReply.status, -1);
    EXPECT_EQ(signedReply.value1, 0);
    EXPECT_EQ(signedReply.value2, 0);

    // Both fields are 16 bits wide with the low byte first, so 10 00 is 16.
    Reply183Head head = Reply183Head::FromBytes(ToArray(V{5, 0, 0x10, 0}));
    EXPECT_EQ(head.identity, 5);
    EXPECT_EQ(head.textLength, 16);
    // FF FF is -1 and 00 80 is 0x8000, the lowest int16, -32768. A reader of textLength must
    // therefore expect negative values.
    EXPECT_EQ(Reply183Head::FromBytes(ToArray(V{0xFF, 0xFF, 0, 0x80})).identity, -1);
    EXPECT_EQ(Reply183Head::FromBytes(ToArray(V{0xFF, 0xFF, 0, 0x80})).textLength, -32768);
}

// Uses Reply203Entry as the example: its text comes first, and four numbers follow directly after
// it.
TEST(ReplyRecordTest, TextFieldsEndAtTheirFirstZeroUnit)
{
    struct TextCase
    {
        const char* name;
        std::vector<uint8_t> field; // the 32 text bytes; padded with 0xEE
        std::u16string text;
    };
    // The letters a to p take all 32 bytes of the field, leaving no room for a zero unit.
    std::vector<uint8_t> sixteen;
    std::u16string sixteenText;
    for (int32_t i = 0; i < 16; ++i)
    {
        sixteen.insert(sixteen.end(), {uint8_t('a' + i), 0});
        sixteenText += char16_t('a' + i);
    }
    // The byte pairs are low byte first: E9 00 is U+00E9 and 3A 30 is U+303A.
    const std::vector<TextCase> cases = {
        {"cut at the zero, the unit after it ignored", {0x41, 0, 0x42, 0, 0, 0, 0x43, 0}, u"AB"},
        {"no zero: all 16 units", sixteen, sixteenText},
        {"first unit zero: empty", {0, 0, 0x41, 0}, u""},
        {"units beyond ASCII, low byte first", {0xE9, 0, 0x3A, 0x30, 0, 0}, u"\u00E9\u303A"},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.field;
        // The filler is not zero, so the text ends only where the case itself places a zero, and
        // reading past that point would bring in visible extra characters.
        bytes.resize(32, 0xEE);
        // The four numbers after the text are all 64. In the case with no zero unit, a decoder
        // that ran on past the field would pick up that word as one more character.
        const std::vector<uint8_t> rest = Int32Bytes(64);
        for (int32_t i = 0; i < 4; ++i)
            bytes.insert(bytes.end(), rest.begin(), rest.end());
        Reply203Entry entry = Reply203Entry::FromBytes(ToArray(bytes));
        ASSERT_TRUE(entry.name);
        // Compared as UTF-16 units, the form the field has on the wire, so no conversion can hide
        // a difference.
        EXPECT_EQ(std::u16string(entry.name->View()), c.text);
        EXPECT_EQ(entry.item1, 64u);
    }
}

TEST(ReplyRecordTest, SliceBytesCopiesARangeOrRaises)
{
    std::vector<uint8_t> hundred(100);
    for (int32_t i = 0; i < 100; ++i)
        hundred[i] = uint8_t(i);
    Ref<Bytes> source = ToArray(hundred);

    // 56 + 44 = 100, so the range ends exactly at the array's end, the furthest it may reach.
    Ref<Bytes> tail = ReplyRecords::SliceBytes(source, 56, 44);
    EXPECT_EQ(ToVector(tail), std::vector<uint8_t>(hundred.begin() + 56, hundred.end()));
    tail[0] = 0xAA; // a copy: the source keeps its byte
    EXPECT_EQ(source[56], 56);
    // Starting at the very end is allowed when nothing is copied; the result is an empty array and
    // not null.
    EXPECT_EQ(ReplyRecords::SliceBytes(source, 100, 0)->Length(), 0);

    struct Refusal
    {
        int32_t offset, count;
        const char* raised;
    };
    // 57 + 44 = 101 runs one byte past the end, as does 0 + 101. A negative offset and a negative
    // count raise different exceptions from a range that is too long, and from each other.
    for (const Refusal& r : {Refusal{57, 44, "System.ArgumentException"}, Refusal{0, 101, "System.ArgumentException"},
                             Refusal{-1, 4, "System.ArgumentOutOfRangeException"},
                             Refusal{0, -1, "System.OverflowException"}})
    {
        SCOPED_TRACE(std::to_string(r.offset) + "/" + std::to_string(r.count));
        EXPECT_EQ(RaisedName([&] { ReplyRecords::SliceBytes(source, r.offset, r.count); }), r.raised);
    }
    // A null source is refused even though a count of 0 would copy nothing.
    EXPECT_EQ(RaisedName([] { ReplyRecords::SliceBytes(nullptr, 0, 0); }), "System.ArgumentNullException");
}
