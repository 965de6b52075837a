// The command stream format: every command's fixed values land where the
// reader looks for them, and the placement rules at the ring's end, for bulk
// data, strings and raw bytes.

#include "Runtime/GraphicsDevice/Threaded/GfxCommandReader.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandWriter.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"

#include "Runtime/Core/Jobs/StreamRingBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Lists the opcodes inside the command range that have no layout: eleven single ones and two runs.
// It is kept apart from the layout table so that the test has something independent to compare
// with, and an opcode that gains or loses a layout must be changed here too.
bool IsCommandlessOpcode(int32_t opcode)
{
    static const int32_t kGaps[] = {10002, 10007, 10096, 10098, 10106, 10109, 10110, 10111, 10112, 10156, 10161};
    for (int32_t gap : kGaps)
        if (gap == opcode)
            return true;
    return (opcode >= 10120 && opcode <= 10125) || (opcode >= 10128 && opcode <= 10136);
}

// Turns a pointer handed out by the reader into a distance from the buffer's start. The pointer
// must lie inside this stream's own buffer, or the difference means nothing.
uint32_t StreamOffset(const StreamRingBuffer& stream, const void* pointer)
{
    return static_cast<uint32_t>(static_cast<const uint8_t*>(pointer) - stream.GetBuffer());
}

// Where a value must sit by the stream's rules, independent of the buffer.
uint32_t PlaceValue(uint32_t& position, uint32_t size, uint32_t alignment, uint32_t ringSize)
{
    // Rounds up to the next multiple: position 5 with alignment 4 gives (5 + 3) / 4 * 4 = 8.
    // Alignment 0 stands for raw bytes, which start right where the last value ended and must not
    // reach the division.
    uint32_t start = alignment ? (position + alignment - 1) / alignment * alignment : position;
    // A value is never split across the ring's end. One that ends exactly on it stays, while a
    // longer one moves whole to offset 0 and the bytes left at the end are skipped.
    if (start + size > ringSize)
        start = 0;
    position = start + size;
    return start;
}
} // namespace

TEST(GfxCommandStream, TableHasOneLayoutPerCommandInOpcodeOrder)
{
    int found = 0;
    // Starts one below the first opcode and stops one above the last, so the lookup is also
    // checked to return null just outside the range.
    for (int32_t opcode = kGfxCommandFirst - 1; opcode <= kGfxCommandLast + 1; ++opcode)
    {
        const GfxCommandLayout* layout = GetGfxCommandLayout(opcode);
        const bool expected = opcode >= kGfxCommandFirst && opcode <= kGfxCommandLast && !IsCommandlessOpcode(opcode);
        EXPECT_EQ(expected, layout != nullptr) << opcode;
        if (layout)
        {
            EXPECT_EQ(opcode, layout->opcode);
            ++found;
        }
    }
    EXPECT_EQ(kGfxCommandCount, found);
}

// Every command, at every start misalignment and across the ring's end:
// written with the write primitives, read by the reader, equal values at the
// offsets the stream's rules give.
TEST(GfxCommandStream, EveryCommandReadsBackItsValuesAtTheirOffsets)
{
    constexpr uint32_t kRingSize = 1024;
    StreamRingBuffer stream;
    ASSERT_TRUE(stream.Create(StreamRingBuffer::kModeThreaded, kRingSize));
    GfxCommandWriter writer(stream);
    GfxCommandReader reader(stream);
    uint32_t expectedPosition = 0;
    uint8_t fill = 1;

    const GfxCommandLayout* layouts = GetGfxCommandLayouts();
    // The lead of 0 to 7 raw bytes shifts each command's start through the misalignments of an
    // 8-byte value. The position is not reset between commands, so they also drift over the ring's
    // end.
    for (int lead = 0; lead < 8; ++lead)
    {
        for (int i = 0; i < kGfxCommandCount; ++i)
        {
            const GfxCommandLayout& layout = layouts[i];
            SCOPED_TRACE(layout.name);
            std::vector<uint8_t> leadBytes(lead, 0xEE);
            writer.WriteRaw(leadBytes.data(), lead);
            // Mirrors the raw write in the expected position. Each write needs one matching
            // PlaceValue call in the same order, or the offsets expected from here on are wrong.
            PlaceValue(expectedPosition, lead, 0, kRingSize);

            std::vector<std::vector<uint8_t>> values(layout.valueCount);
            const void* valuePointers[kGfxMaxCommandValues] = {};
            for (int v = 0; v < layout.valueCount; ++v)
            {
                values[v].resize(layout.values[v].size);
                // The counter runs on through values and commands and wraps from 255 to 0, so
                // neighbouring bytes differ and a read from the wrong offset is noticed.
                for (uint8_t& byte : values[v])
                    byte = fill++;
                valuePointers[v] = values[v].data();
            }
            ASSERT_TRUE(writer.WriteCommandValues(layout.opcode, valuePointers));
            writer.Submit();

            reader.ReadRaw(lead);
            // Reads the opcode as a plain 4-byte value because the test needs its address, not
            // just its number.
            const int32_t* opcode = static_cast<const int32_t*>(reader.ReadValue(4, 4));
            ASSERT_NE(nullptr, opcode);
            // PlaceValue advances expectedPosition as a side effect. This works inside the macro
            // because EXPECT_EQ evaluates its arguments once.
            EXPECT_EQ(PlaceValue(expectedPosition, 4, 4, kRingSize), StreamOffset(stream, opcode));
            EXPECT_EQ(layout.opcode, *opcode);
            const void* read[kGfxMaxCommandValues] = {};
            ASSERT_TRUE(reader.ReadCommandValues(*opcode, read));
            for (int v = 0; v < layout.valueCount; ++v)
            {
                ASSERT_NE(nullptr, read[v]) << "value " << v;
                const uint32_t expectedOffset =
                    PlaceValue(expectedPosition, layout.values[v].size, layout.values[v].alignment, kRingSize);
                EXPECT_EQ(expectedOffset, StreamOffset(stream, read[v])) << "value " << v;
                EXPECT_EQ(0, std::memcmp(values[v].data(), read[v], values[v].size())) << "value " << v;
            }
            // The whole run pushes far more than 1,024 bytes through the ring on a single thread,
            // so each command's space is given back before the next is written.
            reader.Release();
        }
    }
}

