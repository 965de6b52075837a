/*
 * Exercises a byte ring that one side writes and another reads, in its threaded, spinning,
 * growable and read-only modes. A writer asks for a span, fills it and commits; a reader asks for
 * the same span, uses it and releases it, which gives the space back. Two-thread tests send
 * checksummed records round the ring many times. The others check buffers in caller memory, growth
 * steps, the exact layout of recorded blocks and the refusal of impossible requests.
 */
#include "Runtime/Core/Jobs/StreamRingBuffer.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Both sides draw record sizes and contents from the same generator.
uint64_t NextRandom(uint64_t& state)
{
    // The caller holds the whole state, so a run that starts from the same seed repeats the same
    // records.
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The multiplication after each word makes the result depend on order, so swapped words are
// noticed as well as changed ones.
uint64_t Mix(uint64_t checksum, uint64_t word) { return (checksum ^ word) * 0x100000001B3ull + (word >> 7); }

// One side's view of a run. Each thread fills its own, and only the ring is shared, so the fields
// need no atomics as long as the writer's copy is read after that thread has ended.
struct Transfer
{
    StreamRingBuffer* ring;
    uint64_t totalBytes;
    uint64_t checksum = 0;
    uint64_t records = 0;
    bool ok = true;
};

// Records: a 32-bit header (sequence number in the high half, word count in
// the low half), then the payload words, 16-byte aligned. One commit per record.
void* WriteRecords(void* data)
{
    Transfer* transfer = static_cast<Transfer*>(data);
    StreamRingBuffer& ring = *transfer->ring;
    uint64_t state = 12345;
    uint64_t moved = 0;
    uint32_t sequence = 0;
    while (moved < transfer->totalBytes)
    {
        // Gives 1 to 160 words, or 8 to 1280 payload bytes. A count of at least 1 keeps a real
        // header from being 0, the value that marks the end.
        const uint32_t words = 1 + static_cast<uint32_t>(NextRandom(state) % 160);
        // The shift drops all but the low 16 bits of the sequence number, so record 65536 carries
        // 0 again.
        ring.WriteValueType<uint32_t>((sequence << 16) | words);
        uint64_t* payload = static_cast<uint64_t*>(ring.GetWriteDataPointer(words * 8, 16));
        if (!payload)
        {
            transfer->ok = false;
            return nullptr;
        }
        for (uint32_t i = 0; i < words; ++i)
        {
            // The payload is written straight into the ring. Reading it back for the checksum is
            // fine here because the span belongs to the writer until the commit.
            payload[i] = NextRandom(state);
            transfer->checksum = Mix(transfer->checksum, payload[i]);
        }
        // Publishes header and payload together.
        ring.CommitWrite();
        // Counts header and payload but not alignment padding, so 160 words add 1284 bytes.
        moved += 4 + words * 8;
        ++sequence;
        ++transfer->records;
    }
    ring.WriteValueType<uint32_t>(0); // end
    ring.CommitWrite();
    return nullptr;
}

// Runs until the zero header and takes each record's length from its header, so it needs no
// generator state. Order is checked by the sequence number and contents by the checksum.
void ReadRecords(Transfer& transfer)
{
    StreamRingBuffer& ring = *transfer.ring;
    uint32_t sequence = 0;
    for (;;)
    {
        const uint32_t header = ring.ReadValueType<uint32_t>();
        if (header == 0)
            break;
        const uint32_t words = header & 0xFFFF;
        // Compares 16 bits only, to match what the writer's shift keeps.
        if ((header >> 16) != (sequence & 0xFFFF))
            transfer.ok = false;
        // Must ask for the same size and alignment as the writer did, or the two sides would place
        // the payload at different offsets.
        const uint64_t* payload = static_cast<const uint64_t*>(ring.GetReadDataPointer(words * 8, 16));
        if (!payload)
        {
            transfer.ok = false;
            return;
        }
        for (uint32_t i = 0; i < words; ++i)
            transfer.checksum = Mix(transfer.checksum, payload[i]);
        // Comes after the last use of the payload: once released, the writer may overwrite it.
        ring.ReleaseRead();
        ++sequence;
        ++transfer.records;
    }
    ring.ReleaseRead();
}

// The calling thread is the reader and the new thread the writer. Reading must go on while the
// writer runs, because the data is far larger than the ring.
void MoveRecordsBetweenThreads(StreamRingBuffer& ring, uint64_t totalBytes)
{
    Transfer written{&ring, totalBytes};
    Transfer read{&ring, totalBytes};
    Thread writer;
    writer.Run(&WriteRecords, &written);
    ReadRecords(read);
    // The writer's results may be read only after this wait.
    writer.WaitForExit();
    EXPECT_TRUE(written.ok);
    EXPECT_TRUE(read.ok);
    // A record counts for at most 1284 bytes, so there must be more than one per 2048. This guards
    // against a run that passes because it moved next to nothing.
    EXPECT_GT(written.records, totalBytes / 2048);
    EXPECT_EQ(read.records, written.records);
    EXPECT_EQ(read.checksum, written.checksum);
}
} // namespace

