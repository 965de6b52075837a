// The muscle clip and the runtime constants' blob forms: defaults written
// for absent records, capped static vectors that keep the stream in step,
// name tables, reads in place, and what a bad file or a failing allocator
// leaves behind.
#include "Runtime/Animation/Tests/AnimationTestFixture.h"

#include "Runtime/Animation/Constants/ClipMuscleTransfer.h"
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"

#include "Runtime/Meshes/Testing/MeshesTestSupport.h"

#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cstring>
#include <limits>

namespace
{
using ClipMuscleTransferTest = AnimationTest;
using vorlix::ClipMuscleConstant;
using vorlix::memory::ChainedAllocator;

// Takes the record by non-const reference because writing fills its null pointers with default
// records. Those come from the allocator in scope, so it must outlive later uses of the record.
template<class T>
Bytes WriteRecord(T& record, vorlix::memory::Allocator& allocator)
{
    return WriteTransferBytes(0, [&](StreamWriteTransfer& transfer) {
        ConstantTransfer::AllocatorScope scope(transfer, allocator);
        transfer.Transfer(record, "record");
    });
}

// Returns the number of bytes consumed. Callers compare it with the stream's size to show that
// reading stayed in step to the end, even where values were dropped.
template<class T>
size_t ReadRecord(T& record, const Bytes& bytes, vorlix::memory::Allocator& allocator)
{
    return ReadTransferBytes(bytes.data(), bytes.size(), 0, [&](StreamReadTransfer& transfer) {
        ConstantTransfer::AllocatorScope scope(transfer, allocator);
        transfer.Transfer(record, "record");
    });
}

bool IsIdentity(const vorlix::xform& x)
{
    return x.t[0] == 0 && x.t[1] == 0 && x.t[2] == 0 && x.t[3] == 0 && x.q[0] == 0 && x.q[1] == 0 && x.q[2] == 0 &&
           x.q[3] == 1 && x.s[0] == 1 && x.s[1] == 1 && x.s[2] == 1 && x.s[3] == 1;
}

// Finds a field's offset by its value, so tests can patch the stream without a layout table. It
// looks at every fourth byte and returns the first match, so the value searched for must not occur
// earlier. A miss fails the test but still returns 0, and the caller goes on with that offset.
size_t FindFloat(const Bytes& bytes, float value)
{
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        if (std::memcmp(bytes.data() + i, &value, 4) == 0)
            return i;
    ADD_FAILURE() << "no " << value << " in the stream";
    return 0;
}

// Overwrites four bytes in place without changing the size, so offset + 4 must lie within bytes.
void PutInt(Bytes& bytes, size_t offset, int32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

// Gives out a fixed number of allocations, then nothing.
class RationedAllocator final : public vorlix::memory::Allocator
{
public:
    explicit RationedAllocator(int allowed) : m_Allowed(allowed) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        // The count drops on every call, including refused ones, so what matters is the order of
        // the requests: with 1 allowed, the first gets memory and all later ones get null.
        return m_Allowed-- > 0 ? m_Arena.Allocate(size, alignment) : nullptr;
    }
    void Deallocate(void*) override {}

private:
    int m_Allowed;
    ChainedAllocator m_Arena;
};

TEST_F(ClipMuscleTransferTest, DefaultMuscleClipRoundTripsAndNullRecordsAreWrittenAsDefaults)
{
    ChainedAllocator arena;
    ClipMuscleConstant written;
    ASSERT_TRUE(written.m_Clip.IsNull());
    const Bytes bytes = WriteRecord(written, arena);
    // Writing completes the tree in memory: a Clip with a default binding.
    ASSERT_NE(written.m_Clip.Get(), nullptr);
    EXPECT_NE(written.m_Clip->m_Binding.Get(), nullptr);
    EXPECT_EQ(written.m_Clip->m_Binding->m_Count, 0u);

    ClipMuscleConstant read;
    // A value that is neither the default nor in the stream, so the 1 expected below can only come
    // from reading.
    read.m_StopTime = 7.0f;
    EXPECT_EQ(ReadRecord(read, bytes, arena), bytes.size());
    EXPECT_EQ(read.m_StartTime, 0.0f);
    EXPECT_EQ(read.m_StopTime, 1.0f);
    for (int32_t index : read.m_IndexArray)
        ASSERT_EQ(index, -1);
    for (const vorlix::xform* x : {&read.m_StartX, &read.m_LeftFootStartX, &read.m_RightFootStartX,
                                   &read.m_MotionStartX, &read.m_MotionStopX})
        EXPECT_TRUE(IsIdentity(*x));
    EXPECT_EQ(read.m_ValueArrayDeltaCount, 0u);
    EXPECT_TRUE(read.m_ValueArrayDelta.IsNull());
    ASSERT_NE(read.m_Clip.Get(), nullptr);
    const vorlix::Clip& clip = *read.m_Clip;
    EXPECT_EQ(clip.m_StreamedClip.dataSize, 0u);
    EXPECT_TRUE(clip.m_StreamedClip.data.IsNull());
    EXPECT_EQ(clip.m_DenseClip.m_SampleArraySize, 0u);
    EXPECT_EQ(clip.m_ConstantClip.curveCount, 0u);
    EXPECT_TRUE(read.m_KeepOriginalPositionY);
    EXPECT_FALSE(read.m_Mirror);
    // Writing what was read must give the same bytes, which also covers the fields not checked one
    // by one above.
    EXPECT_EQ(WriteRecord(read, arena), bytes);
}

TEST_F(ClipMuscleTransferTest, StoredStaticVectorCountsAreCappedAndTheStreamStaysInStep)
{
    ChainedAllocator arena;
    ClipMuscleConstant source;
    // Each entry has its own value, so a shift by even one place would show in the checks below.
    for (int32_t i = 0; i < vorlix::kClipCurveIndexCount; ++i)
        source.m_IndexArray[i] = 1000 + i;
    source.m_AverageAngularSpeed = 9876.25f;
    source.m_StopTime = 3.5f;
    source.m_DeltaPose.m_GoalArray[3].m_WeightR = 0.75f;
    source.m_HeightFromFeet = true;
    const Bytes bytes = WriteRecord(source, arena);

    // "m_IndexArray" stored with 10 entries.
    {
        Bytes shortIndex = bytes;
        // The array's count is stored right after the average angular speed, whose unusual value
        // makes it easy to find.
        const size_t count = FindFloat(shortIndex, 9876.25f) + 4;
        PutInt(shortIndex, count, 10);
        // Removes entries 10 to 133, which is 124 * 4 = 496 bytes, so the data matches the patched
        // count and the next field follows entry 9 directly.
        shortIndex.erase(shortIndex.begin() + long(count + 4 + 10 * 4), shortIndex.begin() + long(count + 4 + 134 * 4));
        ClipMuscleConstant read;
        // Values that differ from the stored ones show which entries were touched: 9 is read as
        // 1009, while 10 and 133 keep 510 and 633.
        for (int32_t i = 0; i < vorlix::kClipCurveIndexCount; ++i)
            read.m_IndexArray[i] = 500 + i;
        EXPECT_EQ(ReadRecord(read, shortIndex, arena), shortIndex.size());
        EXPECT_EQ(read.m_IndexArray[9], 1009);
        EXPECT_EQ(read.m_IndexArray[10], 510);
        EXPECT_EQ(read.m_IndexArray[133], 633);
        EXPECT_TRUE(read.m_HeightFromFeet);
    }
    // "m_GoalArray" stored with 6 goals: 4 read, 2 passed over.
    {
        Bytes moreGoals = bytes;
        // The goal count lies at byte 80, with the first goal at 84.
        const size_t count = 48 + 16 + 16; // after "m_RootX" and the look-at
        PutInt(moreGoals, count, 6);
        // A goal is 14 floats, 56 bytes, so the two extra goals go in at 84 + 4 * 56 = 308, right
        // behind the fourth.
        const size_t goalBytes = 14 * 4;
        Bytes extra(2 * goalBytes, 0);
        float marker = 42.0f;
        // The marker is the last float of the second extra goal. If the surplus were read as the
        // fields that follow, the bytes would be out of step and the checks below would fail.
        std::memcpy(extra.data() + goalBytes + 13 * 4, &marker, 4);
        moreGoals.insert(moreGoals.begin() + long(count + 4 + 4 * goalBytes), extra.begin(), extra.end());
        ClipMuscleConstant read;
        EXPECT_EQ(ReadRecord(read, moreGoals, arena), moreGoals.size());
        EXPECT_EQ(read.m_DeltaPose.m_GoalArray[3].m_WeightR, 0.75f);
        EXPECT_EQ(read.m_StopTime, 3.5f);
        EXPECT_EQ(read.m_IndexArray[133], 1133);
    }
}

TEST_F(ClipMuscleTransferTest, NameTablesKeepTheFirstOfARepeatedIDAndWriteInIDOrder)
{
    // The entries are given out of order on purpose: ID 3 must still be written first.
    ConstantTransfer::NameTable table{{7, "Run"}, {3, "Idle"}};
    const Bytes written = WriteTransferBytes(0, [&](StreamWriteTransfer& t) { t.Transfer(table, "m_TOS"); });
    ASSERT_GE(written.size(), 12u);
    int32_t firstID = 0;
    // The first four bytes hold the entry count, so the first ID starts at byte 4.
    std::memcpy(&firstID, written.data() + 4, 4);
    EXPECT_EQ(firstID, 3);

    // Two entries for ID 5.
    Bytes stored = {2, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 'b', 0, 0, 0};
    // The entry already in the table must be gone afterwards: reading replaces the contents and
    // does not merge into them.
    ConstantTransfer::NameTable read{{9, "stale"}};
    ReadTransferBytes(stored.data(), stored.size(), 0, [&](StreamReadTransfer& t) { t.Transfer(read, "m_TOS"); });
    EXPECT_EQ(read, (ConstantTransfer::NameTable{{5, "a"}}));
}

// A record with an array of pointers, as the controller's constants hold them.
struct PointerArrayRecord
{
    // The length of m_Array. Both are handed to the transfer together, so whoever sets the pointer
    // must set the count to match.
    uint32_t m_Count = 0;
    vorlix::OffsetPtr<vorlix::OffsetPtr<vorlix::ValueArrayConstant>> m_Array;

