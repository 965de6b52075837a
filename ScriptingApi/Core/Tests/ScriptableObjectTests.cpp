// Scriptable objects as scripts make them (by type, by script name, with
// `new`) and as data holds them: a script object with a field of every kind
// written by the data builder, loaded through the persistent manager (its
// references to other script objects of the file resolved), and written
// again to the same bytes.
#include "ScriptingApi/Core/Tests/AssetApiTestClasses.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace AssetApiTest;
using KeltoEngine::ScriptableObject;

namespace
{
// Goes from the wrapper to its instance ID and from there to the live object, so a destroyed
// object gives null instead of a stale pointer. The class ID is checked before the cast; an object
// of another class gives null too.
ScriptBehaviour* NativeOf(System::Object* wrapper)
{
    Object* object = Object::FindByInstanceID(GetInstanceIDFromScriptingObject(wrapper));
    return object && object->GetClassID() == ClassID::ScriptBehaviour ? static_cast<ScriptBehaviour*>(object) : nullptr;
}

// Every float of a value struct made of floats, counting up from start.
template<class T>
void FillFloats(T& value, float start)
{
    // The struct is overwritten as a whole, so its size must be a multiple of a float's; anything
    // else stops the build.
    static_assert(sizeof(T) % sizeof(float) == 0);
    float cells[sizeof(T) / sizeof(float)];
    // Steps of 0.25 are exact in binary, so the values can be compared bit for bit later. Three
    // floats from 1.0 become 1, 1.25 and 1.5, all different, so swapped components would show.
    for (size_t i = 0; i < std::size(cells); ++i)
        cells[i] = start + 0.25f * static_cast<float>(i);
    std::memcpy(&value, cells, sizeof(T));
}

// Stricter than comparing floats: 0 and -0 differ here, and padding would count as well, so it
// suits structs without gaps.
template<class T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Remembers the objects a test makes and destroys them afterwards, as no game object owns a
// scriptable object and would take it along.
class ScriptableObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { MessageLog().clear(); }
    void TearDown() override
    {
        // Looked up by ID because a test may already have destroyed the object; an ID that finds
        // nothing is skipped.
        for (int32_t instanceID : m_Made)
            if (Object* object = Object::FindByInstanceID(instanceID))
                DestroySingleObject(object);
    }
    // The behaviour of a scriptable object goes with the test.
    template<class T>
    Ref<T> Keep(Ref<T> instance)
    {
        // A null instance is passed through unrecorded, so the caller can still assert on the
        // result.
        if (instance)
            m_Made.push_back(GetInstanceIDFromScriptingObject(instance.Get()));
        return instance;
    }

    // Instance IDs, not pointers, so that an entry may outlive its object.
    std::vector<int32_t> m_Made;
};
} // namespace

TEST_F(ScriptableObjectTest, MadeByTypeByScriptNameAndWithNew)
{
    // Opened before the first instance is made, so the check further down can show that no
    // CreateInstance call gave the warning meant for `new`.
    ConsoleCapture console;
    Ref<Inventory> byType = Keep(ScriptableObject::CreateInstance<Inventory>());
    ASSERT_TRUE(byType);
    ScriptBehaviour* native = NativeOf(byType.Get());
    ASSERT_NE(native, nullptr);
    // Negative IDs mark objects made at run time rather than loaded from a file.
    EXPECT_LT(native->GetInstanceID(), 0) << "a run-time object";
    EXPECT_EQ(native->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(native->GetInstance(), byType.Get());
    ASSERT_NE(native->GetScript().Dereference(), nullptr) << "the class's script is found";
    EXPECT_EQ(byType->gold, 10) << "the constructor ran";
    // The text after the space is the owner, still empty here. The loaded object in the round-trip
    // test logs "Awake Quartermaster" instead.
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"Awake ", "OnEnable "}));

    Ref<ScriptableObject> byName = Keep(ScriptableObject::CreateInstance("Inventory"_s));
    ASSERT_TRUE(Is<Inventory>(byName));
    EXPECT_EQ(NativeOf(byName.Get())->GetScript(), native->GetScript());
    // A class that no script names is made from the class itself.
    Ref<Unlisted> unlisted = Keep(ScriptableObject::CreateInstance<Unlisted>());
    ASSERT_TRUE(unlisted);
    // ID 0 is the null reference: the behaviour exists and is linked to its instance, but has no
    // script asset.
    EXPECT_EQ(NativeOf(unlisted.Get())->GetScript().GetInstanceID(), 0);
    // A null type gives null and does not raise.
    EXPECT_FALSE(ScriptableObject::CreateInstance(Ref<System::Type>()));
    EXPECT_EQ(console.Count("must be instantiated"), 0);

    // `new` works, with the warning; the constructor's object is the one linked.
    MessageLog().clear();
    // Made outside Keep so that the behaviour behind it is the constructor's doing; it is recorded
    // right after for the teardown.
    Ref<Inventory> made = New<Inventory>();
    Keep(made);
    EXPECT_EQ(console.Count("AssetTests.Inventory must be instantiated using the ScriptableObject.CreateInstance "
                            "method instead of new Inventory."),
              1);
    ScriptBehaviour* madeNative = NativeOf(made.Get());
    ASSERT_NE(madeNative, nullptr);
    // The behaviour must point back at this very object. Had a second instance been made along the
    // way, the pointers would differ and the log would hold more than one Awake.
    EXPECT_EQ(madeNative->GetInstance(), made.Get());
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"Awake ", "OnEnable "}));
}

