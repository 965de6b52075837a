/*
 * Checks the byte format of script field streams and what reading them does to live instances.
 * Tests fill a script object, write it through the shared helpers and compare the result with
 * bytes assembled by hand, then read those bytes, or patched and damaged copies, into other
 * instances. Later tests run the same field walk through an ID remapper, swap in a recording
 * object loader, and send a style through a built data file. The fill functions and the
 * expected-byte functions mirror each other, and several tests patch at fixed offsets, so a change
 * to one field's form has to be carried through all of them.
 */
#include "Runtime/Scripting/ScriptSerialization/ScriptFieldTransfer.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptCacheTestFixture.h"
#include "Runtime/Scripting/Tests/ScriptFieldStreamIO.h"
#include "Runtime/Scripting/Tests/ScriptFieldTestClasses.h"
#include "Runtime/IMGUI/GUIStyle.h"

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"

#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PersistentObjectLoader.h"

#include "Runtime/Transfer/BlockMemoryCacheWriter.h"
#include "Runtime/Transfer/GenerateIDFunctor.h"
#include "Runtime/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Transfer/MemoryCacherReadBlocks.h"
#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"
#include "Runtime/Transfer/TransferFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace ScriptFieldTest
{
namespace
{
using StreamBytes = std::vector<uint8_t>;

class ScriptStreamFixture : public ScriptCacheTest::ScriptCacheFixture
{
protected:
    void SetUp() override
    {
        // The test classes are registered before the base set-up runs, so whatever that set-up
        // does can already find them. Keep this order when adding to it.
        RegisterScriptFieldTestClasses();
        ScriptCacheFixture::SetUp();
    }

    static StreamBytes WriteScript(ScriptingObjectPtr instance, ScriptingClass* klass)
    {
        return WriteScriptFields(instance, klass);
    }
    // True when the reader ended without error.
    static bool ReadScript(ScriptingObjectPtr instance, ScriptingClass* klass, const StreamBytes& bytes,
                           uint32_t transferFlags = 0)
    {
        return ReadScriptFields(instance, klass, bytes.data(), bytes.size(), transferFlags);
    }
};

// Builds the expected stream by hand.
class StreamBuilder
{
public:
    StreamBuilder& Byte(uint8_t value)
    {
        m_Bytes.push_back(value);
        return *this;
    }
    template<class T>
    StreamBuilder& Word(T value)
    {
        // The argument's type decides how many bytes are added, so a plain literal needs an
        // explicit type such as Word<int32_t>(0). The value is copied with memcpy because its
        // offset need not suit T: in the rich stream the double starts at offset 12. Bytes keep
        // the host's order.
        const size_t at = m_Bytes.size();
        m_Bytes.resize(at + sizeof(T));
        std::memcpy(m_Bytes.data() + at, &value, sizeof(T));
        return *this;
    }
    StreamBuilder& Gradient(const ::Gradient& gradient)
    {
        // Colours come first, then all colour times, then all alpha times, two bytes for each
        // time. The two key counts follow as single bytes and are padded, which makes 68 bytes for
        // one gradient. The qualified name is the native type; inside this class the bare name is
        // this method.
        for (const ::Color32& key : gradient.m_Keys)
            Byte(key.r).Byte(key.g).Byte(key.b).Byte(key.a);
        for (uint16_t time : gradient.m_ColorTimes)
            Word(time);
        for (uint16_t time : gradient.m_AlphaTimes)
            Word(time);
        return Byte(gradient.m_NumColorKeys).Byte(gradient.m_NumAlphaKeys).Align();
    }
    StreamBuilder& Align()
    {
        // Pads relative to the start of the whole stream, not of the current field. Three bools
        // after a count at offset 104 end at 111, so one zero is added and the next field starts
        // at 112. A stream already on a multiple of four gets nothing.
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    StreamBuilder& Text(const char* text)
    {
        // The length counts the characters only, without terminator or padding. "ab" takes eight
        // bytes: four for the length 2, two characters and two zeros. An empty text is just the
        // four-byte zero, the same bytes a null string produces.
        Word(static_cast<int32_t>(std::strlen(text)));
        for (const char* c = text; *c; ++c)
            Byte(static_cast<uint8_t>(*c));
        return Align();
    }
    const StreamBytes& Bytes() const { return m_Bytes; }

private:
    StreamBytes m_Bytes;
};

// Fills an instance whose stream ExpectedRichStream spells out, so the two must change together.
// Some members are left null on purpose of coverage: matrices, the textures, the second name, the
// second gradient and the holder's icon, each with its own null form in the stream. Bare Gradient
// and AnimationCurve are the managed wrappers; the types with a leading :: are the native objects
// their m_Ptr points to.
Ref<StreamScript> MakeRichScript()
{
    Ref<StreamScript> script = New<StreamScript>();
    script->flag = true;
    script->tiny = -1;
    script->count = 1;
    script->precise = 2.5;
    script->title = String::New("ab");
    script->mode = Mode::Busy;
    script->tint = Tint::Blue;
    // Numbers the cells in memory order starting from column c0, so column c, row r holds c * 4 +
    // r. As every cell differs, a transposed matrix cannot pass the byte comparison.
    float* cells = &script->matrix.c0.x;
    for (int i = 0; i < 16; ++i)
        cells[i] = static_cast<float>(i);
    // Four different bytes, so a changed channel order shows up. On a little-endian host they are
    // stored as 1, 2, 3, 4.
    script->color32.rgba = 0x04030201u;
    script->switches = Array<bool>::New(3);
    (*script->switches)[0] = true;
    (*script->switches)[2] = true;
    script->names = Array<Ref<String>>::New(2);
    (*script->names)[0] = String::New("ab");
    script->values = New<List<int32_t>>();
    // Makes capacity 8 and count 3 differ, so a writer that used the capacity would give a
    // different stream.
    script->values->set_Capacity(8);
    for (int32_t i = 1; i <= 3; ++i)
        script->values->Add(i);
    script->longs = New<List<int64_t>>();
    // Needs more than 32 bits, so a value cut to an Int32 would be noticed.
    script->longs->Add(int64_t(1) << 40);
    // Given a real array so that its absence from the stream comes from its type and not from a
    // null field.
    script->longArray = Array<int64_t>::New(2);
    script->holders = Array<Ref<Holder>>::New(1);
    (*script->holders)[0] = New<Holder>();
    (*script->holders)[0]->weight = 4.0f;
    script->inners = New<List<Inner>>();
    Inner inner;
    inner.a = 7;
    inner.on = true;
    script->inners->Add(inner);
    script->curve = New<AnimationCurve>();
    // The four numbers differ so that the key's floats can be told apart in the stream; the last
    // one is read back as outSlope.
    static_cast<::AnimationCurve*>(script->curve->m_Ptr)->AddKey(Keyframe(1.0f, 2.0f, 3.0f, 4.0f));
    script->gradients = Array<Ref<Gradient>>::New(2);
    (*script->gradients)[0] = New<Gradient>();
    static_cast<::Gradient*>((*script->gradients)[0]->m_Ptr)->m_Keys[0] = ::Color32(1, 2, 3, 4);
    return script;
}

// Lists the fields in stream order with the sizes the tests rely on. Everything before the
// switches takes 104 bytes and the whole stream 368. Adding, removing or resizing a field moves
// the offsets computed in the corruption and default-curve tests.
StreamBytes ExpectedRichStream()
{
    StreamBuilder b;
    b.Byte(1).Align();                 // flag
    b.Byte(0xFF).Align();              // tiny
    b.Word<int32_t>(1);                // count, no alignment
    b.Word<double>(2.5);               // only 4-byte aligned
    b.Text("ab");                      // title
    b.Word<int32_t>(1);                // mode over Int32
    b.Byte(1).Align();                 // tint over Byte
    // Memory holds the matrix by columns while the stream holds it by rows, so the first row comes
    // out as 0, 4, 8, 12 and the second as 1, 5, 9, 13.
    for (int row = 0; row < 4; ++row)  // the matrix row by row
        for (int column = 0; column < 4; ++column)
            b.Word<float>(static_cast<float>(column * 4 + row));
    b.Word<uint32_t>(0x04030201u);     // color32
    b.Word<int32_t>(3).Byte(1).Byte(0).Byte(1).Align(); // switches
    b.Word<int32_t>(2).Text("ab").Word<int32_t>(0);     // names: a null element is empty
    b.Word<int32_t>(3).Word<int32_t>(1).Word<int32_t>(2).Word<int32_t>(3); // the list's count, not its capacity
    b.Word<int32_t>(1).Word<int64_t>(int64_t(1) << 40); // a list of Int64 (an array of them is left out)
    b.Word<int32_t>(0);                // matrices: null writes count 0
    b.Word<int32_t>(1).Word<float>(4.0f).Word<int32_t>(0).Word<int32_t>(0); // holders: weight, null icon
    b.Word<int32_t>(1).Word<int32_t>(7).Byte(1).Align(); // inners
    // Key count 1, the key's four floats, then two closing words that a curve without keys writes
    // too. That makes 28 bytes, of which 16 belong to the key.
    b.Word<int32_t>(1).Word(1.0f).Word(2.0f).Word(3.0f).Word(4.0f).Word<int32_t>(2).Word<int32_t>(2); // curve
    ::Gradient tinted;
    // Only the first key differs from a default gradient, matching the single key that
    // MakeRichScript changes.
    tinted.m_Keys[0] = ::Color32(1, 2, 3, 4);
    b.Word<int32_t>(2).Gradient(tinted).Gradient(::Gradient()); // a null element is the default gradient
    b.Word<int32_t>(0).Word<int32_t>(0);                 // texture: null is (0, 0)
    b.Word<int32_t>(0);                                  // textures
    return b.Bytes();
}
} // namespace

// Every single kind and array shape writes the exact bytes of its form and
// reads back into a fresh instance.
TEST_F(ScriptStreamFixture, RichScriptWritesByteExactAndRoundTrips)
{
    Ref<StreamScript> script = MakeRichScript();
    const StreamBytes bytes = WriteScript(script.Get(), StreamScript::GetClass());
    EXPECT_EQ(bytes, ExpectedRichStream());
    EXPECT_FALSE(script->matrices) << "writing a null array leaves the field null";

    Ref<StreamScript> copy = New<StreamScript>();
    ASSERT_TRUE(ReadScript(copy.Get(), StreamScript::GetClass(), bytes));
    EXPECT_TRUE(copy->flag);
    EXPECT_EQ(copy->tiny, -1);
    EXPECT_EQ(copy->count, 1);
    EXPECT_EQ(copy->precise, 2.5);
    EXPECT_EQ(copy->title->ToUtf8(), "ab");
    EXPECT_EQ(copy->mode, Mode::Busy);
    EXPECT_EQ(copy->tint, Tint::Blue);
    // Compares raw memory, so the row order of the stream must have been turned back into column
    // storage exactly.
    EXPECT_EQ(std::memcmp(&copy->matrix, &script->matrix, sizeof(Matrix4x4)), 0);
    EXPECT_EQ(copy->color32.rgba, 0x04030201u);
    // ASSERT is used where later lines dereference the result, so a missing object ends the test
    // there instead of crashing it.
    ASSERT_TRUE(copy->switches);
    ASSERT_EQ(copy->switches->Length(), 3);
    EXPECT_TRUE((*copy->switches)[0]);
    EXPECT_FALSE((*copy->switches)[1]);
    ASSERT_TRUE(copy->names);
    ASSERT_EQ(copy->names->Length(), 2);
    EXPECT_EQ((*copy->names)[0]->ToUtf8(), "ab");
    ASSERT_TRUE((*copy->names)[1]) << "a null string element reads back empty";
    EXPECT_EQ((*copy->names)[1]->ToUtf8(), "");
    ASSERT_TRUE(copy->values);
    EXPECT_EQ(copy->values->Count(), 3);
    EXPECT_EQ(copy->values->get_Item(2), 3);
    ASSERT_TRUE(copy->longs);
    EXPECT_EQ(copy->longs->get_Item(0), int64_t(1) << 40);
    // The stream holds nothing for this field, so the fresh instance keeps its null even though
    // the source had an array.
    EXPECT_FALSE(copy->longArray);
    ASSERT_TRUE(copy->matrices) << "count 0 into a null field gives an empty array";
    EXPECT_EQ(copy->matrices->Length(), 0);
    ASSERT_TRUE(copy->holders);
    ASSERT_EQ(copy->holders->Length(), 1);
    EXPECT_EQ((*copy->holders)[0]->weight, 4.0f);
    ASSERT_TRUE(copy->inners);
    ASSERT_EQ(copy->inners->Count(), 1);
    EXPECT_EQ(copy->inners->get_Item(0).a, 7);
    EXPECT_TRUE(copy->inners->get_Item(0).on);
    ASSERT_TRUE(copy->curve);
    const auto* curve = static_cast<::AnimationCurve*>(copy->curve->m_Ptr);
    ASSERT_EQ(curve->GetKeyCount(), 1);
    EXPECT_EQ(curve->GetKey(0).outSlope, 4.0f);
    ASSERT_TRUE(copy->gradients);
    ASSERT_EQ(copy->gradients->Length(), 2);
    ASSERT_TRUE((*copy->gradients)[1]) << "a null element reads back as a default wrapper";
    EXPECT_EQ(static_cast<::Gradient*>((*copy->gradients)[0]->m_Ptr)->m_Keys[0].b, 3);
    // The copy is not identical to the source: null names, arrays and gradients came back as empty
    // or default objects. Both forms write the same bytes, so a second write still has to match
    // the first.
    EXPECT_EQ(WriteScript(copy.Get(), StreamScript::GetClass()), bytes);
}

// A null curve field writes the default curve and stays null; reading into
// existing wrappers of the stored length reuses array and wrappers.
TEST_F(ScriptStreamFixture, ValueClassesWriteDefaultsAndReuseWrappers)
{
    Ref<StreamScript> script = MakeRichScript();
    script->curve = nullptr;
    const StreamBytes bytes = WriteScript(script.Get(), StreamScript::GetClass());
    EXPECT_FALSE(script->curve);
    EXPECT_FALSE((*script->gradients)[1]) << "writing never fills the field";
    const StreamBytes full = ExpectedRichStream();
    // Counts back from the end: 12 bytes for the texture pair and the empty textures count, 4 for
    // the gradient count, two gradients of 68 and the curve's own 28. With 368 bytes in all, the
    // curve starts at 188. Everything before it is the same in both streams, so the offset also
    // holds for the shorter one.
    const size_t curveAt = full.size() - 12 - 4 - 2 * 68 - 28;
    StreamBuilder defaultCurve;
    defaultCurve.Word<int32_t>(0).Word<int32_t>(2).Word<int32_t>(2);
    // A curve without keys takes 12 bytes instead of 28, so exactly the one 16-byte key is gone.
    ASSERT_EQ(bytes.size(), full.size() - 16);
    EXPECT_TRUE(std::equal(defaultCurve.Bytes().begin(), defaultCurve.Bytes().end(), bytes.begin() + curveAt));

    Ref<StreamScript> target = New<StreamScript>();
    // The length must equal the stored count of 2, or the read would replace the array and the
    // identity checks below would fail.
    target->gradients = Array<Ref<Gradient>>::New(2);
    Ref<Gradient> kept = New<Gradient>();
    (*target->gradients)[0] = kept;
    Ref<Array<Ref<Gradient>>> array = target->gradients;
    ASSERT_TRUE(ReadScript(target.Get(), StreamScript::GetClass(), full));
    EXPECT_EQ(target->gradients.Get(), array.Get());
    EXPECT_EQ((*target->gradients)[0].Get(), kept.Get());
    // The wrapper staying the same is not enough: the stored key must also have reached the native
    // gradient behind it.
    EXPECT_EQ(static_cast<::Gradient*>(kept->m_Ptr)->m_Keys[0].g, 2);
}

// A null string writes length 0 and reads back empty; text stops at a NUL.
TEST_F(ScriptStreamFixture, NullAndEmbeddedNulStrings)
{
    Ref<StreamScript> script = New<StreamScript>();
    // The explicit length keeps the NUL and the characters after it in the string; building from
    // the bare literal would stop at the first NUL and test nothing.
    script->title = String::New(std::string("a\0b", 3));
    script->names = Array<Ref<String>>::New(1);
    (*script->names)[0] = String::New(std::string("xy\0z", 4));
    StreamBytes bytes = WriteScript(script.Get(), StreamScript::GetClass());
    Ref<StreamScript> copy = New<StreamScript>();
    ASSERT_TRUE(ReadScript(copy.Get(), StreamScript::GetClass(), bytes));
    EXPECT_EQ(copy->title->ToUtf8(), "a");
    EXPECT_EQ((*copy->names)[0]->ToUtf8(), "xy");

    script->title = nullptr;
    bytes = WriteScript(script.Get(), StreamScript::GetClass());
    // Reads into the same copy, whose title is still "a", so an empty result shows that length 0
    // overwrites the old text and does not leave it in place.
    ASSERT_TRUE(ReadScript(copy.Get(), StreamScript::GetClass(), bytes));
    ASSERT_TRUE(copy->title);
    EXPECT_EQ(copy->title->ToUtf8(), "");
}

// Reading the stored count into a list or array of that length keeps its
// storage; another count replaces it with exactly that many elements.
TEST_F(ScriptStreamFixture, ReadReusesOrReplacesArrays)
{
    Ref<StreamScript> script = MakeRichScript();
    const StreamBytes bytes = WriteScript(script.Get(), StreamScript::GetClass());

    Ref<StreamScript> target = New<StreamScript>();
    target->values = New<List<int32_t>>();
    // Three items in room for eight: the stored count of 3 matches the list's count but not its
    // capacity, so a capacity still at 8 afterwards tells that the item storage was kept.
    target->values->set_Capacity(8);
    for (int32_t i = 0; i < 3; ++i)
        target->values->Add(0);
    target->switches = Array<bool>::New(3);
    // Remembers which array object the field held, so that both reads can be checked for identity
    // and not just for equal contents.
    Ref<Array<bool>> switches = target->switches;
    ASSERT_TRUE(ReadScript(target.Get(), StreamScript::GetClass(), bytes));
    EXPECT_EQ(target->values->get_Capacity(), 8) << "same count: the item array is reused";
    EXPECT_EQ(target->values->get_Item(1), 2);
    EXPECT_EQ(target->switches.Get(), switches.Get());

    // Changes both counts against the target: values go from 3 to 5 and switches from 3 to 1, so
    // replacement is seen for growing and for shrinking.
    script->values->Add(4);
    script->values->Add(5);
    script->switches = Array<bool>::New(1);
    const StreamBytes longer = WriteScript(script.Get(), StreamScript::GetClass());
    ASSERT_TRUE(ReadScript(target.Get(), StreamScript::GetClass(), longer));
    EXPECT_EQ(target->values->Count(), 5);
    EXPECT_EQ(target->values->get_Capacity(), 5) << "another count: a new item array of exactly that size";
    EXPECT_EQ(target->values->get_Item(4), 5);
    EXPECT_NE(target->switches.Get(), switches.Get());
    EXPECT_EQ(target->switches->Length(), 1);
}

// A count larger than the data left is refused before anything is allocated
// and reported once; the field reads as an empty array.
TEST_F(ScriptStreamFixture, CorruptCountsAreBoundedAndReported)
{
    const StreamBytes good = ExpectedRichStream();
    // The switches' count follows flag, tiny, count, precise, title, mode, tint, matrix, color32.
    const size_t countAt = 4 + 4 + 4 + 8 + 8 + 4 + 4 + 64 + 4;
    // The offset comes to 104. The values are the largest positive count, a negative one that
    // would be huge if taken as unsigned, and 1048576, a harmless-looking count that still exceeds
    // a stream of 368 bytes.
    for (const int32_t corrupt : {0x7fffffff, -1, 1 << 20})
    {
        StreamBytes bytes = good;
        std::memcpy(bytes.data() + countAt, &corrupt, 4);
        // Cleared in each round so that the entries checked below come from this read alone.
        Logged().clear();
        Ref<StreamScript> copy = New<StreamScript>();
        EXPECT_FALSE(ReadScript(copy.Get(), StreamScript::GetClass(), bytes)) << corrupt;
        // The field must hold an empty array, not null, even though the read as a whole failed.
        ASSERT_TRUE(copy->switches);
        EXPECT_EQ(copy->switches->Length(), 0);
        ASSERT_FALSE(Logged().empty());
        for (const ScriptCacheTest::LoggedEntry& entry : Logged())
            EXPECT_NE(entry.message.find("is corrupted"), std::string::npos) << entry.message;
    }
}

// Truncation at every length and random corruption never crash or read out
// of bounds; a short stream leaves the reader in its error state.
TEST_F(ScriptStreamFixture, ReaderSurvivesTruncationAndCorruption)
{
    const StreamBytes good = ExpectedRichStream();
    // Starts at length 0, where the vector has no data; the read helper still supplies one block
    // for that case. Each prefix goes into a fresh instance, so nothing read from an earlier
    // prefix can hide a problem.
    for (size_t length = 0; length < good.size(); ++length)
    {
        const StreamBytes prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        Ref<StreamScript> copy = New<StreamScript>();
        const bool clean = ReadScript(copy.Get(), StreamScript::GetClass(), prefix);
        // The last three bytes are alignment: skipping them past the end is no error.
        if (length + 3 < good.size())
        {
            EXPECT_FALSE(clean) << length;
        }
    }
    // The fixed seed repeats the same sequence of damaged streams on each run, so a failing round
    // can be reproduced.
    std::mt19937 random(28);
    for (int round = 0; round < 300; ++round)
    {
        StreamBytes bytes = good;
        // One to eight bytes are overwritten. Positions may repeat and a new value may equal the
        // old one, so a round can change fewer bytes than this.
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        Ref<StreamScript> copy = New<StreamScript>();
        // The result is not checked, because damage that lands in a plain value such as a float or
        // a colour still leaves a readable stream. The round only has to finish.
        ReadScript(copy.Get(), StreamScript::GetClass(), bytes);
    }
    Logged().clear();
}
namespace
{
// Records every ID passed and maps one ID to another.
class RecordingRemapFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        // Records the ID before it is mapped, so the list shows what the transfer passed in, in
        // call order. The flags keep only the latest call's value.
        seen.push_back(instanceID);
        flags = metaFlags;
        return instanceID == from ? to : instanceID;
    }
    std::vector<int32_t> seen;
    uint32_t flags = 0;
    // With both IDs left at 0 the functor changes nothing. If only the target were set, null
    // references would be mapped as well, since they arrive as ID 0.
    int32_t from = 0;
    int32_t to = 0;
};

// A native object linked to a managed wrapper of the given type.
template<class Wrapper>
Ref<Wrapper> MakeLinkedWrapper(std::vector<Object*>& made)
{
    // The native object has the same class whatever Wrapper is, so two results differ only in
    // their managed type. That is what the class check in the reference test depends on. The
    // caller destroys the natives collected in the list.
    Object* native = Object::Produce(ClassID::EditorExtension, 0, kMemBaseObject, kRegisterNow);
    made.push_back(native);
    Ref<Wrapper> wrapper = New<Wrapper>();
    ConnectScriptingWrapper(wrapper.Get(), native);
    return wrapper;
}
} // namespace