    static constexpr const char* kTypeName = "PointerArrayRecord";
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ConstantTransfer::TransferBlobArrayOfPointers(m_Count, m_Array, "m_Array", transfer, 8);
    }
};

TEST_F(ClipMuscleTransferTest, ArraysOfPointersHoldOneRecordPerElement)
{
    ChainedAllocator arena;
    PointerArrayRecord written;
    written.m_Count = 2;
    auto* pointers = static_cast<vorlix::OffsetPtr<vorlix::ValueArrayConstant>*>(arena.Allocate(32, 8));
    // The arena gives raw memory, so the pointers have to be constructed before one is assigned.
    // Value initialization leaves both null.
    new (pointers) vorlix::OffsetPtr<vorlix::ValueArrayConstant>[2]();
    written.m_Array = pointers;
    auto* first = new (arena.Allocate(sizeof(vorlix::ValueArrayConstant), 8)) vorlix::ValueArrayConstant();
    auto* values = new (arena.Allocate(sizeof(vorlix::ValueConstant), 4)) vorlix::ValueConstant();
    values->m_ID = 77;
    first->m_Count = 1;
    first->m_ValueArray = values;
    pointers[0] = first; // the second element is null: written as a default record
    const Bytes bytes = WriteRecord(written, arena);
    // The default record is not only written to the stream but also stored in the source array.
    EXPECT_NE(pointers[1].Get(), nullptr);

    PointerArrayRecord read;
    EXPECT_EQ(ReadRecord(read, bytes, arena), bytes.size());
    ASSERT_EQ(read.m_Count, 2u);
    const vorlix::ValueArrayConstant* a = read.m_Array[0].Get();
    const vorlix::ValueArrayConstant* b = read.m_Array[1].Get();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Two elements must not share one record, or changing one would change the other.
    EXPECT_NE(a, b);
    ASSERT_EQ(a->m_Count, 1u);
    EXPECT_EQ(a->m_ValueArray[0].m_ID, 77u);
    EXPECT_EQ(b->m_Count, 0u);

    TypeTree tree;
    TypeTreeTransfer describe(tree, 0);
    describe.Transfer(read, "Base");
    // The first "data" is the array's element, the pointer itself. The second, in the path further
    // down, is the record that it points to.
    const TypeTree* element = FindInTypeTreeByPath(tree, "m_Array.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(std::string(element->m_Type.c_str()), "OffsetPtr");
    const TypeTree* record = FindInTypeTreeByPath(tree, "m_Array.Array.data.data.m_ValueArray");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(record->m_Type.c_str()), "vector");
}

