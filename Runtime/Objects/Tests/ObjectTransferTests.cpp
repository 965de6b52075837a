/*
 * Checks what game objects, transforms and components put into and take out of the transfer
 * passes: binary streams, cloning, type trees and ID remapping. Write runs an object through a
 * stream writer into a flat byte vector, and Read feeds such a vector, or one built by hand with
 * ByteBuilder, into another object. Both go through the object's own VirtualTransfer, so the same
 * field order shows up in the streams, the type trees and the order of remapped IDs. The last two
 * tests read streams with broken links or values and then call CheckConsistency to have them
 * repaired.
 */
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Tests/GameObjectTestFixture.h"

#include "Runtime/Transfer/BlockMemoryCacheWriter.h"
#include "Runtime/Transfer/GenerateIDFunctor.h"
#include "Runtime/Transfer/MemoryCacherReadBlocks.h"
#include "Runtime/Transfer/PersistentReferenceConverter.h"
#include "Runtime/Transfer/TransferFunctions.h"
#include "Runtime/Transfer/TypeTree.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

using Kelto::Component;
using Kelto::GameObject;

namespace
{
using Bytes = std::vector<uint8_t>;

// Returns what VirtualTransfer writes for the object under the given flags, as one contiguous
// vector that tests can compare byte for byte.
Bytes Write(Object& object, uint32_t flags)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    StreamWriteTransfer transfer(writer, flags);
    object.VirtualTransfer(transfer);
    // Finish the stream first: the length and the cache blocks are taken from the writer right
    // after this.
    transfer.CompleteWriting();
    Bytes bytes(writer.GetFileLength());
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kBlockSize)
    {
        // The writer keeps its data in blocks of kBlockSize and the last one can be partly filled,
        // so the minimum stops the copy at the end of the data.
        const size_t count = std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - i);
        std::memcpy(bytes.data() + i, writer.GetCacheBlocks()[i / BlockMemoryCacheWriter::kBlockSize], count);
    }
    return bytes;
}

// Loads the object from bytes made by Write or ByteBuilder. The flags must match those the bytes
// were written with, since they decide which fields are expected and in which form references are
// stored.
void Read(Object& object, const Bytes& bytes, uint32_t flags)
{
    constexpr size_t kBlock = 256;
    // Rounds up to whole blocks: 600 bytes give (600 + 255) / 256 = 3 blocks, the last holding 88
    // bytes. The vector gets its full size here and must not be resized later, because blocks
    // keeps raw pointers into it.
    std::vector<std::array<uint8_t, kBlock>> storage((bytes.size() + kBlock - 1) / kBlock);
    std::vector<uint8_t*> blocks;
    for (size_t i = 0; i < storage.size(); ++i)
    {
        const size_t count = std::min(kBlock, bytes.size() - i * kBlock);
        std::memcpy(storage[i].data(), bytes.data() + i * kBlock, count);
        blocks.push_back(storage[i].data());
    }
    // The reader is given the real byte count, so the zeros that fill up the last block do not
    // belong to the stream.
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), kBlock);
    StreamReadTransfer transfer(flags);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    object.VirtualTransfer(transfer);
    // Compares the reader's final position with the stream size: a difference means that the
    // fields read are not the fields written.
    EXPECT_EQ(transfer.GetCachedReader().End(), bytes.size());
}

// Builds a stream by hand, little-endian as the engine writes it.
class ByteBuilder
{
public:
    ByteBuilder& Int(int32_t value) { return Raw(&value, 4); }
    ByteBuilder& Float(float value) { return Raw(&value, 4); }
    // The plain form takes eight bytes: the instance ID in the first word and zero in the second.
    ByteBuilder& Reference(int32_t instanceID) { return Int(instanceID).Int(0); }
    ByteBuilder& Name(const std::string& text)
    {
        // The length comes first, then the characters without a terminator.
        Int(static_cast<int32_t>(text.size())).Raw(text.data(), text.size());
        // Padding goes by the size of the whole stream, not of the text, so what was added before
        // counts too. "Abcde" after 32 bytes ends at 32 + 4 + 5 = 41 and gets three zeros to reach
        // 44.
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    ByteBuilder& UInt16(uint16_t value) { return Raw(&value, 2); }
    ByteBuilder& Byte(uint8_t value) { return Raw(&value, 1); }
    const Bytes& Get() const { return m_Bytes; }

private:
    ByteBuilder& Raw(const void* data, size_t size)
    {
        // Copies the value's memory as it stands, so the byte order is that of the host.
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
        return *this;
    }
    Bytes m_Bytes;
};

// The file form of a reference: (0, -instance ID) for runtime objects.
class NegatingConverter : public PersistentReferenceConverter
{
public:
    void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        // An ID of -12 becomes (0, 12) and comes back as -12, and null stays (0, 0). Nothing is
        // lost either way, so a round trip through this form can be compared exactly.
        fileID = 0;
        pathID = -instanceID;
    }
    int32_t FileAndPathIDToInstanceID(int32_t, int32_t pathID) override { return -pathID; }
};