TEST(RingBufferThreaded, TwoThreadsMoveRecordsAcrossManyWraps)
{
    // Sleeping at once drives every wait through the semaphores; the default
    // spin settles most waits by polling and leaves the rest to them.
    const struct
    {
        // The runs move 256 MiB and 1 GiB. Even the shorter one fills a ring of 65544 bytes about
        // 4000 times.
        uint32_t spinNs;
        uint64_t totalBytes;
    } cases[] = {{0, 256ull << 20}, {StreamRingBuffer::kDefaultSpinBeforeSleepNs, 1ull << 30}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.spinNs);
        ConsoleCapture capture;
        StreamRingBuffer ring;
        ASSERT_TRUE(ring.Create(StreamRingBuffer::kModeThreaded, 64 * 1024 + 8)); // odd size: wraps leave tails
        EXPECT_EQ(ring.GetSpinBeforeSleep(), StreamRingBuffer::kDefaultSpinBeforeSleepNs);
        ring.SetSpinBeforeSleep(c.spinNs);
        MoveRecordsBetweenThreads(ring, c.totalBytes);
        EXPECT_EQ(capture.WriteCount(), 0u) << capture.Text();
    }
}

TEST(RingBufferSpinning, RingInCallerMemoryNeedsNoLocks)
{
    ConsoleCapture capture;
    // The extra 40 bytes keep the ring's size from being a round 16 KiB, so spans do not line up
    // neatly with its end.
    std::vector<uint8_t> memory(StreamRingBuffer::kInMemoryHeaderSize + 16 * 1024 + 40);
    StreamRingBuffer ring;
    ASSERT_TRUE(ring.CreateInMemory(StreamRingBuffer::kModeSpinning, static_cast<uint32_t>(memory.size()),
                                    memory.data()));
    // The ring's bytes begin 40 into the caller's memory, after the position records, and its size
    // is what remains.
    EXPECT_EQ(ring.GetBuffer(), memory.data() + 40);
    EXPECT_EQ(ring.GetCurrentSize(), memory.size() - 40);
    MoveRecordsBetweenThreads(ring, 32ull << 20);
    EXPECT_EQ(capture.WriteCount(), 0u) << capture.Text();
    // The ring only lets go of the buffer; the vector still owns the memory.
    ring.Destroy();
    EXPECT_EQ(ring.GetBuffer(), nullptr);
}

TEST(RingBufferInMemory, SecondSideJoinsWithoutResettingTheRecords)
{
    // 64-bit elements give 512 bytes that are aligned for the records placed at the front.
    std::vector<uint64_t> memory(64);
    const auto size = static_cast<uint32_t>(memory.size() * 8);
    StreamRingBuffer writer;
    ASSERT_TRUE(writer.CreateInMemory(StreamRingBuffer::kModeSpinning, size, memory.data()));
    writer.WriteValueType<uint32_t>(41);
    writer.WriteValueType<uint64_t>(42);
    writer.CommitWrite();
    // Copies the records after the commit and before the second side joins. If joining reset them,
    // the two waiting values would be lost to the reader.
    uint8_t header[StreamRingBuffer::kInMemoryHeaderSize];
    std::memcpy(header, memory.data(), sizeof(header));

    StreamRingBuffer reader;
    ASSERT_TRUE(reader.AttachInMemory(size, memory.data()));
    EXPECT_EQ(std::memcmp(header, memory.data(), sizeof(header)), 0) << "joining changed the position records";
    EXPECT_EQ(reader.ReadValueType<uint32_t>(), 41u);
    EXPECT_EQ(reader.ReadValueType<uint64_t>(), 42u);
    reader.ReleaseRead();
    EXPECT_EQ(reader.GetBuffer(), writer.GetBuffer());
}