TEST_F(ClipMuscleTransferTest, AllocatorFailureLeavesEmptyArraysAndNoRecordsButReadsEverything)
{
    ChainedAllocator arena;
    ClipMuscleConstant source;
    vorlix::builder::ClipBuilder builder;
    builder.AddStreamedCurve(std::vector<vorlix::builder::CubicKey>{{0.0f, 0, 0, 1, 0}, {1.0f, 0, 0, 0, 1}});
    builder.SetDenseFrames(3, 30.0f, 0.0f);
    builder.AddDenseCurve({0.0f, 0.5f, 1.0f});
    builder.AddConstantCurve(2.0f);
    source.m_Clip = builder.Build(arena);
    source.m_StopTime = 2.0f;
    const Bytes bytes = WriteRecord(source, arena);

    // Each ration stops the reading at a different depth. With 0 even the Clip is refused; with 1
    // the Clip is made but none of its arrays; with 3 two more requests succeed.
    for (int allowed : {0, 1, 3})
    {
        SCOPED_TRACE(allowed);
        RationedAllocator rationed(allowed);
        ClipMuscleConstant read;
        // Data that finds no memory must still be passed over, so the full size is consumed
        // whatever the ration.
        EXPECT_EQ(ReadRecord(read, bytes, rationed), bytes.size());
        EXPECT_EQ(read.m_StopTime, 2.0f);
        if (allowed == 0)
        {
            EXPECT_TRUE(read.m_Clip.IsNull());
            continue;
        }
        ASSERT_NE(read.m_Clip.Get(), nullptr);
        const vorlix::Clip& clip = *read.m_Clip;
        // Whatever could not be allocated is empty: count and pointer agree.
        EXPECT_EQ(clip.m_StreamedClip.dataSize == 0, clip.m_StreamedClip.data.IsNull());
        EXPECT_EQ(clip.m_DenseClip.m_SampleArraySize == 0, clip.m_DenseClip.m_SampleArray.IsNull());
        EXPECT_EQ(clip.m_ConstantClip.curveCount == 0, clip.m_ConstantClip.data.IsNull());
    }
}