TEST(GfxCommandStream, ValueEndingAtTheRingEndStaysAndOneByteMoreWrapsToZero)
{
    struct Case
    {
        uint32_t lead;
        uint32_t expectedOffset;
    };
    constexpr uint32_t kRingSize = 256;
    // The value takes 16 bytes. From 240 it ends at 256 and stays. From 241 it is aligned to 244
    // and would end at 260, so it wraps to 0, just as it does from 244.
    const Case kCases[] = {{240, 240}, {241, 0}, {244, 0}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.lead);
        StreamRingBuffer stream;
        ASSERT_TRUE(stream.Create(StreamRingBuffer::kModeThreaded, kRingSize));
        GfxCommandWriter writer(stream);
        GfxCommandReader reader(stream);
        // The lead is written, read and released first. That moves both sides to the wanted
        // position and leaves the start of the ring free for a value that wraps.
        std::vector<uint8_t> lead(c.lead, 0);
        writer.WriteRaw(lead.data(), c.lead);
        writer.Submit();
        reader.ReadRaw(c.lead);
        reader.Release();

        const float color[4] = {1, 2, 3, 4};
        // Written as four floats but read back as one 16-byte value: an array is placed as a
        // single block, not element by element.
        writer.WriteArray(color, 4, sizeof(float), 4);
        writer.Submit();
        const void* read = reader.ReadValue(16, 4);
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(c.expectedOffset, StreamOffset(stream, read));
        EXPECT_EQ(0, std::memcmp(color, read, sizeof(color)));
    }
}

TEST(GfxCommandStream, BulkDataOfHalfTheRingIsOneValueAndOneByteMoreIsChunked)
{
    struct Case
    {
        uint32_t size;
        uint32_t sentinelOffset;
    };
    constexpr uint32_t kHalf = kGfxDefaultRingSize / 2;
    const Case kCases[] = {
        // opcode, then the payload in one piece.
        {kHalf, 4 + kHalf},
        // opcode, length, 1,024 full chunks with markers, a last chunk of 1
        // byte padded to 4 and its marker: 1,025 chunks.
        {kHalf + 1, 4 + 4 + 1024 * (4096 + 4) + 4 + 4},
    };
    // One buffer serves both cases, and the smaller one leaves out its last byte.
    std::vector<uint8_t> payload(kHalf + 1);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 7 + 3);
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.size);
        StreamRingBuffer stream;
        ASSERT_TRUE(stream.Create(StreamRingBuffer::kModeThreaded, kGfxDefaultRingSize));
        GfxCommandWriter writer(stream);
        GfxCommandReader reader(stream);
        writer.WriteCommand(kGfxCmdUploadTexture2D);
        writer.WriteBufferData(payload.data(), c.size);
        // The command after the bulk data acts as a sentinel. Its offset shows how many bytes the
        // data really took, which tells the one-piece form from the chunked form even when the
        // payload reads back correctly.
        writer.WriteCommand(kGfxCmdEndFrame);
        writer.Submit();

        // Chunks have markers between them in the stream, so the reader needs this buffer to join
        // them into one run. It must outlive the returned pointer, which may point into it.
        std::vector<uint8_t> scratch;
        EXPECT_EQ(kGfxCmdUploadTexture2D, reader.ReadCommand());
        const void* data = reader.ReadBufferData(c.size, scratch);
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(0, std::memcmp(payload.data(), data, c.size));
        const void* sentinel = reader.ReadValue(4, 4);
        ASSERT_NE(nullptr, sentinel);
        EXPECT_EQ(c.sentinelOffset, StreamOffset(stream, sentinel));
        EXPECT_EQ(kGfxCmdEndFrame, *static_cast<const int32_t*>(sentinel));
    }
}

