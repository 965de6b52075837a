/*
 * Checks what happens to PPtr fields when an object or value is written, read or remapped. One
 * Transfer routine per type serves all three, so the tests differ in the transfer object and flags
 * they pass. With kTransferCloneObject the stream carries the instance ID itself; with
 * kTransferSerializedFile the globally set reference converter translates it to a file and path ID
 * and back. The remap tests pass a RecordingIDFunctor, which notes the ID and the meta flags in
 * force at each reference and can supply replacements.
 */
#include "Runtime/Serialization/Tests/SerializationTestFixture.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

// Defined here, away from its base's routine: it links against the base's
// instantiations made by KELTO_IMPLEMENT_VIRTUAL_TRANSFER in the fixture.
template<class TransferFunction>
void TransferTestDerivedAsset::Transfer(TransferFunction& transfer)
{
    // The base's fields come first in the stream and m_Extra last. Reading runs through this same
    // routine, so both directions keep the same layout.
    Super::Transfer(transfer);
    transfer.Transfer(m_Extra, "m_Extra");
}

KELTO_IMPLEMENT_OBJECT(TransferTestDerivedAsset)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(TransferTestDerivedAsset)

namespace
{
// Holds a single reference and nothing else, so its stream is just the two words of that
// reference.
struct OneReference
{
    static constexpr const char* kTypeName = "OneReference";
    PPtr<TransferTestAsset> m_Target;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Target, "m_Target");
    }
};

// A wrong size is reported but does not end the function: the copy is limited to the bytes
// present, and words that are not filled stay zero.
std::pair<int32_t, int32_t> Words(const std::vector<uint8_t>& bytes)
{
    EXPECT_EQ(bytes.size(), 8u);
    int32_t words[2] = {};
    std::memcpy(words, bytes.data(), std::min<size_t>(bytes.size(), 8));
    return {words[0], words[1]};
}

// The small default block forces values across block borders: a reference takes 8 bytes, so a
// block of 12 holds one and a half of them.
std::vector<uint8_t> WriteObject(Object& object, uint32_t flags, size_t blockSize = 12)
{
    TestBlockSink sink(blockSize);
    StreamWriteTransfer transfer(sink, flags);
    object.VirtualTransfer(transfer);
    // The writer is completed before the sink's bytes are taken, so the result is the finished
    // stream.
    transfer.CompleteWriting();
    return sink.Bytes();
}

void ReadObject(Object& object, const std::vector<uint8_t>& bytes, uint32_t flags, size_t blockSize = 12)
{
    TestBlockSource source(bytes, blockSize);
    StreamReadTransfer transfer(flags);
    transfer.GetCachedReader().InitRead(source.Source(), 0, bytes.size());
    object.VirtualTransfer(transfer);
    // The read must end exactly at the last byte; stopping short or running over means that
    // reading and writing disagree on the layout.
    EXPECT_EQ(transfer.GetCachedReader().End(), bytes.size());
}
}

using PPtrTransfer = SerializationTest;

// The runtime ID is stored untouched, so even a negative one survives the round trip. In the file
// form below, -40 comes back as null.
TEST_F(PPtrTransfer, InMemoryFormIsTheInstanceIDThenZero)
{
    OneReference value;
    value.m_Target = PPtr<TransferTestAsset>(-1234);
    const std::vector<uint8_t> bytes = WriteValue(value, kTransferCloneObject);
    EXPECT_EQ(Words(bytes), std::make_pair(-1234, 0));
    OneReference copy;
    ReadValue(copy, bytes, kTransferCloneObject);
    EXPECT_EQ(copy.m_Target.GetInstanceID(), -1234);
}

