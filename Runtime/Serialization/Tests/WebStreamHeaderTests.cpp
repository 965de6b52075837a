/*
 * Checks the three answers of the web-stream header parser: complete, need more data and invalid.
 * Headers come from the data builder's writer, and the layout it fills in gives the offsets and
 * sizes that the parsed fields are compared with. The refusal cases start from one good file and
 * overwrite a single place in it, so a failure points at one check of the parser.
 */
#include "Runtime/Serialization/Tests/WebStreamTestSupport.h"

#include "Runtime/Serialization/WebStream/WebStreamHeader.h"

namespace
{
WebStreamHeaderResult Parse(const std::vector<uint8_t>& bytes, size_t count, WebStreamHeader& header)
{
    return ParseWebStreamHeader(bytes.data(), bytes.data() + count, header);
}

// Overwrites four bytes in place, highest byte first, as the header stores its numbers: 2 becomes
// 00 00 00 02. The vector must already reach to at + 4.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}
} // namespace

TEST(WebStreamHeader, ReadsEveryFieldOfEachStreamVersion)
{
    struct Case
    {
        uint32_t version;
        bool compressed;
        bool hasCompleteSize;
    };
    // Version 1 is the case without a complete size in its header, so the size must then read as
    // 0; version 7 shows that a later number is still accepted.
    for (const Case& c : {Case{1, false, false}, Case{2, true, true}, Case{3, false, true}, Case{7, true, true}})
    {
        WebStreamWriterContents contents;
        contents.compressed = c.compressed;
        contents.streamVersion = c.version;
        contents.files = FixtureFiles({10, 20, 30});
        contents.levelFileCounts = {1, 2};
        // Padding behind the known fields: headerSize must count it, because the payload starts
        // after it.
        contents.extraHeaderBytes = 5;
        contents.spareSize = 77;
        WebStreamWriterLayout layout;
        const std::vector<uint8_t> bytes = WriteWebStreamBytes(contents, nullptr, &layout);

        WebStreamHeader header;
        ASSERT_EQ(Parse(bytes, bytes.size(), header), kWebStreamHeaderComplete) << c.version;
        EXPECT_TRUE(header.headerComplete);
        EXPECT_EQ(header.compressed, c.compressed);
        EXPECT_EQ(header.streamVersion, c.version);
        EXPECT_EQ(header.playerVersion, "3.x.x");
        EXPECT_EQ(header.engineVersion, "3.8.2p3");
        EXPECT_EQ(header.spareSize, 77u);
        EXPECT_EQ(header.headerSize, layout.headerSize);
        EXPECT_EQ(header.levelsBeforeStreaming, 1u);
        ASSERT_EQ(header.levels.size(), 2u);
        // The second number of a level is where its data ends in the uncompressed payload. With
        // file counts {1, 2} level 0 ends where file 1 starts, and level 1 ends with the payload.
        EXPECT_EQ(header.levels[0].second, layout.fileOffsets[1]);
        EXPECT_EQ(header.levels[1].second, layout.payload.size());
        EXPECT_EQ(header.completeSize, c.hasCompleteSize ? bytes.size() : 0u);
        if (!c.compressed)
        {
            EXPECT_EQ(header.GetStoredPayloadSize(), c.hasCompleteSize ? layout.payload.size() : 0u);
        }
    }
}

TEST(WebStreamHeader, AsksForMoreBytesAtEveryCutInsideTheHeader)
{
    WebStreamWriterLayout layout;
    const std::vector<uint8_t> bytes = FixtureWebStream(FixtureFiles({100}), false, &layout);
    // Starts at 0, so an empty range, whose pointers may be null, must also ask for more instead
    // of failing.
    for (size_t count = 0; count < layout.headerSize; ++count)
    {
        // A copy of exactly count bytes, so that AddressSanitizer sees any read past it.
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + count);
        WebStreamHeader header;
        EXPECT_EQ(ParseWebStreamHeader(cut.data(), cut.data() + cut.size(), header), kWebStreamHeaderNeedMoreData)
            << count;
    }
    WebStreamHeader header;
    EXPECT_EQ(Parse(bytes, layout.headerSize, header), kWebStreamHeaderComplete);
}

TEST(WebStreamHeader, RefusesWhatCannotBeAWebStream)
{
    WebStreamWriterLayout layout;
    const std::vector<uint8_t> good = FixtureWebStream(FixtureFiles({100}), false, &layout);
    // Three 4-byte numbers stand right before the level table: header size at -12, levels before
    // streaming at -8 and level count at -4.
    const size_t headerSizeAt = layout.levelTableOffset - 12;
    const size_t levelCountAt = layout.levelTableOffset - 4;

    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
    };
    // The file has one level, so asking for 2 before streaming cannot be met. A count of
    // 0xFFFFFFFF at 8 bytes per level exceeds 32 bits, so a size computed in 32 bits would wrap
    // and look small.
    const Case cases[] = {
        {"other signature", [](std::vector<uint8_t>& b) { b[5] = 'X'; }},
        {"html page", [](std::vector<uint8_t>& b) { std::string t = "<html>"; std::copy(t.begin(), t.end(), b.begin()); }},
        {"fewer levels than before streaming", [&](std::vector<uint8_t>& b) { PutU32(b, levelCountAt - 4, 2); }},
        {"level table past the header", [&](std::vector<uint8_t>& b) { PutU32(b, levelCountAt, 0xFFFFFFFFu); }},
        {"header size inside the fields", [&](std::vector<uint8_t>& b) { PutU32(b, headerSizeAt, 12); }},
        {"complete size below header size", [&](std::vector<uint8_t>& b) { PutU32(b, layout.completeSizeOffset, 3); }},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        WebStreamHeader header;
        EXPECT_EQ(Parse(bytes, bytes.size(), header), kWebStreamHeaderInvalid) << c.what;
    }
    // A wrong signature is told at once, a right one waits for its NUL.
    WebStreamHeader header;
    const std::vector<uint8_t> other = {'K', 'e', 'l', 't', 'o', 'X'};
    EXPECT_EQ(Parse(other, other.size(), header), kWebStreamHeaderInvalid);
    EXPECT_EQ(Parse(good, 8, header), kWebStreamHeaderNeedMoreData);
}
