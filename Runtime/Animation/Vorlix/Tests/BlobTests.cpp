// Offset-pointer records: relocation by a byte copy, null handling of the
// destroyers, the linear allocator, fatal allocation failures and the list
// of renamed fields.
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/RenamedFields.h"
#include "Runtime/Animation/Vorlix/Testing/LinearAllocator.h"
#include "Runtime/Animation/Vorlix/Tests/VorlixTestSupport.h"
#include "Runtime/Animation/Vorlix/Values/NameID.h"

#include "Runtime/Core/Log/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vorlix
{
namespace
{
// Everything from one buffer, so that a whole tree of records can be copied
// with one memcpy.
class ArenaAllocator final : public memory::Allocator
{
public:
    // The base is aligned to 64, so rounding offsets up is enough to align the addresses
    // themselves for requests up to 64. Two arenas share that base alignment, which keeps records
    // aligned after a byte copy from one to the other. The size has to be a multiple of 64, as 1
    // << 16 is.
    explicit ArenaAllocator(size_t size) : m_Buffer(static_cast<std::byte*>(std::aligned_alloc(64, size))), m_Size(size)
    {
        // Gaps left between records by alignment hold zeros, so a copy of the used bytes reads
        // nothing uninitialised.
        std::memset(m_Buffer, 0, size);
    }
    ~ArenaAllocator() { std::free(m_Buffer); }
    void* Allocate(size_t size, size_t alignment) override
    {
        // Rounds the used size up to the next multiple of the alignment, which must be a power of
        // two for the mask to work. With 20 bytes used and an alignment of 16, (20 + 15) & ~15
        // gives 32.
        const size_t at = (m_Used + alignment - 1) & ~(alignment - 1);
        // A request that does not fit leaves m_Used as it was, so a smaller one can still succeed
        // afterwards.
        if (at + size > m_Size)
            return nullptr;
        m_Used = at + size;
        return m_Buffer + at;
    }
    // Single records are not given back; the destructor frees the whole buffer. This is why the
    // copy test calls no destroyer for its skeleton, pose and clip.
    void Deallocate(void*) override {}
    std::byte* Data() const { return m_Buffer; }
    // Counts the alignment gaps too, so it is the length of the prefix that holds every record
    // handed out so far.
    size_t Used() const { return m_Used; }

private:
    std::byte* m_Buffer;
    size_t m_Size;
    size_t m_Used = 0;
};

class FailingAllocator final : public memory::Allocator
{
public:
    void* Allocate(size_t, size_t) override { return nullptr; }
    void Deallocate(void*) override {}
};

// Finds the counterpart of a record in a copied buffer by applying its byte distance from the old
// base to the new one. Only the address is used, so it still works once the original bytes have
// been overwritten.
template<class T>
T* Relocated(const T* record, const std::byte* from, std::byte* to)
{
    return reinterpret_cast<T*>(to + (reinterpret_cast<const std::byte*>(record) - from));
}

// Builds a clip with all three kinds of curve: two streamed, one dense and one constant. The three
// dense values match the frame count of 3.
builder::ClipBuilder SmallClip()
{
    builder::ClipBuilder clip;
    clip.AddStreamedCurve({{0.0f, 0.0f, 0.0f, 1.0f, 2.0f}, {1.0f, 1.0f, 0.0f, 0.0f, 3.0f}});
    clip.AddStreamedCurve({{0.5f, 0.0f, 2.0f, 0.0f, -1.0f}});
    clip.SetDenseFrames(3, 2.0f, 0.0f);
    clip.AddDenseCurve({1.0f, 2.0f, 4.0f});
    clip.AddConstantCurve(7.0f);
    // One binding for each of the 2 + 1 + 1 curves, so the last, at index 3, is "d"; the copy test
    // looks it up there.
    clip.SetBinding({{NameID("a"), ValueType::Float}, {NameID("b"), ValueType::Float},
                     {NameID("c"), ValueType::Float}, {NameID("d"), ValueType::Float}});
    return clip;
}

using BlobTests = VorlixTest;

// Samples a clip in the first arena, copies the used bytes, wrecks the original and samples the
// copy at the same time. A record that stored an absolute address would lead back into the 0xFF
// bytes and give itself away.
TEST_F(BlobTests, ATreeCopiedByteForByteResolvesToItsCopy)
{
    ArenaAllocator arena(1 << 16);
    // Each node gives its parent's index, its name and its axes index, with -1 for none. The
    // parent and axes indices differ between nodes, so the checks on the copy can tell the nodes
    // apart.
    const builder::NodeDesc nodes[] = {{-1, NameID("root"), -1}, {0, NameID("root/a"), 0}, {1, NameID("root/a/b"), -1}};
    const Axes axes[1];
    Skeleton* skeleton = builder::BuildSkeleton(nodes, axes, arena);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, arena);
    pose->m_X[2].t = float4(1.0f, 2.0f, 3.0f, 0.0f);
    Clip* clip = SmallClip().Build(arena);

    // The reference values have to be taken now, because the original clip is unreadable after the
    // memset below.
    std::vector<float> expected(GetClipCurveCount(*clip));
    ClipMemory* memory = CreateClipMemory(*clip, int32_t(expected.size()), m_Allocator);
    SampleClip(*clip, 1.25f, *memory, expected.data());
    DestroyClipMemory(memory, m_Allocator);

    ArenaAllocator copy(1 << 16);
    std::memcpy(copy.Data(), arena.Data(), arena.Used());
    // Nothing of the original may be reached through the copy.
    std::memset(arena.Data(), 0xFF, arena.Used());

    const Skeleton* movedSkeleton = Relocated(skeleton, arena.Data(), copy.Data());
    ASSERT_EQ(movedSkeleton->m_Count, 3u);
    const std::byte* begin = copy.Data();
    const std::byte* end = copy.Data() + arena.Used();
    // Each array must start within the copied bytes. A pointer still aimed at the first arena
    // would fall outside this range.
    for (const void* part : {static_cast<const void*>(movedSkeleton->m_Node.Get()),
                             static_cast<const void*>(movedSkeleton->m_ID.Get()),
                             static_cast<const void*>(movedSkeleton->m_AxesArray.Get())})
    {
        EXPECT_GE(static_cast<const std::byte*>(part), begin);
        EXPECT_LT(static_cast<const std::byte*>(part), end);
    }
    EXPECT_EQ(movedSkeleton->m_Node[2].m_ParentId, 1);
    EXPECT_EQ(movedSkeleton->m_ID[1], NameID("root/a"));
    EXPECT_EQ(movedSkeleton->m_Node[1].m_AxesId, 0);

    const SkeletonPose* movedPose = Relocated(pose, arena.Data(), copy.Data());
    EXPECT_TRUE(Near4(movedPose->m_X[2].t, float4(1.0f, 2.0f, 3.0f, 0.0f), 0.0f));

    const Clip* movedClip = Relocated(clip, arena.Data(), copy.Data());
    ASSERT_NE(movedClip->m_Binding.Get(), nullptr);
    EXPECT_EQ(movedClip->m_Binding->m_ValueArray[3].m_ID, NameID("d"));
    // The moved clip gets fresh clip memory, so no sampling state carries over from the first run.
    // The same bytes sampled at the same time must give exactly the same floats, hence the
    // comparison without tolerance.
    std::vector<float> sampled(expected.size());
    memory = CreateClipMemory(*movedClip, int32_t(sampled.size()), m_Allocator);
    SampleClip(*movedClip, 1.25f, *memory, sampled.data());
    DestroyClipMemory(memory, m_Allocator);
    EXPECT_EQ(sampled, expected);
}

TEST_F(BlobTests, OffsetPointersResolveNullAndCopiesPointAtTheSameTarget)
{
    // The padding keeps the two pointers well apart, so the same target lies at a different
    // distance from each.
    struct Holder
    {
        OffsetPtr<int> a;
        int pad[5];
        OffsetPtr<int> b;
    };
    int target = 5;
    Holder holder;
    EXPECT_EQ(holder.a.Get(), nullptr);
    EXPECT_TRUE(holder.a.IsNull());
    holder.a = &target;
    // Assignment has to work out the distance again from the address of b. Taking over a's offset
    // unchanged would make b miss the target by the distance between the two fields.
    holder.b = holder.a;
    EXPECT_EQ(holder.b.Get(), &target);
    EXPECT_NE(holder.a.GetOffset(), holder.b.GetOffset());
    // Null is stored as offset 0, so a zeroed offset pointer reads as null.
    holder.a = nullptr;
    EXPECT_EQ(holder.a.GetOffset(), 0);
    EXPECT_EQ(holder.a.Get(), nullptr);
}

TEST_F(BlobTests, EveryDestroyerTakesNull)
{
    DestroyValueArrayConstant(nullptr, m_Allocator);
    DestroyValueArray(nullptr, m_Allocator);
    DestroyValueArrayMask(nullptr, m_Allocator);
    DestroySkeleton(nullptr, m_Allocator);
    DestroySkeletonPose(nullptr, m_Allocator);
    DestroyClip(nullptr, m_Allocator);
    DestroyClipMemory(nullptr, m_Allocator);
    DestroyClipOutput(nullptr, m_Allocator);
    EXPECT_EQ(m_Allocator.TotalAllocations(), 0u);
}

TEST_F(BlobTests, DestroyersGiveBackEveryBlockTheirCreatorsTook)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(uint32_t(ValueType::Quaternion), 3, m_Allocator);
    ValueArrayConstant* copy = CopyValueArrayConstant(*constant, 2, m_Allocator);
    ValueArray* values = CreateValueArray(*constant, m_Allocator);
    ValueArrayMask* mask = CreateValueArrayMask(*constant, m_Allocator);
    Skeleton* skeleton = CreateSkeleton(4, 2, m_Allocator);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, m_Allocator);
    Clip* clip = SmallClip().Build(m_Allocator);
    ClipMemory* memory = CreateClipMemory(*clip, int32_t(GetClipCurveCount(*clip)), m_Allocator);
    ClipOutput* output = CreateClipOutput(GetClipCurveCount(*clip), m_Allocator);
    // Nine records were created, so more than nine live blocks shows that some records keep their
    // arrays in blocks of their own, which the destroyers must find as well.
    EXPECT_GT(m_Allocator.LiveAllocations(), 9u);

    // Runs in reverse order of creation, so each record goes before the one it was made from.
    DestroyClipOutput(output, m_Allocator);
    DestroyClipMemory(memory, m_Allocator);
    DestroyClip(clip, m_Allocator);
    DestroySkeletonPose(pose, m_Allocator);
    DestroySkeleton(skeleton, m_Allocator);
    DestroyValueArrayMask(mask, m_Allocator);
    DestroyValueArray(values, m_Allocator);
    DestroyValueArrayConstant(copy, m_Allocator);
    DestroyValueArrayConstant(constant, m_Allocator);
    // The fixture checks that the allocator is back at zero.
}