TEST_F(PPtrTransfer, FileFormGoesThroughTheConverter)
{
    FakeReferenceConverter converter;
    // Ties instance ID 2002 to path ID 17 in file 1; the first case expects this pair in both
    // directions.
    converter.Bind(2002, 1, 17);
    SetPersistentReferenceConverter(&converter);
    const struct
    {
        int32_t instanceID;
        std::pair<int32_t, int32_t> stored;
        int32_t readBack;
    } cases[] = {
        {2002, {1, 17}, 2002}, // an object of the first external file
        {0, {0, 0}, 0},        // null
        {-40, {0, 0}, 0},      // a runtime object belongs to no file
    };
    for (const auto& c : cases)
    {
        OneReference value;
        value.m_Target = PPtr<TransferTestAsset>(c.instanceID);
        const std::vector<uint8_t> bytes = WriteValue(value, kTransferSerializedFile);
        EXPECT_EQ(Words(bytes), c.stored) << c.instanceID;
        OneReference copy;
        // Starts from a non-null value, so a stored null has to overwrite the field; a read that
        // skipped it would leave 77.
        copy.m_Target = PPtr<TransferTestAsset>(77);
        ReadValue(copy, bytes, kTransferSerializedFile);
        EXPECT_EQ(copy.m_Target.GetInstanceID(), c.readBack) << c.instanceID;
    }

    // Builds the eight bytes by hand to feed pairs that no writer produced here. It uses whichever
    // converter is set at the time of the call, so the same pair can give another result later.
    const auto readPair = [](int32_t fileID, int32_t pathID) {
        std::vector<uint8_t> bytes(8);
        std::memcpy(bytes.data(), &fileID, 4);
        std::memcpy(bytes.data() + 4, &pathID, 4);
        OneReference copy;
        ReadValue(copy, bytes, kTransferSerializedFile);
        return copy.m_Target.GetInstanceID();
    };
    EXPECT_EQ(readPair(3, 7), 0); // the file lists two others only
    // Nothing was bound to this pair, so the test does not fix the ID, only that it is non-null
    // and stays the same when asked for again.
    const int32_t first = readPair(0, 7);
    EXPECT_NE(first, 0);
    EXPECT_EQ(readPair(0, 7), first); // the same object, whether loaded or not

    // Without a converter the file form cannot be resolved: null both ways.
    SetPersistentReferenceConverter(nullptr);
    // The pair (1, 17) gave 2002 while the converter was set. Resetting it also ends the use of
    // the local converter before that goes out of scope.
    EXPECT_EQ(readPair(1, 17), 0);
    OneReference value;
    value.m_Target = PPtr<TransferTestAsset>(2002);
    EXPECT_EQ(Words(WriteValue(value, kTransferSerializedFile)), std::make_pair(0, 0));
}

// Covers single, list, map value, map key, nested and fixed array references in one object, among
// them a null map value under the key -1.
TEST_F(PPtrTransfer, ObjectRoundTripThroughItsEntryPointsIsByteIdentical)
{
    TransferTestDerivedAsset* source = Create<TransferTestDerivedAsset>();
    source->m_Count = 3;
    source->m_Enabled = true;
    source->m_Title = "derived";
    source->m_Single = PPtr<TransferTestAsset>(-50);
    source->m_List = {PPtr<TransferTestAsset>(-52), PPtr<TransferTestAsset>(-54)};
    source->m_ByNumber = {{5, PPtr<TransferTestAsset>(-56)}, {-1, PPtr<TransferTestAsset>()}};
    source->m_Weights = {{PPtr<TransferTestAsset>(-58), 9}};
    source->m_Inner.m_Target = PPtr<TransferTestAsset>(-60);
    source->m_Inner.m_Label = "in";
    source->m_Fixed[1] = PPtr<TransferTestAsset>(-62);
    source->m_Numbers = {4, 5, 6};
    source->m_Extra = 2.5f;

    const std::vector<uint8_t> bytes = WriteObject(*source, kTransferCloneObject);
    TransferTestDerivedAsset* copy = Create<TransferTestDerivedAsset>();
    ReadObject(*copy, bytes, kTransferCloneObject);
    EXPECT_EQ(copy->m_Title, "derived");
    EXPECT_EQ(copy->m_ByNumber, source->m_ByNumber);
    EXPECT_EQ(copy->m_Weights, source->m_Weights);
    EXPECT_EQ(copy->m_Fixed[1], source->m_Fixed[1]);
    EXPECT_EQ(copy->m_Extra, 2.5f);
    // Byte equality also covers fields without a check of their own, such as m_List and m_Inner.
    // The second write uses blocks of 8 instead of 12, so block size must leave no trace in the
    // stream.
    EXPECT_EQ(WriteObject(*copy, kTransferCloneObject, 8), bytes);
}