// References stream as (instance ID, 0) without remapping and read back to
// the same wrappers; a reference whose wrapper has another class is stored
// as null. Remapping passes every ID through the function and re-resolves.
TEST_F(ScriptStreamFixture, ReferencesStreamRemapAndRefuseOtherClasses)
{
    std::vector<Object*> made;
    Ref<Texture2D> texture = MakeLinkedWrapper<Texture2D>(made);
    Ref<EngineObject> other = MakeLinkedWrapper<EngineObject>(made);
    const int32_t textureID = GetInstanceIDFromScriptingObject(texture.Get());
    const int32_t otherID = GetInstanceIDFromScriptingObject(other.Get());
    ASSERT_NE(textureID, 0);
    ASSERT_NE(otherID, 0);

    Ref<StreamScript> script = New<StreamScript>();
    script->texture = texture;
    // Element 0 stays null, so the array covers an empty and a filled reference in one write.
    script->textures = Array<Ref<Texture2D>>::New(2);
    (*script->textures)[1] = texture;
    const StreamBytes bytes = WriteScript(script.Get(), StreamScript::GetClass());
    StreamBuilder tail;
    // These are the last 28 bytes: the texture's pair (8), the element count 2 (4), the null
    // element's pair (8) and the filled element's pair (8). The comparison therefore starts 28
    // bytes before the end.
    tail.Word(textureID).Word<int32_t>(0).Word<int32_t>(2).Word<int32_t>(0).Word<int32_t>(0).Word(textureID).Word<int32_t>(0);
    ASSERT_GE(bytes.size(), tail.Bytes().size());
    EXPECT_TRUE(std::equal(tail.Bytes().begin(), tail.Bytes().end(), bytes.end() - 28));

    Ref<StreamScript> copy = New<StreamScript>();
    ASSERT_TRUE(ReadScript(copy.Get(), StreamScript::GetClass(), bytes));
    EXPECT_EQ(copy->texture.Get(), texture.Get());
    ASSERT_TRUE(copy->textures);
    EXPECT_FALSE((*copy->textures)[0]);
    EXPECT_EQ((*copy->textures)[1].Get(), texture.Get());

    StreamBytes wrong = bytes;
    // Replaces only the ID half of two pairs: the single field's, 28 bytes from the end, and the
    // second element's, 8 bytes from the end. Their second words stay 0.
    std::memcpy(wrong.data() + wrong.size() - 28, &otherID, 4);
    std::memcpy(wrong.data() + wrong.size() - 8, &otherID, 4);
    // A reference of the wrong class is not a stream error, so the read still succeeds. The copy
    // held the right texture from the previous read, which shows that the refused reference clears
    // the field and does not leave the old value.
    ASSERT_TRUE(ReadScript(copy.Get(), StreamScript::GetClass(), wrong));
    EXPECT_FALSE(copy->texture) << "a wrapper of another class is never stored into a typed field";
    EXPECT_FALSE((*copy->textures)[1]);

    // Without store-back the functor is still called for each reference, but its answer is dropped
    // and the fields keep their wrappers. With store-back the answer is resolved and written to
    // the field.
    for (const bool storeBack : {false, true})
    {
        RecordingRemapFunctor functor;
        functor.from = textureID;
        functor.to = otherID;
        // Sets both references again, since the read of the altered stream left them null. Element
        // 0 remains null and supplies the ID 0 looked for below.
        copy->texture = texture;
        (*copy->textures)[1] = texture;
        PPtrRemapTransfer remap(0, storeBack, &functor);
        TransferScriptInstance(remap, copy.Get(), StreamScript::GetClass(), nullptr);
        EXPECT_NE(std::find(functor.seen.begin(), functor.seen.end(), textureID), functor.seen.end());
        EXPECT_NE(std::find(functor.seen.begin(), functor.seen.end(), 0), functor.seen.end())
            << "null references pass ID 0";
        // Store-back maps the texture to an object of another class: null.
        EXPECT_EQ(copy->texture.Get(), storeBack ? nullptr : texture.Get());
        EXPECT_EQ((*copy->textures)[1].Get(), storeBack ? nullptr : texture.Get());
    }
    for (Object* native : made)
        DestroySingleObject(native);
}