TEST_F(BlobTests, RecordAlignmentsAreKept)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(uint32_t(ValueType::Position), 2, m_Allocator);
    ValueArray* values = CreateValueArray(*constant, m_Allocator);
    Skeleton* skeleton = CreateSkeleton(3, 1, m_Allocator);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, m_Allocator);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values->m_PositionValues.Get()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(skeleton->m_AxesArray.Get()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pose) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pose->m_X.Get()) % 16, 0u);
    DestroySkeletonPose(pose, m_Allocator);
    DestroySkeleton(skeleton, m_Allocator);
    DestroyValueArray(values, m_Allocator);
    DestroyValueArrayConstant(constant, m_Allocator);
}

TEST_F(BlobTests, LinearAllocatorPacksRecordsAndGivesItsBlocksBack)
{
    {
        // The inner scope ends this allocator's life before the fixture looks at the parent. The
        // block size of 1000 is ample for the two small records and too small for the 5000 bytes
        // requested later.
        testing::LinearAllocator records(m_Allocator, 1000);
        ValueArrayConstant* constant = CreateValueArrayConstant(uint32_t(ValueType::Position), 2, records);
        ValueArray* values = CreateValueArray(*constant, records);
        EXPECT_EQ(records.BlockCount(), 1u);
        EXPECT_EQ(m_Allocator.LiveAllocations(), 1u) << "records share one block of the parent";
        EXPECT_EQ(reinterpret_cast<uintptr_t>(values->m_PositionValues.Get()) % 16, 0u);
        // A record larger than a block gets a block of its own.
        auto* big = static_cast<std::byte*>(records.Allocate(5000, 32));
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 32, 0u);
        // Writing all 5000 bytes shows that the whole range is really backed by memory, not just
        // its start.
        std::memset(big, 1, 5000);
        EXPECT_EQ(records.BlockCount(), 2u);
        EXPECT_EQ(records.Allocate(8, 3), nullptr) << "alignment not a power of two";
        EXPECT_GT(records.LiveAllocations(), 2u);
        DestroyValueArray(values, records);
        DestroyValueArrayConstant(constant, records);
        records.Deallocate(big);
        // The allocator's own count drops to zero while the parent still holds both blocks: the
        // shared one and the one for the large record. The refused request with alignment 3 took
        // none.
        EXPECT_EQ(records.LiveAllocations(), 0u);
        EXPECT_EQ(m_Allocator.LiveAllocations(), 2u) << "blocks stay until the allocator goes";
    }
    // The fixture checks that the parent is back at zero.
    FailingAllocator none;
    // When the parent has nothing to give, Allocate hands the null on. Turning null into a fatal
    // error is left to the record creators, as the death test shows.
    testing::LinearAllocator starved(none, 64);
    EXPECT_EQ(starved.Allocate(16, 16), nullptr);
}

