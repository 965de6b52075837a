// The save data scrambler: RC4's key schedule (checked against a published
// RC4 vector through its own output generator), the pad from state index 7,
// and the key's characters as they count.
#include "Game/Toolkit/ByteScrambler.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Aotrun::Ref;
using DataIOTest::RaisedName;
using Game::ByteScrambler;
using System::String;

namespace
{
using ScrambledBytes = Aotrun::Array<uint8_t>;

// Passes the length explicitly, so the key can hold any UTF-16 character.
Ref<ByteScrambler> Keyed(const std::u16string& key)
{
    Ref<ByteScrambler> scrambler = Aotrun::New<ByteScrambler>();
    scrambler->Init(String::FromUtf16(key.data(), static_cast<int32_t>(key.size())));
    return scrambler;
}

// Takes a snapshot: Scramble works in place, so a second reference would change along with the
// data.
std::vector<uint8_t> Copy(const Ref<ScrambledBytes>& bytes)
{
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

Ref<ScrambledBytes> Pattern(int32_t length)
{
    Ref<ScrambledBytes> bytes = ScrambledBytes::New(length);
    // Gives 11, 48, 85 and so on, modulo 256. As 37 is odd, no value repeats within 256 bytes, so
    // a misplaced byte shows up.
    for (int32_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}
} // namespace

TEST(ByteScramblerTest, TheStateIsRc4sKeySchedule)
{
    // RC4 with key "Key" encrypts "Plaintext" to BB F3 16 E8 D9 40 AF 0A D3.
    Ref<ByteScrambler> scrambler = Keyed(u"Key");
    // The generator below swaps entries as it runs, so it works on a copy and leaves the
    // scrambler's state as Init made it.
    std::vector<uint8_t> state = Copy(scrambler->state);
    const std::string plain = "Plaintext";
    std::vector<uint8_t> cipher;
    uint8_t i = 0;
    uint8_t j = 0;
    for (char c : plain)
    {
        // The casts to uint8_t give the modulo 256 that RC4 needs for both indices and for the sum
        // that picks the output byte.
        i = static_cast<uint8_t>(i + 1);
        j = static_cast<uint8_t>(j + state[i]);
        std::swap(state[i], state[j]);
        cipher.push_back(static_cast<uint8_t>(c) ^ state[static_cast<uint8_t>(state[i] + state[j])]);
    }
    EXPECT_EQ(cipher, (std::vector<uint8_t>{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}));
    // "Key" has three characters, so index 3 is the first one to wrap round to the key's start.
    EXPECT_EQ(Copy(scrambler->keyBytes)[3], 'K') << "the key repeats";
}

TEST(ByteScramblerTest, ScramblingIsItsOwnInverseOverAPadFromIndexSeven)
{
    Ref<ByteScrambler> scrambler = Keyed(u"save key");
    // 600 bytes run through the 256-byte state more than twice, so the pad's wrap is covered as
    // well.
    Ref<ScrambledBytes> data = Pattern(600);
    const std::vector<uint8_t> original = Copy(data);
    EXPECT_EQ(scrambler->Scramble(data, 600).Get(), data.Get()) << "the same array comes back";
    EXPECT_NE(Copy(data), original);
    scrambler->Scramble(data, 600);
    EXPECT_EQ(Copy(data), original);
    // One call of each must cancel out, which shows that Unscramble applies the same pad as
    // Scramble.
    scrambler->Unscramble(scrambler->Scramble(data, 600), 600);
    EXPECT_EQ(Copy(data), original);

    scrambler->Scramble(data, 0);
    EXPECT_EQ(Copy(data), original) << "count 0";

    // Count 300 over zeros: state 7-255, then 0-50; the rest untouched.
    Ref<ScrambledBytes> zeros = ScrambledBytes::New(310);
    // A zero byte turns into the pad byte itself, so the array then shows the pad directly.
    scrambler->Scramble(zeros, 300);
    const std::vector<uint8_t> state = Copy(scrambler->state);
    for (int32_t k = 0; k < 300; ++k)
        ASSERT_EQ(zeros[k], state[(k + 7) % 256]) << k;
    // The edges of the wrap, spelled out: 248 + 7 is 255, the last state index, 249 + 7 wraps to
    // 0, and 299 + 7 = 306 wraps to 50.
    EXPECT_EQ(zeros[0], state[7]);
    EXPECT_EQ(zeros[248], state[255]);
    EXPECT_EQ(zeros[249], state[0]);
    EXPECT_EQ(zeros[299], state[50]);
    // The array is 10 bytes longer than the count, to show that nothing past the count is written.
    for (int32_t k = 300; k < 310; ++k)
        EXPECT_EQ(zeros[k], 0) << k;

    // Without Init the pad is all zero.
    Ref<ScrambledBytes> untouched = Pattern(40);
    Aotrun::New<ByteScrambler>()->Scramble(untouched, 40);
    EXPECT_EQ(Copy(untouched), Copy(Pattern(40)));
}

TEST(ByteScramblerTest, KeysCountByTheLowByteOfTheirFirst256Characters)
{
    // Exactly 256 characters, so whatever a case appends falls outside the part that counts, and a
    // character put in front falls inside it.
    std::u16string longKey(256, u'a');
    for (size_t k = 0; k < longKey.size(); ++k)
        longKey[k] = static_cast<char16_t>(u'a' + k % 26);
    // In the high byte case U+0141 and U+0041 share the low byte 0x41, and U+2020 and U+0020 share
    // 0x20, so both keys reduce to the same bytes.
    const struct
    {
        const char* name;
        std::u16string first;
        std::u16string second;
        bool same;
    } cases[] = {
        {"characters after the 256th", longKey + u"tail", longKey + u"other tail", true},
        {"high bytes only", u"k\u0141y\u2020", u"k\u0041y\u0020", true},
        {"one low byte", u"key", u"kez", false},
        {"a character within 256", u"x" + longKey, u"y" + longKey, false},
    };
    // Compares whole states, since equal key bytes must lead to equal schedules; the case name
    // tells which pair failed.
    for (const auto& c : cases)
        EXPECT_EQ(Copy(Keyed(c.first)->state) == Copy(Keyed(c.second)->state), c.same) << c.name;

    EXPECT_EQ(Copy(Keyed(u"Z")->keyBytes), std::vector<uint8_t>(256, 'Z'));
    // U+015A has the low byte 0x5A, which is 'Z', so this key fills the same 256 bytes as the one
    // above.
    EXPECT_EQ(Copy(Keyed(u"\u015A")->keyBytes), std::vector<uint8_t>(256, 0x5A));
}

TEST(ByteScramblerTest, BadArgumentsRaiseTheRuntimesErrors)
{
    EXPECT_EQ(RaisedName([] { Aotrun::New<ByteScrambler>()->Init(String::New("")); }),
              "System.IndexOutOfRangeException");
    Ref<ByteScrambler> scrambler = Keyed(u"key");
    Ref<ScrambledBytes> data = Pattern(4);
    // The count is not checked in advance: bytes 0 to 3 are scrambled before index 4 raises.
    EXPECT_EQ(RaisedName([&] { scrambler->Scramble(data, 5); }), "System.IndexOutOfRangeException");
    EXPECT_NE(Copy(data), Copy(Pattern(4))) << "the bytes before the bad index are changed";
    EXPECT_EQ(RaisedName([&] { scrambler->Scramble(nullptr, 1); }), "System.NullReferenceException");
    // With a count of 0 the array is not touched, so even null raises nothing.
    EXPECT_EQ(RaisedName([&] { scrambler->Scramble(nullptr, 0); }), "");
}