namespace
{
// Gives ten references distinct IDs from -100 down to -118 and leaves one list entry null, so a
// recorded ID points to exactly one place. The numbers -1 and -2 look like instance IDs but are
// plain integers that a remapper must leave alone.
TransferTestAsset* FillReferences(TransferTestAsset* asset)
{
    asset->m_Single = PPtr<TransferTestAsset>(-100);
    asset->m_List = {PPtr<TransferTestAsset>(-102), PPtr<TransferTestAsset>(), PPtr<TransferTestAsset>(-104)};
    asset->m_ByNumber = {{1, PPtr<TransferTestAsset>(-106)}, {2, PPtr<TransferTestAsset>(-108)}};
    asset->m_Weights = {{PPtr<TransferTestAsset>(-110), 1}, {PPtr<TransferTestAsset>(-112), 2}};
    asset->m_Inner.m_Target = PPtr<TransferTestAsset>(-114);
    asset->m_Fixed[0] = PPtr<TransferTestAsset>(-116);
    asset->m_Fixed[1] = PPtr<TransferTestAsset>(-118);
    asset->m_Numbers = {-1, -2};
    return asset;
}

// Sorting makes the comparison independent of the order of visits. Duplicates are kept, so a
// reference visited twice still shows.
std::vector<int32_t> SortedIDs(const std::vector<RecordingIDFunctor::Call>& calls)
{
    std::vector<int32_t> ids;
    for (const auto& call : calls)
        ids.push_back(call.instanceID);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// In ascending order to match SortedIDs. The 0 is the null list entry: null references are visited
// too, which makes eleven calls.
const std::vector<int32_t> kAllReferences = {-118, -116, -114, -112, -110, -108, -106, -104, -102, -100, 0};
}

TEST_F(PPtrTransfer, RemapperWithoutStoreBackVisitsEachReferenceOnceAndChangesNothing)
{
    TransferTestAsset* asset = FillReferences(Create<TransferTestAsset>());
    // The stream taken before the walk serves as a snapshot; writing the asset again afterwards
    // shows a change in its transferred fields.
    const std::vector<uint8_t> before = WriteObject(*asset, kTransferNoFlags);
    RecordingIDFunctor functor;
    PPtrRemapTransfer remap(kTransferNoFlags, false, &functor);
    asset->VirtualTransfer(remap);
    EXPECT_EQ(SortedIDs(functor.calls), kAllReferences);
    EXPECT_EQ(WriteObject(*asset, kTransferNoFlags), before);
    EXPECT_EQ(remap.GetMetaFlags(), 0u);
    // The strong reference carries its flag; the others none.
    for (const auto& call : functor.calls)
        EXPECT_EQ(call.metaFlags, call.instanceID == -100 ? kMetaStrongReference : kMetaNone) << call.instanceID;
}

// The expected replacements count down from 900 in steps of two, in visiting order, and null stays
// null without using up a number. So m_Single gets 900, m_List gets 898, 0 and 896, and the two
// values of m_ByNumber get 894 and 892.
TEST_F(PPtrTransfer, RemapperWithStoreBackReplacesEveryReferenceKeysIncluded)
{
    TransferTestAsset* asset = FillReferences(Create<TransferTestAsset>());
    RecordingIDFunctor functor;
    PPtrRemapTransfer remap(kTransferNoFlags, true, &functor);
    asset->VirtualTransfer(remap);
    EXPECT_EQ(functor.calls.size(), kAllReferences.size());
    EXPECT_EQ(asset->m_Single.GetInstanceID(), 900);
    EXPECT_EQ(asset->m_List[1].GetInstanceID(), 0);
    EXPECT_EQ(asset->m_List[2].GetInstanceID(), 896);
    EXPECT_EQ(asset->m_ByNumber.at(2).GetInstanceID(), 892);
    // A map key cannot be changed in place, so the entry has to be stored anew. The new key must
    // be found and the old one gone, or the map would hold both.
    EXPECT_EQ(asset->m_Weights.count(PPtr<TransferTestAsset>(890)), 1u);
    EXPECT_EQ(asset->m_Weights.count(PPtr<TransferTestAsset>(-110)), 0u);
    EXPECT_EQ(asset->m_Inner.m_Target.GetInstanceID(), 886);
    EXPECT_EQ(asset->m_Fixed[1].GetInstanceID(), 882);
    EXPECT_EQ(asset->m_Numbers, (std::vector<int32_t>{-1, -2}));
}

namespace
{
// Offers a field with its own flags, one without, and a container with a flag, to show how far a
// field's flags reach.
struct FlaggedHolder
{
    static constexpr const char* kTypeName = "FlaggedHolder";
    PPtr<TransferTestAsset> m_Strong;
    PPtr<TransferTestAsset> m_Plain;
    std::vector<PPtr<TransferTestAsset>> m_Array;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Strong, "m_Strong", 0x41);
        transfer.Transfer(m_Plain, "m_Plain");
        transfer.Transfer(m_Array, "m_Array", kMetaHidden);
    }
};
}