TEST(BlobDeathTests, AFailedAllocationIsFatalAndSaysSo)
{
    // In this style the child process runs the test binary anew instead of continuing from a fork,
    // which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected text is a regular expression, so the dot in "runtime.s" matches any one
    // character, such as an apostrophe. The hook is installed inside the statement and therefore
    // only affects the child process.
    EXPECT_DEATH(
        {
            SetConsoleOutputHook([](int, const char* format, va_list args) {
                // EXPECT_DEATH matches only what the child writes to stderr, so console output is
                // sent there.
                std::vfprintf(stderr, format, args);
                return 0;
            });
            FailingAllocator failing;
            CreateValueArrayConstant(uint32_t(ValueType::Float), 4, failing);
        },
        "Could not allocate memory: the animation runtime.s allocator gave nothing for 24B with 8 alignment");
}

TEST(RenamedFields, ListTheFiveFormerNamesOfTheConstants)
{
    ASSERT_EQ(kRenamedFieldCount, 5u);
    // Joining the rows into one string checks their order along with their content, and a failure
    // prints the whole list.
    std::string rows;
    for (const RenamedField& field : kRenamedFields)
        rows += std::string(field.typeName) + " " + field.oldName + " " + field.newName + "\n";
    EXPECT_EQ(rows, "AvatarConstant m_Skeleton m_AvatarSkeleton\n"
                    "AvatarConstant m_SkeletonPose m_AvatarSkeletonPose\n"
                    "ControllerConstant m_HumanLayerCount m_LayerCount\n"
                    "ControllerConstant m_HumanLayerArray m_LayerArray\n"
                    "StateConstant m_ID m_PathID\n");
}
} // namespace
} // namespace vorlix