namespace
{
// Answers every load with one object and records which entry was asked.
class RecordingObjectLoader : public PersistentObjectLoader
{
public:
    Object* LoadObject(int32_t instanceID) override
    {
        // Each entry point keeps its own list, so a test can tell not just that an object was
        // loaded but by which route.
        mainThreadLoads.push_back(instanceID);
        return answer;
    }
    Object* LoadObjectAnyThread(int32_t instanceID) override
    {
        anyThreadLoads.push_back(instanceID);
        return answer;
    }
    bool IsObjectAvailable(int32_t) override { return true; }
    void ForgetObject(int32_t, bool) override {}
    void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        // Maps an ID to the pair (ID, 0), and the reverse mapping below takes the first half back,
        // so IDs pass through unchanged while this loader is installed.
        fileID = instanceID;
        pathID = 0;
    }
    int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t) override { return fileID; }

    // Set by the test and not owned here. Both load methods return it whatever ID they are asked
    // for.
    Object* answer = nullptr;
    std::vector<int32_t> mainThreadLoads;
    std::vector<int32_t> anyThreadLoads;
};
} // namespace

// A read marked as running on a loading thread resolves references through
// the locked map and the loader's any-thread entry, never the main-thread
// load; other reads load as on the main thread. Objects in memory need no
// loader either way.
TEST_F(ScriptStreamFixture, LoadingThreadReadsResolveReferencesThroughTheAnyThreadLoader)
{
    std::vector<Object*> made;
    Ref<Texture2D> texture = MakeLinkedWrapper<Texture2D>(made);
    const int32_t textureID = GetInstanceIDFromScriptingObject(texture.Get());
    constexpr int32_t kNotLoadedID = 777777;
    // The ID must be unknown in memory. If an object already had it, the lookup would succeed and
    // the loader would never be asked.
    ASSERT_EQ(Object::FindByInstanceID(kNotLoadedID), nullptr);

    RecordingObjectLoader loader;
    // The answer is the native object behind the texture wrapper, so a load of the unknown ID
    // still ends at a wrapper of the right class and can be compared with it.
    loader.answer = made[0];
    PersistentObjectLoader* const saved = GetPersistentObjectLoader();
    // The loader is a local object, so the saved pointer has to be put back before this scope
    // ends.
    SetPersistentObjectLoader(&loader);
    struct Case
    {
        int32_t instanceID;
        uint32_t flags;
        size_t mainThreadLoads;
        size_t anyThreadLoads;
    };
    // The stream holds two references with the same ID, the single field and one array element,
    // and each is resolved on its own. An unknown ID therefore costs two loads, all through the
    // entry that the flags select. The texture's own ID is found in memory and costs none under
    // either flag.
    const Case cases[] = {
        {kNotLoadedID, kTransferNoFlags, 2, 0},
        {kNotLoadedID, kTransferLoadingThread, 0, 2},
        {textureID, kTransferLoadingThread, 0, 0},
        {textureID, kTransferNoFlags, 0, 0},
    };
    for (const Case& c : cases)
    {
        loader.mainThreadLoads.clear();
        loader.anyThreadLoads.clear();
        Ref<StreamScript> script = New<StreamScript>();
        script->texture = texture;
        script->textures = Array<Ref<Texture2D>>::New(1);
        (*script->textures)[0] = texture;
        // Written with the real texture and patched afterwards, because no wrapper exists that
        // would write the unknown ID. The last 20 bytes are a pair (8), the element count (4) and
        // another pair (8), so the two IDs sit 20 and 8 bytes from the end.
        StreamBytes bytes = WriteScript(script.Get(), StreamScript::GetClass());
        // The single reference and the one element are the stream's last pairs.
        std::memcpy(bytes.data() + bytes.size() - 20, &c.instanceID, 4);
        std::memcpy(bytes.data() + bytes.size() - 8, &c.instanceID, 4);

        Ref<StreamScript> copy = New<StreamScript>();
        ASSERT_TRUE(ReadScript(copy.Get(), StreamScript::GetClass(), bytes, c.flags)) << c.instanceID;
        EXPECT_EQ(copy->texture.Get(), texture.Get()) << c.instanceID << " " << c.flags;
        ASSERT_TRUE(copy->textures);
        EXPECT_EQ((*copy->textures)[0].Get(), texture.Get()) << c.instanceID << " " << c.flags;
        EXPECT_EQ(loader.mainThreadLoads.size(), c.mainThreadLoads) << c.instanceID << " " << c.flags;
        EXPECT_EQ(loader.anyThreadLoads.size(), c.anyThreadLoads) << c.instanceID << " " << c.flags;
    }
    SetPersistentObjectLoader(saved);
    for (Object* native : made)
        DestroySingleObject(native);
}
} // namespace ScriptFieldTest