TEST(GfxCommandStream, RecordingNeverChunksBulkData)
{
    StreamRingBuffer stream;
    ASSERT_TRUE(stream.Create(StreamRingBuffer::kModeGrowable, 64));
    GfxCommandWriter writer(stream, true);
    std::vector<uint8_t> payload(1000, 0x5A);
    // The 999 bytes far exceed half of the initial 64, yet they go in as one piece. They are
    // padded to a multiple of 4, so the size is 1,000 and byte 999 is a zero.
    writer.WriteBufferData(payload.data(), 999);
    EXPECT_EQ(1000u, stream.GetCurrentSize());
    EXPECT_EQ(0x5A, stream.GetBuffer()[998]);
    EXPECT_EQ(0, stream.GetBuffer()[999]);
}

TEST(GfxCommandStream, TextureNameWritesLengthPlusOneAndTheTerminatingZero)
{
    struct Case
    {
        const char* name;
        uint32_t length;
    };
    // The length counts the terminating zero, so the eight characters of _MainTex give 9. A null
    // name is written just like an empty one, with length 1.
    const Case kCases[] = {{"", 1}, {nullptr, 1}, {"_MainTex", 9}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.length);
        StreamRingBuffer stream;
        ASSERT_TRUE(stream.Create(StreamRingBuffer::kModeGrowable, 64));
        GfxCommandWriter writer(stream, true);
        writer.WriteSetTextureName(42, c.name);
        writer.WriteCommand(kGfxCmdEndDisplayList);
        // Fetched after the last write, so growth of the stream cannot leave it pointing at old
        // storage. The opcode is at 0, the texture at 8, the length at 16 and the characters start
        // at 24.
        const uint8_t* bytes = stream.GetBuffer();
        uint32_t length = 0;
        uint64_t texture = 0;
        std::memcpy(&texture, bytes + 8, 8);
        std::memcpy(&length, bytes + 16, 4);
        EXPECT_EQ(42u, texture);
        EXPECT_EQ(c.length, length);
        EXPECT_EQ(0, bytes[24 + c.length - 1]);
        // Skips the comparison for the null and empty names, which have no characters besides the
        // zero checked above.
        if (c.name && c.length > 1)
        {
            EXPECT_EQ(0, std::memcmp(c.name, bytes + 24, c.length - 1));
        }
        // The next opcode is rounded up past the raw bytes.
        const uint32_t next = (24 + c.length + 3) / 4 * 4;
        // For _MainTex the characters end at 33, the next opcode starts at 36 and the size is 40.
        // For an empty name they end at 25, giving 28 and 32.
        EXPECT_EQ(next + 4, stream.GetCurrentSize());
    }
}

TEST(GfxCommandStream, RawByteSitsDirectlyBehindAnEightByteValue)
{
    StreamRingBuffer stream;
    ASSERT_TRUE(stream.Create(StreamRingBuffer::kModeGrowable, 64));
    GfxCommandWriter writer(stream, true);
    const uint64_t object = 0x1122334455667788ull;
    const uint64_t cell = 0x99AABBCCDDEEFF00ull;
    const uint8_t flush = 1;
    // The pointers must follow the order of the command's layout, since each value's size and
    // alignment come from there and not from these variables.
    const void* values[] = {&object, &cell, &flush};
    ASSERT_TRUE(writer.WriteCommandValues(kGfxCmdSkinOnGPU, values));
    // The raw byte ends at 25, so this aligned value is expected at 28 and brings the size to 32.
    writer.WriteValue<int32_t>(7);
    const uint8_t* bytes = stream.GetBuffer();
    EXPECT_EQ(1, bytes[24]); // opcode 0..4, pad, object 8..16, cell 16..24
    int32_t next = 0;
    std::memcpy(&next, bytes + 28, 4);
    EXPECT_EQ(7, next);
    EXPECT_EQ(32u, stream.GetCurrentSize());

    // The reader finds the same places.
    StreamRingBuffer view;
    // Limited to the bytes written so far, so the reader walks exactly the recorded command and
    // the 7 behind it.
    view.CreateReadOnly(stream.GetBuffer(), stream.GetCurrentSize());
    GfxCommandReader reader(view);
    ASSERT_EQ(kGfxCmdSkinOnGPU, reader.ReadCommand());
    const void* read[kGfxMaxCommandValues] = {};
    ASSERT_TRUE(reader.ReadCommandValues(kGfxCmdSkinOnGPU, read));
    EXPECT_EQ(24u, StreamOffset(view, read[2]));
    EXPECT_EQ(7, reader.ReadValue<int32_t>());
}