// A clip whose muscle clip holds streamed, dense and constant curves.
AnimationClip* AnimatorClip(AnimationClip* clip)
{
    clip->SetAnimationType(AnimationClip::kGeneric);
    clip->SetMuscleClipSize(2048);
    WriteObject(*clip); // makes the muscle clip
    // The getter gives a const pointer, so the cast is what lets the test fill the record in
    // place. It relies on the write above, as there is no muscle clip to change before that.
    ClipMuscleConstant& muscle = *const_cast<ClipMuscleConstant*>(clip->GetMuscleClip());
    vorlix::builder::ClipBuilder builder;
    builder.AddStreamedCurve(std::vector<vorlix::builder::CubicKey>{{0.0f, 0, 0, 1, 0}, {1.0f, 0, 0, 0, 1}});
    builder.SetDenseFrames(2, 10.0f, 0.0f);
    builder.AddDenseCurve({0.25f, 0.5f});
    builder.AddConstantCurve(3.0f);
    // Built in the clip's own arena, so the curves share the lifetime of the clip that points to
    // them.
    muscle.m_Clip = builder.Build(clip->GetAllocator());
    // The clip has three curves, one of each sort, so 2 is the highest index that a slot may name.
    muscle.m_IndexArray[vorlix::kMotionXSlot] = 2;
    muscle.m_StopTime = 1.25f;
    return clip;
}