// Notes each ID with its meta flags in call order, then answers with the remap entry for it, or
// with the same ID if there is none. An empty remap therefore turns a pass into a pure recording
// of the links.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back({instanceID, metaFlags});
        const auto it = remap.find(instanceID);
        return it != remap.end() ? it->second : instanceID;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
    std::map<int32_t, int32_t> remap;
};

// Describes a live object as its type tree, one line per node:
// "<depth dots><name> <type> <byte size>".
TypeTree BuildTypeTree(Object& object)
{
    TypeTree tree;
    const ClassInfo* info = FindClassInfo(object.GetClassID());
    // The live object and its instance size go in along with the tree so that nodes can carry byte
    // offsets into the object. A class without registered info passes a size of 0.
    TypeTreeTransfer transfer(tree, kTransferNoFlags, &object, info ? info->instanceSize : 0);
    // VirtualTransfer supplies just the fields, so the root node is opened before it and closed
    // after it. Paths given to FlagsAt start below this root.
    transfer.BeginTransfer("Base", object.GetClassName().c_str(), &object, kMetaNone);
    object.VirtualTransfer(transfer);
    transfer.EndTransfer();
    return tree;
}

// Goes depth first, a parent ahead of its children and the children in field order, so the flat
// list still shows the nesting. At depth 2 a line reads "..x float 4".
void Describe(const TypeTree& node, int depth, std::vector<std::string>& lines)
{
    lines.push_back(std::string(static_cast<size_t>(depth), '.') + std::string(node.m_Name.c_str()) + " " +
                    std::string(node.m_Type.c_str()) + " " + std::to_string(node.m_ByteSize));
    for (const TypeTree& child : node.m_Children)
        Describe(child, depth + 1, lines);
}

std::vector<std::string> Describe(const TypeTree& tree)
{
    std::vector<std::string> lines;
    Describe(tree, 0, lines);
    return lines;
}

// Returns the meta flags of the node at a path below the root, such as "m_Component". A missing
// node is reported with EXPECT_NE, because the ASSERT macros need a function returning void, and
// gives 0 so that the null pointer is not read.
uint32_t FlagsAt(const TypeTree& tree, const char* path)
{
    const TypeTree* node = FindInTypeTreeByPath(tree, path);
    EXPECT_NE(node, nullptr) << path;
    return node ? node->m_MetaFlag : 0;
}

// Adds sample objects to the game object fixture and resets the global reference converter after
// each test.
class ObjectTransfer : public GameObjectTest
{
protected:
    void TearDown() override
    {
        // Detach the converter before the base teardown runs: it is a local of the test body and
        // no longer exists at this point.
        SetPersistentReferenceConverter(nullptr);
        GameObjectTest::TearDown();
    }
    // "Player": a transform with a parent and two children, a recorder and a
    // disabled behaviour, on layer 5 with tag 3.
    GameObject& MakePlayer()
    {
        // Tests address the components by index, so the order of the calls matters: the transform
        // is at 0, the recorder at 1 and the behaviour at 2.
        GameObject& player = MakeObject("Player");
        Transform& transform = *player.GetTransform();
        transform.SetLocalTRS(Vector3f(1.5f, -2.25f, 3), EulerToQuaternionForTest(), Vector3f(1, 2, 3));
        // Keeping the local values preserves the position, rotation and scale set just above.
        EXPECT_TRUE(transform.SetParent(MakeObject("Parent").GetTransform(), Transform::kKeepLocalValues));
        EXPECT_TRUE(MakeObject("Left").GetTransform()->SetParent(&transform));
        EXPECT_TRUE(MakeObject("Right").GetTransform()->SetParent(&transform));
        AddRecorder(player);
        Add<TestBehaviour>(player).SetEnabledForTest(false);
        player.SetLayer(5);
        player.SetTag(3);
        return player;
    }
    // The squares 0.01 + 0.04 + 0.09 + 0.81 add up to 0.95, so the quaternion has to be scaled to
    // reach unit length.
    static Quaternionf EulerToQuaternionForTest() { return NormalizeSafe(Quaternionf(0.1f, -0.2f, 0.3f, 0.9f)); }