TEST_F(PPtrTransfer, FieldFlagsAddToTheEnclosingFlagsAndAreRemovedAfterTheField)
{
    FlaggedHolder holder;
    holder.m_Strong = PPtr<TransferTestAsset>(-2);
    holder.m_Plain = PPtr<TransferTestAsset>(-4);
    holder.m_Array = {PPtr<TransferTestAsset>(-6), PPtr<TransferTestAsset>(-8)};
    RecordingIDFunctor functor;
    PPtrRemapTransfer remap(kTransferNoFlags, false, &functor);
    remap.PushMetaFlag(kMetaNotIndexed);
    // Flags are in force on two levels here, the one pushed by hand and the 0x200 given for the
    // holder. Afterwards only the pushed one may remain.
    remap.Transfer(holder, "m_Holder", 0x200);
    EXPECT_EQ(remap.GetMetaFlags(), kMetaNotIndexed);
    remap.PopMetaFlag();
    EXPECT_EQ(remap.GetMetaFlags(), 0u);

    // One call each for m_Strong and m_Plain and two for the array elements; the indexing below
    // depends on this count.
    ASSERT_EQ(functor.calls.size(), 4u);
    const uint32_t enclosing = kMetaNotIndexed | 0x200;
    EXPECT_EQ(functor.calls[0].metaFlags, enclosing | 0x41);
    // m_Plain follows m_Strong, so the absence of 0x41 here shows that a field's flags end with
    // the field. The array's flag, by contrast, reaches both of its elements.
    EXPECT_EQ(functor.calls[1].metaFlags, enclosing);
    EXPECT_EQ(functor.calls[2].metaFlags, enclosing | kMetaHidden);
    EXPECT_EQ(functor.calls[3].metaFlags, enclosing | kMetaHidden);
    EXPECT_EQ(holder.m_Strong.GetInstanceID(), -2);

    // Deep nesting spills the flag stack to the heap and comes back intact.
    for (int i = 0; i < 40; ++i)
        remap.PushMetaFlag(1u << (i % 32));
    // The 40 pushes set bits 0 to 31 and then 0 to 7 again. Flags must be combined by OR: adding
    // the repeated bits would overflow and not give all ones.
    EXPECT_EQ(remap.GetMetaFlags(), 0xFFFFFFFFu);
    for (int i = 0; i < 40; ++i)
        remap.PopMetaFlag();
    EXPECT_EQ(remap.GetMetaFlags(), 0u);
}