TEST_F(ClipMuscleTransferTest, ASecondReadReusesTheTopRecordAndAllocatesFreshArrays)
{
    AnimationClip* source = AnimatorClip(NewClip());
    const Bytes bytes = WriteObject(*source);
    AnimationClip* clip = NewClip();
    ReadObject(*clip, bytes);
    const ClipMuscleConstant* first = clip->GetMuscleClip();
    ASSERT_NE(first, nullptr);
    // Kept only to compare addresses. It must not be read after the second ReadObject, which puts
    // a new array in its place.
    const float* firstDense = first->m_Clip->m_DenseClip.m_SampleArray.Get();
    EXPECT_FLOAT_EQ(clip->GetLength(), 1.25f);

    ReadObject(*clip, bytes);
    // A pointer taken from GetMuscleClip stays valid over a second read into the same clip, but
    // pointers to the arrays below it do not stay current.
    EXPECT_EQ(clip->GetMuscleClip(), first);
    EXPECT_NE(first->m_Clip->m_DenseClip.m_SampleArray.Get(), firstDense);
    EXPECT_EQ(first->m_Clip->m_DenseClip.m_SampleArray[1], 0.5f);
    EXPECT_EQ(WriteObject(*clip), bytes);
}

TEST_F(ClipMuscleTransferTest, BadFilesCostBoundedMemoryAndLeaveNoMuscleClip)
{
    AnimationClip* source = AnimatorClip(NewClip());
    const Bytes good = WriteObject(*source);
    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> spoil;
        const char* message;
    };
    // The first and last cases find their place by the dense sample rate of 10 and the stop time
    // of 1.25 that AnimatorClip sets. Changing those values there means changing them here too.
    const Case cases[] = {
        {"huge sample count",
         [](Bytes& bytes) { PutInt(bytes, FindFloat(bytes, 10.0f) + 8, 0x7FFFFFF0); },
         "ends early"},
        {"cut short", [](Bytes& bytes) { bytes.resize(bytes.size() / 2); }, "ends early"},
        {"slot names a missing curve",
         [](Bytes& bytes) {
             const size_t index = FindFloat(bytes, 1.25f) + 6 * 4 - 4 + 4;
             // Lands 24 + 20 = 44 bytes after the stop time and makes an index slot name curve 99,
             // though the clip has only three curves. The stream itself stays well formed, so the
             // refusal has to come from checking the values after the read.
             PutInt(bytes, index + 4 * 5, 99);
         },
         "cannot be used"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case spoils its own copy, so damage from one does not reach the next.
        Bytes bytes = good;
        c.spoil(bytes);
        AnimationClip* clip = NewClip();
        ConsoleCapture console;
        ReadObject(*clip, bytes);
        EXPECT_EQ(clip->GetMuscleClip(), nullptr);
        EXPECT_EQ(clip->GetMuscleClipRecord(), nullptr);
        EXPECT_TRUE(console.Contains(c.message)) << console.Text();
        // The count is unsigned, so this means exactly 0: a refused file leaves no block behind,
        // not even the one reserved up front.
        EXPECT_LE(clip->GetAllocator().GetBlockCount(), 0u);
    }
}

TEST_F(ClipMuscleTransferTest, AnnouncedSizeIsCappedByTheBytesLeft)
{
    AnimationClip* source = AnimatorClip(NewClip());
    // Announces almost 4 GiB, while the file holds only the few curves of AnimatorClip.
    source->SetMuscleClipSize(0xFFFFFFF0u);
    const Bytes bytes = WriteObject(*source);
    AnimationClip* clip = NewClip();
    ConsoleCapture console;
    EXPECT_EQ(ReadObject(*clip, bytes), bytes.size());
    ASSERT_NE(clip->GetMuscleClip(), nullptr);
    // The announced number is kept as it was stored; the cap applies only to the memory reserved
    // for it.
    EXPECT_EQ(clip->GetMuscleClipSize(), 0xFFFFFFF0u);
    EXPECT_LT(clip->GetAllocator().GetBlockCapacity(0), bytes.size() + 8192);
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
}
} // namespace