    // Produces a registered object and adds nothing to it, so a GameObject made here gets its
    // component list from Read. Passing 0 as the ID lets the object receive a runtime ID. The cast
    // is unchecked and relies on T::kClassID naming T's own class.
    template<class T>
    T& Fresh()
    {
        return *static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kRegisterNow));
    }
};
} // namespace

TEST_F(ObjectTransfer, WriteReadWriteIsByteIdenticalInBothReferenceForms)
{
    GameObject& player = MakePlayer();
    NegatingConverter converter;
    SetPersistentReferenceConverter(&converter);
    for (uint32_t flags : {kTransferNoFlags, kTransferSerializedFile})
    {
        // The player and its three components are each tried in both forms, which makes eight
        // round trips.
        std::vector<Object*> sources = {&player};
        for (int32_t i = 0; i < player.GetComponentCount(); ++i)
            sources.push_back(player.GetComponentPtrAtIndex(i));
        for (Object* source : sources)
        {
            const Bytes written = Write(*source, flags);
            // The class comes from the source at run time, since the loop handles different
            // classes through Object pointers.
            Object* copy = Object::Produce(source->GetClassID(), 0, kMemBaseObject, kRegisterNow);
            ASSERT_NE(copy, nullptr);
            Read(*copy, written, flags);
            // Comparing the second write with the first finds a value that the read lost or
            // changed, without naming the fields here. A field that VirtualTransfer leaves out
            // altogether would go unnoticed, hence the checks by value below.
            EXPECT_EQ(Write(*copy, flags), written) << source->GetClassName() << " flags " << flags;
        }
    }

    // The copy holds the same values, its references unresolved until used.
    GameObject& copy = Fresh<GameObject>();
    Read(copy, Write(player, kTransferNoFlags), kTransferNoFlags);
    EXPECT_STREQ(copy.GetName(), "Player");
    EXPECT_EQ(copy.GetLayer(), 5u);
    EXPECT_EQ(copy.GetTag(), 3);
    EXPECT_TRUE(copy.IsActive());
    ASSERT_EQ(copy.GetComponentCount(), 3);
    EXPECT_EQ(copy.GetComponentClassIDAtIndex(1), RecordingComponent::kClassID);
    // The copied entry holds the original's ID, so it leads to the player's own behaviour: the
    // reference is copied, not the component.
    EXPECT_EQ(copy.GetComponentPtrAtIndex(2), player.GetComponentPtrAtIndex(2));

    Transform& transformCopy = Fresh<Transform>();
    Transform& transform = *player.GetTransform();
    Read(transformCopy, Write(transform, kTransferNoFlags), kTransferNoFlags);
    EXPECT_EQ(transformCopy.GetLocalPosition(), transform.GetLocalPosition());
    EXPECT_EQ(transformCopy.GetLocalRotation(), transform.GetLocalRotation());
    EXPECT_EQ(transformCopy.GetLocalScale(), Vector3f(1, 2, 3));
    EXPECT_EQ(transformCopy.GetScaleKind(), Transform::kNonUniformScale); // reclassified on read
    EXPECT_EQ(transformCopy.GetParent(), transform.GetParent());
    EXPECT_EQ(transformCopy.GetChild(1), transform.GetChild(1));
    // The back reference likewise names the original player, although the player's component list
    // does not contain this copy.
    EXPECT_EQ(transformCopy.GetGameObjectPtr(), &player);
}