TEST_F(ScriptableObjectTest, NamesThatGiveNoInstanceAreLogged)
{
    // A script whose class is gone.
    auto* ghost = static_cast<ScriptAsset*>(Object::Produce(ClassID::ScriptAsset, 0, kMemBaseObject, kRegisterNow));
    // Recorded by hand, as Keep takes wrappers and this is a native asset. Left alive, it would
    // still answer to the name "Ghost" in later tests.
    m_Made.push_back(ghost->GetInstanceID());
    ghost->Init("", "Ghost", "AssetTests", "Assembly-CSharp.dll", false);
    ghost->Rebuild();
    struct Case
    {
        const char* name;
        const char* error;
    };
    // Three stages of the look-up fail in turn: no script has the name, the script's class has the
    // wrong base, and the script is found but has no class behind it.
    const Case cases[] = {
        {"Nothing", "Instance of Nothing couldn't be created because there is no script with that name."},
        {"Mover", "Instance of Mover couldn't be created. The the script class needs to derive from ScriptableObject."},
        {"Ghost", "Instance of Ghost couldn't be created. All script needs to successfully compile first!"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so a message from the case before cannot make up the
        // expected count of 1.
        ConsoleCapture console;
        EXPECT_FALSE(ScriptableObject::CreateInstance(System::String::New(c.name))) << c.name;
        EXPECT_EQ(console.Count(c.error), 1) << c.name;
    }
    // By type, a script behaviour class is refused the same way (it would be
    // a behaviour without a game object).
    {
        ConsoleCapture console;
        EXPECT_FALSE(ScriptableObject::CreateInstance<Mover>());
        // Borrows the Mover text by position, so Mover has to stay the second entry of the table.
        EXPECT_EQ(console.Count(cases[1].error), 1);
    }
    // A refused instance must not have been awoken on the way.
    EXPECT_TRUE(MessageLog().empty());
}

// Asymmetric values in every field; references to a second object of the
// file, to the object itself and null.
TEST_F(ScriptableObjectTest, RichScriptObjectRoundTripsThroughTheDataBuilderAndThePersistentManager)
{
    Ref<Inventory> rich = Keep(ScriptableObject::CreateInstance<Inventory>());
    Ref<Inventory> spare = Keep(ScriptableObject::CreateInstance<Inventory>());
    ASSERT_TRUE(rich && spare);
    rich->locked = true;
    // 200 lies above 127, so reading it back as a signed byte would turn it negative.
    rich->tier = 200;
    rich->gold = 123456;
    rich->weight = 2.5f;
    // One third has no exact binary form, so a detour through float would change the value and
    // fail the exact comparison below.
    rich->precise = -1.0 / 3.0;
    rich->owner = "Quartermaster"_s;
    rich->rarity = Rarity::Epic;
    FillFloats(rich->anchor, 1.0f);
    FillFloats(rich->spawn, 2.0f);
    FillFloats(rich->plane, 3.0f);
    FillFloats(rich->facing, 4.0f);
    FillFloats(rich->area, 5.0f);
    FillFloats(rich->box, 6.0f);
    FillFloats(rich->tint, 7.0f);
    rich->badge.r = 1;
    rich->badge.g = 2;
    rich->badge.b = 3;
    rich->badge.a = 250;
    // Bits 0, 8 and 30: a loss in the low byte, the second byte or the high byte each shows.
    rich->mask.set_value(0x40000101);
    FillFloats(rich->pose, -8.0f);
    // Element 1 is left at its default between two set ones, so a shift by one position would be
    // noticed.
    rich->counts = Array<int32_t>::New(3);
    (*rich->counts)[0] = -1;
    (*rich->counts)[2] = 7;
    // Element 1 stays null on purpose; the data has no null string, so it comes back empty.
    rich->tags = Array<Ref<String>>::New(2);
    (*rich->tags)[0] = "sword"_s;
    rich->slots = New<List<Slot>>();
    Slot slot;
    slot.count = 4;
    slot.weight = 0.5f;
    rich->slots->Add(slot);
    rich->perks = New<List<Ref<Perk>>>();
    Ref<Perk> perk = New<Perk>();
    perk->name = "haste"_s;
    perk->level = 3;
    rich->perks->Add(perk);
    rich->path = Array<KeltoEngine::Vector3>::New(2);
    FillFloats((*rich->path)[1], 9.0f);
    rich->next = spare;
    // One shared reference, one null and one to the object itself. Slot 0 and `next` name the same
    // object, which lets the load be checked for making it just once.
    rich->shelves = Array<Ref<Inventory>>::New(3);
    (*rich->shelves)[0] = spare;
    (*rich->shelves)[2] = rich;
    spare->owner = "Spare"_s;

    ScriptBehaviour* richNative = NativeOf(rich.Get());
    ScriptBehaviour* spareNative = NativeOf(spare.Get());
    ScriptAsset* script = richNative->GetScript().Dereference();
    ASSERT_NE(script, nullptr);
    const char* const kFile = "inventory.assets";
    std::optional<TestDataFolder> data;
    data.emplace();
    std::vector<uint8_t> written;
    {
        DataBuilder builder;
        ASSERT_TRUE(builder.AddFile(kFile));
        // The script asset goes into the file too, because both inventories refer to it. The
        // identifiers 1, 2 and 3 are fixed, since the references are stored through them and the
        // second build must use the same ones to give the same bytes.
        ASSERT_EQ(builder.AddObject(kFile, *script, 1), 1);
        ASSERT_EQ(builder.AddObject(kFile, *richNative, 2), 2);
        ASSERT_EQ(builder.AddObject(kFile, *spareNative, 3), 3);
        // The bytes are kept in memory for the final comparison, while WriteFiles puts the file on
        // disk for the load.
        ASSERT_TRUE(builder.BuildFile(kFile, written)) << builder.GetError();
        ASSERT_TRUE(builder.WriteFiles(data->Path())) << builder.GetError();
    }

    // Emptied so that the messages found below come from loading and not from the two instances
    // made above.
    MessageLog().clear();
    ScriptBehaviour* loaded = data->Load<ScriptBehaviour>(kFile, 2);
    ASSERT_NE(loaded, nullptr);
    // The test asks for object 2 alone; the script and the second inventory come in through its
    // references, so they are handed over for destruction by ID.
    data->DestroyLater(data->InstanceIDOf(kFile, 1));
    data->DestroyLater(data->InstanceIDOf(kFile, 3));
    // The originals are still alive, so the loaded object has to be a different one for the
    // comparisons to mean anything.
    EXPECT_NE(loaded, richNative);
    Ref<Inventory> copy = As<Inventory>(loaded->GetInstance());
    ASSERT_TRUE(copy) << "the loaded object's script makes its instance";
    // Made from data: awoken and enabled like a scriptable object made by a script.
    EXPECT_NE(std::find(MessageLog().begin(), MessageLog().end(), "Awake Quartermaster"), MessageLog().end());
    // Searched for instead of comparing the whole log, because the second inventory is loaded as
    // well and may add lines of its own. The owner's name in the text shows that the fields were
    // filled before the callbacks ran.
    EXPECT_NE(std::find(MessageLog().begin(), MessageLog().end(), "OnEnable Quartermaster"), MessageLog().end());

    EXPECT_TRUE(copy->locked);
    EXPECT_EQ(copy->tier, 200);
    EXPECT_EQ(copy->gold, 123456);
    EXPECT_EQ(copy->weight, 2.5f);
    EXPECT_EQ(copy->precise, rich->precise);
    EXPECT_EQ(copy->owner->ToUtf8(), "Quartermaster");
    EXPECT_EQ(copy->rarity, Rarity::Epic);
    EXPECT_TRUE(SameBytes(copy->anchor, rich->anchor));
    EXPECT_TRUE(SameBytes(copy->spawn, rich->spawn));
    EXPECT_TRUE(SameBytes(copy->plane, rich->plane));
    EXPECT_TRUE(SameBytes(copy->facing, rich->facing));
    EXPECT_TRUE(SameBytes(copy->area, rich->area));
    EXPECT_TRUE(SameBytes(copy->box, rich->box));
    EXPECT_TRUE(SameBytes(copy->tint, rich->tint));
    EXPECT_TRUE(SameBytes(copy->badge, rich->badge));
    EXPECT_EQ(copy->mask.get_value(), 0x40000101);
    EXPECT_TRUE(SameBytes(copy->pose, rich->pose));
    ASSERT_TRUE(copy->counts && copy->counts->get_Length() == 3);
    EXPECT_EQ((*copy->counts)[0], -1);
    EXPECT_EQ((*copy->counts)[2], 7);
    ASSERT_TRUE(copy->tags && copy->tags->get_Length() == 2);
    EXPECT_EQ((*copy->tags)[0]->ToUtf8(), "sword");
    EXPECT_EQ((*copy->tags)[1]->ToUtf8(), "") << "a null string is stored as empty";
    ASSERT_TRUE(copy->slots && copy->slots->get_Count() == 1);
    EXPECT_EQ(copy->slots->get_Item(0).count, 4);
    EXPECT_EQ(copy->slots->get_Item(0).weight, 0.5f);
    ASSERT_TRUE(copy->perks && copy->perks->get_Count() == 1);
    EXPECT_EQ(copy->perks->get_Item(0)->name->ToUtf8(), "haste");
    EXPECT_EQ(copy->perks->get_Item(0)->level, 3);
    ASSERT_TRUE(copy->path && copy->path->get_Length() == 2);
    EXPECT_TRUE(SameBytes((*copy->path)[1], (*rich->path)[1]));
    // References inside the file point at the loaded objects.
    ASSERT_TRUE(copy->next);
    // The original spare still exists, so a reference resolved to it instead of to the loaded
    // object would go unnoticed by the name alone.
    EXPECT_NE(copy->next.Get(), spare.Get());
    EXPECT_EQ(copy->next->owner->ToUtf8(), "Spare");
    ASSERT_TRUE(copy->shelves && copy->shelves->get_Length() == 3);
    // Pointer equality, not equal contents: two references to one object in the file must lead to
    // a single loaded instance. The same holds for the reference to itself in slot 2.
    EXPECT_EQ((*copy->shelves)[0].Get(), copy->next.Get());
    EXPECT_FALSE((*copy->shelves)[1]);
    EXPECT_EQ((*copy->shelves)[2].Get(), copy.Get());

    // Written again from what was loaded: the same bytes.
    std::vector<uint8_t> rewritten;
    {
        DataBuilder builder;
        ASSERT_TRUE(builder.AddFile(kFile));
        // The loaded script, not the original one, so that the references written now come from
        // loaded objects throughout.
        ASSERT_EQ(builder.AddObject(kFile, *data->Load<ScriptAsset>(kFile, 1), 1), 1);
        ASSERT_EQ(builder.AddObject(kFile, *loaded, 2), 2);
        ASSERT_EQ(builder.AddObject(kFile, *NativeOf(copy->next.Get()), 3), 3);
        ASSERT_TRUE(builder.BuildFile(kFile, rewritten)) << builder.GetError();
    }
    // Covers what the field checks leave out as well, such as the untouched elements counts[1] and
    // path[0].
    EXPECT_EQ(rewritten, written);
    data.reset();
}