namespace ScriptFieldTest
{
namespace
{
// A style with a distinct value in every member, so a swapped pair shows.
::GUIStyle MakeDistinctStyle(int32_t textureID)
{
    ::GUIStyle style;
    style.name = "box";
    for (int i = 0; i < kGUIStateCount; ++i)
    {
        // Only the active state refers to the texture, so a background stored in another state's
        // place is noticed. The red channel grows by 0.1 with each state and tells the colours
        // apart.
        style.states[i].background.instanceID = i == kGUIStateActive ? textureID : 0;
        style.states[i].textColor = ColorRGBAf(0.1f * static_cast<float>(i), 0.5f, 0.25f, 1.0f);
    }
    // Numbers the sides on across all offsets: the first holds 1 to 4, the second 5 to 8. No two
    // sides share a value, so neither swapped sides nor swapped offsets can pass.
    for (int i = 0; i < kGUIOffsetCount; ++i)
        style.offsets[i] = ::RectOffset{4 * i + 1, 4 * i + 2, 4 * i + 3, 4 * i + 4};
    style.fontSize = 17;
    style.fontStyle = 2;
    style.alignment = 4;
    // The neighbouring flags are set to opposite values, here and for the stretch pair below, so
    // writing a pair in the wrong order changes the bytes.
    style.wordWrap = true;
    style.richText = false;
    style.textClipping = 1;
    style.imagePosition = kGUIImageAbove;
    style.contentOffset = Vector2f(1.5f, -2.5f);
    style.fixedWidth = 50.0f;
    style.fixedHeight = 0.0f;
    style.stretchWidth = false;
    style.stretchHeight = true;
    return style;
}

// Spells out one style's stream, independent of the transfer code. Each reference is an ID
// followed by a zero word, and each pair of flags shares one padded word. Numeric members go in
// with their own type's width, so a changed member type changes the expected bytes too.
void AppendStyle(StreamBuilder& b, const ::GUIStyle& style)
{
    b.Text(style.name.c_str());
    for (const GUIStyleState& state : style.states)
        b.Word(state.background.instanceID).Word<int32_t>(0).Word(state.textColor.r).Word(state.textColor.g)
            .Word(state.textColor.b).Word(state.textColor.a);
    for (const ::RectOffset& offset : style.offsets)
        b.Word(offset.left).Word(offset.right).Word(offset.top).Word(offset.bottom);
    b.Word(style.font.instanceID).Word<int32_t>(0).Word(style.fontSize).Word(style.fontStyle).Word(style.alignment);
    b.Byte(style.wordWrap ? 1 : 0).Byte(style.richText ? 1 : 0).Align();
    b.Word(style.textClipping).Word(style.imagePosition).Word(style.contentOffset.x).Word(style.contentOffset.y);
    b.Word(style.fixedWidth).Word(style.fixedHeight);
    b.Byte(style.stretchWidth ? 1 : 0).Byte(style.stretchHeight ? 1 : 0).Align();
}

::GUIStyle& NativeStyle(const Ref<GUIStyle>& wrapper) { return *static_cast<::GUIStyle*>(wrapper->m_Ptr); }
::RectOffset& NativeOffset(const Ref<RectOffset>& wrapper) { return *static_cast<::RectOffset*>(wrapper->m_Ptr); }
} // namespace

// Offsets and styles, single and in arrays, write their members in the
// serialized order and read back equal; a null field or element writes the
// default value and reads back as a new wrapper; every style read runs the
// after-deserialize method once.
TEST_F(ScriptStreamFixture, GUIStylesAndOffsetsWriteByteExactAndReadBackEqual)
{
    std::vector<Object*> made;
    Ref<Texture2D> texture = MakeLinkedWrapper<Texture2D>(made);
    const int32_t textureID = GetInstanceIDFromScriptingObject(texture.Get());
    const ::GUIStyle distinct = MakeDistinctStyle(textureID);

    Ref<StyleScript> script = New<StyleScript>();
    script->margins = New<RectOffset>();
    NativeOffset(script->margins) = ::RectOffset{1, 2, 3, 4};
    script->style = New<GUIStyle>();
    NativeStyle(script->style) = distinct;
    // Element 0 is left null in front of a filled one, so a null style that wrote too few or too
    // many bytes would shift everything after it.
    script->styles = Array<Ref<GUIStyle>>::New(2);
    (*script->styles)[1] = New<GUIStyle>();
    NativeStyle((*script->styles)[1]) = distinct;
    const StreamBytes bytes = WriteScript(script.Get(), StyleScript::GetClass());

    StreamBuilder b;
    b.Word<int32_t>(1).Word<int32_t>(2).Word<int32_t>(3).Word<int32_t>(4);
    AppendStyle(b, distinct);
    b.Word<int32_t>(2);
    AppendStyle(b, ::GUIStyle());
    AppendStyle(b, distinct);
    b.Word<int32_t>(0); // a null offsets array
    EXPECT_EQ(bytes, b.Bytes());
    EXPECT_FALSE((*script->styles)[0]) << "writing never fills a null element";

    // The counter is static and shared by all styles, so it is reset right before the read that is
    // being counted.
    GUIStyle::s_AfterDeserialize = 0;
    Ref<StyleScript> copy = New<StyleScript>();
    ASSERT_TRUE(ReadScript(copy.Get(), StyleScript::GetClass(), bytes));
    EXPECT_EQ(GUIStyle::s_AfterDeserialize, 3) << "the single style and both elements";
    ASSERT_TRUE(copy->margins) << "a null field gets a new wrapper";
    EXPECT_EQ(NativeOffset(copy->margins), (::RectOffset{1, 2, 3, 4}));
    ASSERT_TRUE(copy->style);
    EXPECT_TRUE(NativeStyle(copy->style) == distinct);
    ASSERT_TRUE(copy->styles);
    ASSERT_EQ(copy->styles->Length(), 2);
    ASSERT_TRUE((*copy->styles)[0]);
    EXPECT_TRUE(NativeStyle((*copy->styles)[0]) == ::GUIStyle());
    EXPECT_TRUE(NativeStyle((*copy->styles)[1]) == distinct);
    // The copy has a default style where the source had null, and an empty offsets array in place
    // of a null one. Both must write the same bytes as before.
    EXPECT_EQ(WriteScript(copy.Get(), StyleScript::GetClass()), bytes);
    for (Object* native : made)
        DestroySingleObject(native);
}

// Remapping a style passes its eight backgrounds and then its font through
// the function with the field's meta flags; a null style field is left
// holding a default style.
TEST_F(ScriptStreamFixture, GUIStyleReferencesRemapInOrder)
{
    Ref<StyleScript> script = New<StyleScript>();
    script->style = New<GUIStyle>();
    ::GUIStyle& style = NativeStyle(script->style);
    // Gives each background its own ID, 100 to 107, and the font 200, so the recorded list shows
    // the order of the visits and not just their number.
    for (int i = 0; i < kGUIStateCount; ++i)
        style.states[i].background.instanceID = 100 + i;
    style.font.instanceID = 200;
    script->styles = Array<Ref<GUIStyle>>::New(1);

    // The pass without store-back has to come first. It leaves 103 in place for the second pass to
    // find; after a store-back the style holds 300, and the expected list would no longer match.
    for (const bool storeBack : {false, true})
    {
        RecordingRemapFunctor functor;
        functor.from = 103;
        functor.to = 300;
        PPtrRemapTransfer remap(0, storeBack, &functor);
        GUIStyle::s_AfterDeserialize = 0;
        TransferScriptInstance(remap, script.Get(), StyleScript::GetClass(), nullptr);
        // Nine IDs for the filled style, then nine zeros for the null array element, which is
        // visited as a default style. Both passes give the same list, because the functor records
        // an ID before mapping it.
        const std::vector<int32_t> expected = {100, 101, 102, 103, 104, 105, 106, 107, 200,
                                               0,   0,   0,   0,   0,   0,   0,   0,   0};
        EXPECT_EQ(functor.seen, expected);
        EXPECT_NE(functor.flags & 0x800u, 0u) << "the field's meta flags are on the stack";
        // This state's background is the one that started as 103, so it alone can show the mapping
        // to 300.
        EXPECT_EQ(NativeStyle(script->style).states[kGUIStateFocused].background.instanceID, storeBack ? 300 : 103);
        // One call for the single style and one for the array element. It is the same in both
        // passes, so it does not depend on store-back.
        EXPECT_EQ(GUIStyle::s_AfterDeserialize, 2);
        ASSERT_TRUE((*script->styles)[0]) << "a null element is left holding a default style";
        EXPECT_TRUE(NativeStyle((*script->styles)[0]) == ::GUIStyle());
    }
}
} // namespace ScriptFieldTest