TEST_F(ObjectTransfer, GameObjectStreamLayout)
{
    for (const char* name : {"Abcde", "Abcd"})
    {
        GameObject& gameObject = MakeObject(name);
        AddRecorder(gameObject);
        gameObject.SetLayer(31);
        // The two bytes of 0x1234 differ, so a swapped byte order would show.
        gameObject.SetTag(0x1234);
        const int32_t transformID = gameObject.GetTransform()->GetInstanceID();
        const int32_t recorderID = gameObject.GetComponentPtrAtIndex(1)->GetInstanceID();
        // For the five-letter name, 4 + 2 * 12 + 4 = 32 bytes come before the name, its padding
        // ends at 44, and the tag and the active byte bring the total to 47.
        const Bytes expected = ByteBuilder()
                                   .Int(2)
                                   .Int(ClassID::Transform)
                                   .Reference(transformID)
                                   .Int(RecordingComponent::kClassID)
                                   .Reference(recorderID)
                                   .Int(31)
                                   .Name(name) // length 5: three padding bytes; length 4: none
                                   .UInt16(0x1234)
                                   .Byte(1) // m_IsActive ends the data, unpadded
                                   .Get();
        EXPECT_EQ(Write(gameObject, kTransferNoFlags), expected) << name;
    }

    // A component's part is its game object reference; a null one is (0, 0)
    // and reads back as null.
    PlainComponent& loose = MakeLoose<PlainComponent>();
    const Bytes nullReference = Write(loose, kTransferNoFlags);
    EXPECT_EQ(nullReference, ByteBuilder().Reference(0).Get());
    PlainComponent& attached = Add<PlainComponent>(MakeObject("Owner"));
    // The component has an owner before the read, so the null results below show that the zeros
    // replaced a link that was set.
    Read(attached, nullReference, kTransferNoFlags);
    EXPECT_EQ(attached.GetGameObjectInstanceID(), 0);
    EXPECT_EQ(attached.GetGameObjectPtr(), nullptr);

    // A behaviour adds its switch and pads to four bytes.
    TestBehaviour& behaviour = MakeLoose<TestBehaviour>();
    // Nine bytes of data are filled up to 12, unlike the game object stream, which may end at an
    // odd size.
    EXPECT_EQ(Write(behaviour, kTransferNoFlags), ByteBuilder().Reference(0).Byte(1).Byte(0).Byte(0).Byte(0).Get());
}

TEST_F(ObjectTransfer, CloningPassesLeaveTheLinksOut)
{
    GameObject& player = MakePlayer();
    Transform& transform = *player.GetTransform();

    GameObject& other = MakeObject("Other");
    const Bytes gameObjectBytes = Write(player, kTransferCloneObject);
    // The name takes 4 bytes of length, 6 letters and 2 bytes of padding. Together with 4 for the
    // layer, 2 for the tag and 1 for the active byte that makes 19, which leaves no room for a
    // component list.
    EXPECT_EQ(gameObjectBytes.size(), 4u + 4u + 8u + 2u + 1u); // layer, name, tag, active
    Read(other, gameObjectBytes, kTransferCloneObject);
    EXPECT_STREQ(other.GetName(), "Player");
    EXPECT_EQ(other.GetComponentCount(), 1); // untouched
    EXPECT_EQ(other.GetTransform()->GetGameObjectPtr(), &other);

    Transform& otherTransform = *other.GetTransform();
    // This child exists before the read, so it shows whether a stream without a child list empties
    // the list of the target.
    Transform& keptChild = MakeChild("kept", otherTransform);
    const Bytes transformBytes = Write(transform, kTransferCloneObject);
    // The sum is 16 + 12 + 12; the references to the game object, the children and the parent are
    // absent.
    EXPECT_EQ(transformBytes.size(), 40u); // rotation, position, scale only
    Read(otherTransform, transformBytes, kTransferCloneObject);
    EXPECT_EQ(otherTransform.GetLocalScale(), Vector3f(1, 2, 3));
    // The source transform does have a parent, so null here means that its link was not carried
    // over.
    EXPECT_EQ(otherTransform.GetParent(), nullptr);
    EXPECT_EQ(otherTransform.GetChildCount(), 1);
    EXPECT_EQ(otherTransform.GetChild(0), &keptChild);
    EXPECT_EQ(otherTransform.GetGameObjectPtr(), &other);
}