// The ring has 256 bytes and the first span takes 200, leaving 56. A span must be contiguous, so
// the next 100 bytes cannot use that tail and have to start at offset 0, which the reader still
// holds.
TEST(RingBufferThreaded, WriterWrapsToOffsetZeroOnceTheReaderReleased)
{
    struct Writer
    {
        StreamRingBuffer ring;
        // Atomic because the main thread reads it while the writer runs. The plain pointer below
        // is read after the writer has ended.
        std::atomic<bool> secondSpanGranted{false};
        uint8_t* secondSpan = nullptr;
    } shared;
    ASSERT_TRUE(shared.ring.Create(StreamRingBuffer::kModeThreaded, 256));
    Thread writer;
    writer.Run([](void* data) -> void* {
        Writer* self = static_cast<Writer*>(data);
        std::memset(self->ring.GetWriteDataPointer(200, 1), 7, 200);
        self->ring.CommitWrite();
        // Waits here until the reader releases the first 200 bytes.
        self->secondSpan = static_cast<uint8_t*>(self->ring.GetWriteDataPointer(100, 1));
        self->secondSpanGranted.store(true);
        std::memset(self->secondSpan, 9, 100);
        self->ring.CommitWrite();
        return nullptr;
    }, &shared);

    const uint8_t* first = static_cast<const uint8_t*>(shared.ring.GetReadDataPointer(200, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[199], 7);
    // Not released yet: the writer cannot have its second span.
    EXPECT_FALSE(shared.secondSpanGranted.load());
    shared.ring.ReleaseRead();
    // Waits for the writer's second commit and has to skip the same 56-byte tail to find the data.
    const uint8_t* second = static_cast<const uint8_t*>(shared.ring.GetReadDataPointer(100, 1));
    writer.WaitForExit();
    EXPECT_EQ(shared.secondSpan, shared.ring.GetBuffer());
    EXPECT_EQ(second, shared.ring.GetBuffer());
    EXPECT_EQ(second[0], 9);
    EXPECT_EQ(second[99], 9);
}

TEST(RingBufferGrowable, GrowsByTheStepOrTheRequest)
{
    StreamRingBuffer small;
    ASSERT_TRUE(small.Create(StreamRingBuffer::kModeGrowable, 0));
    small.WriteValueType<uint32_t>(5);
    EXPECT_EQ(small.GetCurrentSize(), 4u);
    // Starting from nothing, a 4-byte write makes the buffer grow by a whole step of 8192.
    EXPECT_EQ(small.GetDataSize(), 8192u);
    small.WriteValueType<uint32_t>(6);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(small.GetBuffer())[1], 6u);

    StreamRingBuffer large;
    ASSERT_TRUE(large.Create(StreamRingBuffer::kModeGrowable, 0));
    std::vector<uint8_t> bytes(20000, 3);
    large.WriteStreamingData(bytes.data(), 20000);
    EXPECT_EQ(large.GetCurrentSize(), 20000u);
    // The request exceeds the step, so the buffer grows by exactly what is needed.
    EXPECT_EQ(large.GetDataSize(), 20000u);
    large.WriteValueType<uint8_t>(1);
    EXPECT_EQ(large.GetCurrentSize(), 20001u);
    // One more byte does not fit, and a step is added to the old size: 20000 + 8192.
    EXPECT_EQ(large.GetDataSize(), 28192u);
    // Fetches the buffer again, since growing may have moved it, and checks that the old contents
    // came along.
    EXPECT_EQ(large.GetBuffer()[19999], 3);
    large.ResetGrowable();
    EXPECT_EQ(large.GetCurrentSize(), 0u);
}