namespace ScriptFieldTest
{
// A style inside a script object goes through the data builder's write and
// the persistent manager's read unchanged.
TEST_F(ScriptStreamFixture, GUIStyleInAScriptObjectRoundTripsThroughTheDataBuilder)
{
    TestDataFolder folder;
    ScriptAsset* script = CreateScriptAssetForClass(StyleScript::GetClass());
    ASSERT_NE(script, nullptr);
    auto* behaviour = static_cast<ScriptBehaviour*>(
        Object::Produce(ClassID::ScriptBehaviour, 0, kMemBaseObject, kRegisterNow));
    behaviour->ResetToDefaults();
    // The script is set before the instance is fetched, because it names the class the instance
    // must have for the cast below.
    behaviour->SetScript(PPtr<ScriptAsset>(script));
    Ref<StyleScript> instance(static_cast<StyleScript*>(behaviour->GetInstance()));
    ASSERT_TRUE(instance);
    // Passing 0 leaves the backgrounds null, so the style brings no further objects that would
    // have to be added to the file.
    const ::GUIStyle distinct = MakeDistinctStyle(0);
    instance->style = New<GUIStyle>();
    NativeStyle(instance->style) = distinct;
    instance->margins = New<RectOffset>();
    NativeOffset(instance->margins) = ::RectOffset{9, 8, 7, 6};

    DataBuilder builder;
    ASSERT_TRUE(builder.AddFile("sharedassets0.assets"));
    // The script gets ID 1 and the behaviour that refers to it ID 2, both in the same file, so
    // that reference can be resolved when the file is loaded.
    ASSERT_EQ(builder.AddObject("sharedassets0.assets", *script, 1), 1);
    ASSERT_EQ(builder.AddObject("sharedassets0.assets", *behaviour, 2), 2);
    ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
    // Destroying the behaviour first makes sure that the object checked below was built from the
    // file and is not the one that was written.
    DestroySingleObject(behaviour);

    auto* loaded = folder.Load<ScriptBehaviour>("sharedassets0.assets", 2);
    ASSERT_NE(loaded, nullptr);
    Ref<StyleScript> copy(static_cast<StyleScript*>(loaded->GetInstance()));
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->style);
    EXPECT_TRUE(NativeStyle(copy->style) == distinct);
    ASSERT_TRUE(copy->margins);
    EXPECT_EQ(NativeOffset(copy->margins), (::RectOffset{9, 8, 7, 6}));
    // The script asset outlives the load and is handed to the folder by ID for later destruction.
    folder.DestroyLater(script->GetInstanceID());
}
} // namespace ScriptFieldTest