TEST_F(ObjectTransfer, TypeTreesNameThePartsFields)
{
    GameObject& player = MakePlayer();
    const TypeTree gameObjectTree = BuildTypeTree(player);
    // Nodes that contain an array have the size -1, and this carries up from m_Component and
    // m_Name to the root. The pair is fixed in size: 4 for first and 8 for second give 12.
    EXPECT_EQ(Describe(gameObjectTree), (std::vector<std::string>{
                                            "Base GameObject -1",
                                            ".m_Component vector -1",
                                            "..Array Array -1",
                                            "...size int 4",
                                            "...data pair 12",
                                            "....first int 4",
                                            "....second PPtr<Component> 8",
                                            ".....m_FileID int 4",
                                            ".....m_PathID int 4",
                                            ".m_Layer unsigned int 4",
                                            ".m_Name string -1",
                                            "..Array Array -1",
                                            "...size int 4",
                                            "...data char 1",
                                            ".m_Tag UInt16 2",
                                            ".m_IsActive bool 1",
                                        }));
    EXPECT_EQ(gameObjectTree.m_Version, 4);
    // The mask lets the node have further flags; the transform's flags below are compared exactly.
    EXPECT_EQ(FlagsAt(gameObjectTree, "m_Component") & 0x10041u, 0x10041u);
    EXPECT_EQ(FlagsAt(gameObjectTree, "m_Name") & kMetaDescendantAligns, kMetaDescendantAligns);
    // This agrees with the stream layout, where the active byte ends the data without padding.
    EXPECT_EQ(FlagsAt(gameObjectTree, "m_IsActive") & kMetaAlignAfter, 0u);

    Transform& transform = *player.GetTransform();
    const TypeTree transformTree = BuildTypeTree(transform);
    // The lines follow the stream order, with the rotation ahead of the position and the children
    // ahead of the father. A stream built by hand for a transform has to keep to it.
    EXPECT_EQ(Describe(transformTree), (std::vector<std::string>{
                                           "Base Transform -1",
                                           ".m_GameObject PPtr<GameObject> 8",
                                           "..m_FileID int 4",
                                           "..m_PathID int 4",
                                           ".m_LocalRotation Quaternionf 16",
                                           "..x float 4",
                                           "..y float 4",
                                           "..z float 4",
                                           "..w float 4",
                                           ".m_LocalPosition Vector3f 12",
                                           "..x float 4",
                                           "..y float 4",
                                           "..z float 4",
                                           ".m_LocalScale Vector3f 12",
                                           "..x float 4",
                                           "..y float 4",
                                           "..z float 4",
                                           ".m_Children vector -1",
                                           "..Array Array -1",
                                           "...size int 4",
                                           "...data PPtr<Transform> 8",
                                           "....m_FileID int 4",
                                           "....m_PathID int 4",
                                           ".m_Father PPtr<Transform> 8",
                                           "..m_FileID int 4",
                                           "..m_PathID int 4",
                                       }));
    // The links to the game object and the children share one value, while m_Father lacks the 0x40
    // bit. The remapping test expects the same values to reach its functor.
    EXPECT_EQ(FlagsAt(transformTree, "m_GameObject"), 0x10041u);
    EXPECT_EQ(FlagsAt(transformTree, "m_LocalPosition"), 0x200800u);
    EXPECT_EQ(FlagsAt(transformTree, "m_LocalRotation"), 0x200800u);
    EXPECT_EQ(FlagsAt(transformTree, "m_Children"), 0x10041u);
    EXPECT_EQ(FlagsAt(transformTree, "m_Father"), 0x10001u);
    // Field offsets locate the live values (property binding reads through them).
    const TypeTree* x = FindInTypeTreeByPath(transformTree, "m_LocalPosition.x");
    ASSERT_NE(x, nullptr);
    // A negative offset must be ruled out before it is added to the object's address.
    ASSERT_GE(x->m_ByteOffset, 0);
    float value;
    // The offset counts bytes from the start of the object, and memcpy reads the float there
    // without treating the byte pointer as a float pointer.
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&transform) + x->m_ByteOffset, sizeof(value));
    EXPECT_EQ(value, transform.GetLocalPosition().x);

    const TypeTree behaviourTree = BuildTypeTree(*player.QueryComponent<TestBehaviour>());
    // The size is 8 + 1 = 9: the three padding bytes seen in the stream are not counted and show
    // up as kMetaAlignAfter on m_Enabled instead.
    EXPECT_EQ(Describe(behaviourTree), (std::vector<std::string>{
                                           "Base TestBehaviour 9",
                                           ".m_GameObject PPtr<GameObject> 8",
                                           "..m_FileID int 4",
                                           "..m_PathID int 4",
                                           ".m_Enabled UInt8 1",
                                       }));
    EXPECT_EQ(FlagsAt(behaviourTree, "m_Enabled"), 0x101u | kMetaAlignAfter);
}