TEST(RingBufferGrowable, BlockLayoutAndReplayThroughAReadOnlyView)
{
    std::vector<uint8_t> block(10000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 31 + 5);
    StreamRingBuffer recording;
    ASSERT_TRUE(recording.Create(StreamRingBuffer::kModeGrowable, 0));
    // Written in pieces of at most 4096 bytes (4096 + 4096 + 1808). The length comes first, each
    // piece starts on a multiple of 16, and the word 1234 follows each piece.
    recording.WriteBlock(block.data(), 10000, 16, 4096);
    recording.WriteValueType<uint32_t>(0xC0FFEE);
    // The last piece runs from 8240 to 10048. Its closing word and the extra value take 4 bytes
    // each, which gives 10056.
    ASSERT_EQ(recording.GetCurrentSize(), 10056u);

    const uint8_t* bytes = recording.GetBuffer();
    auto wordAt = [bytes](size_t offset) {
        uint32_t word;
        std::memcpy(&word, bytes + offset, 4);
        return word;
    };
    EXPECT_EQ(wordAt(0), 10000u);
    EXPECT_EQ(std::memcmp(bytes + 16, block.data(), 4096), 0);
    // The first piece ends at 16 + 4096 = 4112. After this word the position is 4116, so the next
    // piece starts at 4128.
    EXPECT_EQ(wordAt(4112), 1234u);
    EXPECT_EQ(std::memcmp(bytes + 4128, block.data() + 4096, 4096), 0);
    EXPECT_EQ(wordAt(8224), 1234u);
    EXPECT_EQ(std::memcmp(bytes + 8240, block.data() + 8192, 1808), 0);
    EXPECT_EQ(wordAt(10048), 1234u);
    EXPECT_EQ(wordAt(10052), 0xC0FFEEu);

    std::vector<uint8_t> snapshot(bytes, bytes + recording.GetCurrentSize());
    StreamRingBuffer view;
    view.CreateReadOnly(snapshot.data(), static_cast<uint32_t>(snapshot.size()));
    std::vector<uint8_t> copy(10000);
    // Size, alignment and piece length must match the recording, since the reader works out the
    // positions of the pieces from them.
    view.ReadBlock(copy.data(), 10000, 16, 4096);
    EXPECT_EQ(copy, block);
    EXPECT_EQ(view.ReadValueType<uint32_t>(), 0xC0FFEEu);

    // Skipping the block lands on the same next value.
    StreamRingBuffer skipper;
    skipper.CreateReadOnly(snapshot.data(), static_cast<uint32_t>(snapshot.size()));
    // A null destination moves the read position past the pieces and their closing words without
    // copying anything.
    skipper.ReadBlock(nullptr, 10000, 16, 4096);
    EXPECT_EQ(skipper.ReadValueType<uint32_t>(), 0xC0FFEEu);

    skipper.Destroy();
    // Neither reading nor destroying a view may alter the caller's bytes.
    EXPECT_EQ(std::memcmp(snapshot.data(), recording.GetBuffer(), snapshot.size()), 0);
}

TEST(RingBufferMisuse, ImpossibleSpansAreRefusedInsteadOfOverrun)
{
    ConsoleCapture capture;
    const uint32_t words[2] = {11, 22};
    StreamRingBuffer view;
    view.CreateReadOnly(words, sizeof(words));
    EXPECT_EQ(view.ReadValueType<uint32_t>(), 11u);
    EXPECT_EQ(view.ReadValueType<uint32_t>(), 22u);
    // Returns 0 and reports the read, instead of touching memory behind the 8 bytes.
    EXPECT_EQ(view.ReadValueType<uint32_t>(), 0u); // past the end
    EXPECT_EQ(view.GetWriteDataPointer(4, 4), nullptr);
    EXPECT_EQ(capture.Count("StreamRingBuffer: reading 4 bytes past the end of the recorded data"), 1);
    EXPECT_EQ(capture.Count("StreamRingBuffer: cannot write to a read-only buffer"), 1);

    StreamRingBuffer ring;
    ASSERT_TRUE(ring.Create(StreamRingBuffer::kModeThreaded, 64));
    // 65 bytes can never become free in a ring of 64, so waiting would not end. Both sides get
    // null at once.
    EXPECT_EQ(ring.GetWriteDataPointer(65, 1), nullptr);
    EXPECT_EQ(ring.GetReadDataPointer(65, 1), nullptr);
    EXPECT_EQ(capture.Count("StreamRingBuffer: a span of 65 bytes does not fit a ring of 64 bytes"), 2);

    StreamRingBuffer tooSmall;
    uint8_t memory[32];
    // 32 bytes cannot even hold the 40 that come before the ring's data.
    EXPECT_FALSE(tooSmall.CreateInMemory(StreamRingBuffer::kModeSpinning, sizeof(memory), memory));
    EXPECT_EQ(capture.Count("StreamRingBuffer: cannot place a ring of 32 bytes in caller memory"), 1);
}