TEST_F(ObjectTransfer, RemappingSeesEveryLinkWithItsFlagsAndStoresUnresolvedIDs)
{
    GameObject& player = MakePlayer();
    Transform& transform = *player.GetTransform();
    Component& recorder = *player.GetComponentPtrAtIndex(1);
    Transform& parent = *transform.GetParent();
    Transform& left = *transform.GetChild(0);
    Transform& right = *transform.GetChild(1);

    RecordingComponent& replacement = MakeLoose<RecordingComponent>();
    RecordingFunctor functor;
    // Just the recorder's ID is mapped to another one, so the other links come back from the
    // functor unchanged.
    functor.remap[recorder.GetInstanceID()] = replacement.GetInstanceID();
    PPtrRemapTransfer remap(kTransferNoFlags, true, &functor);
    player.VirtualTransfer(remap);
    // One call for each component entry: transform, recorder and behaviour.
    ASSERT_EQ(functor.seen.size(), 3u);
    for (const auto& [id, flags] : functor.seen)
        EXPECT_EQ(flags, 0x10041u) << id;
    // The entry was stored as an ID and resolves to the new object on use.
    EXPECT_EQ(player.GetComponentPtrAtIndex(1), &replacement);

    // The same functor serves both passes, so the player's IDs have to go before the transform's
    // are recorded.
    functor.seen.clear();
    transform.VirtualTransfer(remap);
    // Comparing vectors checks the order as well: the game object, the children from first to
    // last, then the father.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {player.GetInstanceID(), 0x10041u},
        {left.GetInstanceID(), 0x10041u},
        {right.GetInstanceID(), 0x10041u},
        {parent.GetInstanceID(), 0x10001u},
    };
    EXPECT_EQ(functor.seen, expected);
    // These IDs have no remap entry, so the stored links still lead to the same transforms.
    EXPECT_EQ(transform.GetChild(0), &left);
    EXPECT_EQ(transform.GetParent(), &parent);
}

TEST_F(ObjectTransfer, LoadedGameObjectDropsWhatCannotBeLoaded)
{
    GameObject& source = MakeObject("Source");
    Transform& transform = *source.GetTransform();
    RecordingComponent& recorder = AddRecorder(source, "rec");
    // A live object of the wrong kind: its ID can be found, but not as a Component, although the
    // stream below lists it as a PlainComponent.
    TestAsset& notAComponent = *CreateFromCode<TestAsset>();
    // The loader knows this ID but the object does not exist yet, so reaching it costs one counted
    // load.
    m_Loader.AddStoredObject(1000, PlainComponent::kClassID);

    GameObject& loaded = Fresh<GameObject>();
    // Five entries, of which the first and the fourth can't be resolved to a component. The
    // transform comes last, so the check further down has to move it.
    Read(loaded,
         ByteBuilder()
             .Int(5)
             .Int(PlainComponent::kClassID)
             .Reference(-4444) // a runtime object that is gone
             .Int(RecordingComponent::kClassID)
             .Reference(recorder.GetInstanceID())
             .Int(PlainComponent::kClassID)
             .Reference(1000) // stored in a file, not loaded yet
             .Int(PlainComponent::kClassID)
             .Reference(notAComponent.GetInstanceID())
             .Int(ClassID::Transform)
             .Reference(transform.GetInstanceID())
             .Int(0)
             .Name("Loaded")
             .UInt16(0)
             .Byte(1)
             .Get(),
         kTransferNoFlags);

    // A message reaches the listening component without loading the others.
    recorder.SetGameObjectInternal(&loaded);
    // Messages logged while the objects were set up would spoil the exact comparison below.
    MessageLog().clear();
    MessageData none;
    loaded.SendMessageAny(kOnLayersChanged, none);
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"rec OnLayersChanged"}));
    // Still zero: sending the message did not resolve the entry with ID 1000.
    EXPECT_EQ(m_Loader.loadCalls, 0);

    transform.SetGameObjectInternal(&loaded);
    ConsoleCapture capture;
    loaded.CheckConsistency();
    EXPECT_EQ(CountLogged(capture, "Component PlainComponent could not be loaded when loading game object. Cleaning up!"),
              1);
    EXPECT_EQ(CountLogged(capture, "Failed to load component (PlainComponent)! Removing it!"), 1);
    // The one load is for ID 1000; the negative runtime ID did not reach the loader.
    EXPECT_EQ(m_Loader.loadCalls, 1);
    // Without the two bad entries the order is recorder, 1000, transform. Bringing the transform
    // to the front swaps it with the recorder and gives transform, 1000, recorder.
    ASSERT_EQ(loaded.GetComponentCount(), 3);
    EXPECT_EQ(loaded.GetComponentPtrAtIndex(0), &transform); // swapped to the front
    EXPECT_EQ(loaded.GetComponentPtrAtIndex(2), &recorder);
    Component* fromFile = loaded.GetComponentPtrAtIndex(1);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->GetInstanceID(), 1000);
    EXPECT_EQ(fromFile->GetGameObjectPtr(), &loaded); // its broken back reference was fixed
    EXPECT_EQ(CountLogged(capture, "Component (PlainComponent) has a broken GameObject reference. Fixing!"), 1);
}

TEST_F(ObjectTransfer, LoadedTransformIsRepaired)
{
    Transform& other = *MakeObject("Other").GetTransform();
    // Its own parent link names other, so its entry in the loaded child list contradicts it.
    Transform& stranger = MakeChild("Stranger", other);
    Transform& father = *MakeObject("Father").GetTransform();
    Transform& loaded = Fresh<Transform>();
    Transform& child = *MakeObject("Child").GetTransform();
    // This sets the child's own parent link to the loaded transform. The read below replaces the
    // child list but not that link, which is why the child's entry counts as valid.
    ASSERT_TRUE(child.SetParent(&loaded));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();

    // The read stores what the stream says without calling SetParent, so the links can disagree:
    // three of the five entries name the same child, and the father does not know of this
    // transform.
    Read(loaded,
         ByteBuilder()
             .Reference(0)
             .Float(0).Float(0).Float(0).Float(0) // a zero rotation
             .Float(nan).Float(2).Float(-infinity)
             .Float(1).Float(1).Float(1)
             .Int(5)
             .Reference(child.GetInstanceID())
             .Reference(stranger.GetInstanceID())
             .Reference(child.GetInstanceID())
             .Reference(-4444)
             .Reference(child.GetInstanceID())
             .Reference(father.GetInstanceID())
             .Get(),
         kTransferNoFlags);

    ConsoleCapture capture;
    loaded.CheckConsistency();
    // The repair works per axis: NaN and minus infinity become 0, while the finite 2 stays.
    EXPECT_EQ(loaded.GetLocalPosition(), Vector3f(0, 2, 0));
    // A quaternion of length zero can't be normalized, so the identity takes its place.
    EXPECT_EQ(loaded.GetLocalRotation(), kQuaternionfIdentity);
    EXPECT_EQ(CountLogged(capture, "CheckConsistency: Transform child has another parent"), 1);
    EXPECT_EQ(CountLogged(capture, "CheckConsistency: Transform child can't be loaded"), 1);
    // The child has two surplus entries, but they are reported with a single message.
    EXPECT_EQ(CountLogged(capture, "CheckConsistency: Transform child is linked multiple times to parent; removed "
                                   "extraneous links from parent"),
              1);
    // Of five entries, the stranger, the unloadable ID and the two repeats go, which leaves one.
    ASSERT_EQ(loaded.GetChildCount(), 1);
    EXPECT_EQ(loaded.GetChild(0), &child);
    // FindChild returns an index, so 0 means found in first place, not missing.
    EXPECT_EQ(other.FindChild(&stranger), 0); // the other parent is not touched
    EXPECT_EQ(father.FindChild(&loaded), 0);  // the parent learns of its child
    EXPECT_EQ(loaded.GetParent(), &father);
}
