// The engine's functions over the runtime: strings, arrays, lists, wrappers.
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PersistentObjectLoader.h"

#include <gtest/gtest.h>

using namespace ScriptingTest;

TEST(ScriptingStrings, ConvertLenientlyAndNullIsEmpty)
{
    EXPECT_EQ(ScriptingStringToCppString(nullptr), "");
    // Null and empty convert to the same text, so IsNull is the way to tell them apart.
    EXPECT_TRUE(ICallStringArg(nullptr).IsNull());
    EXPECT_EQ(ICallStringArg(nullptr).ToUTF8(), "");

    // A lone high surrogate between two letters, followed by a valid surrogate pair.
    const char16_t units[] = {u'a', 0xD800, u'b', 0xD83D, 0xDE00};
    ScriptingStringPtr text = aotrun_string_new_utf16(units, 5);
    // The lone 0xD800 is kept as the three bytes ED A0 80 instead of being dropped or replaced,
    // and the pair D83D DE00 joins into U+1F600, four bytes. The literal is split before the b
    // because a hex escape would otherwise swallow it as another digit.
    EXPECT_EQ(ScriptingStringToCppString(text), "a\xED\xA0\x80" "b\xF0\x9F\x98\x80");
    ICallStringArg argument(text);
    EXPECT_FALSE(argument.IsNull());
    EXPECT_EQ(argument.ToStdString(), argument.ToUTF8());

    // The length decides, not the terminator: 3 of the 6 characters are taken.
    EXPECT_EQ(ScriptingStringToCppString(CreateScriptingStringFromBuffer("abcdef", 3)), "abc");
    // The zero character inside the text must survive both conversions. The explicit length 3 is
    // needed because the plain std::string constructor would stop at the zero.
    EXPECT_EQ(ScriptingStringToCppString(CreateScriptingString(std::string("x\0y", 3))), std::string("x\0y", 3));
}

TEST(ScriptingArrays, NullIsEmptyAndElementsAreAddressed)
{
    EXPECT_EQ(GetScriptingArrayLength(nullptr), 0);
    EXPECT_EQ(GetInstanceIDFromScriptingObject(nullptr), 0);
    EXPECT_EQ(GetCachedPtrFromScriptingObject(nullptr), nullptr);

    // Element size first, then length: three elements of 4 bytes. The array of references below
    // uses 8, the size of a pointer in a 64-bit process.
    ScriptingArrayPtr numbers = CreateScriptingArray(Aotrun::ClassOfValue<int32_t>(), 4, 3);
    ASSERT_EQ(GetScriptingArrayLength(numbers), 3);
    *GetScriptingArrayElementPtr<int32_t>(numbers, 2) = 77;
    // Written through the engine function and read through the typed array, so both must agree on
    // where element 2 starts.
    EXPECT_EQ(static_cast<Aotrun::ArrayOf<int32_t>*>(numbers)->At(2), 77);

    ScriptingArrayPtr objects = CreateScriptingArray(Helper::GetClass(), 8, 2);
    System::Object* helper = Aotrun::New<Helper>();
    SetScriptingArrayElement(objects, 1, helper);
    EXPECT_EQ(*GetScriptingArrayElementPtr<ScriptingObjectPtr>(objects, 1), helper);
    // The element that was not set is still null.
    EXPECT_EQ(*GetScriptingArrayElementPtr<ScriptingObjectPtr>(objects, 0), nullptr);
}

TEST(ScriptingClasses, ListsAreRecognisedOnlyInTheCoreLibrary)
{
    ScriptingClass* list = System::Collections::Generic::List<int32_t>::GetClass();
    EXPECT_TRUE(IsScriptingGenericList(list));
    ScriptingField* items = GetScriptingListItemsField(list);
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(GetScriptingFieldName(items), "_items");
    // FakeList is registered as List`1 too, but in the script assembly, so a matching name is not
    // enough.
    EXPECT_FALSE(IsScriptingGenericList(FakeList::GetClass()));
    EXPECT_EQ(GetScriptingListItemsField(FakeList::GetClass()), nullptr);
    EXPECT_EQ(GetScriptingListItemsField(Helper::GetClass()), nullptr);

    // Method search through the engine functions: bases unless flag 8.
    EXPECT_FALSE(FindScriptingMethod(Player::GetClass(), "ToString", -1).IsNull());
    // Player does not declare ToString itself; it is found above in a base class and is out of
    // reach once the search stays in this class.
    EXPECT_TRUE(FindScriptingMethodWithFlags(Player::GetClass(), "ToString", -1, kScriptingSearchThisClassOnly).IsNull());
    ScriptingMethod add = FindScriptingMethod(Player::GetClass(), "Add", 2);
    EXPECT_EQ(GetScriptingTypeKind(GetScriptingMethodParamType(add, 1)), 8);
    // Parameters are counted from 0, so index 1 is the last one of Add and index 2 gives null.
    EXPECT_EQ(GetScriptingMethodParamType(add, 2), nullptr);
    EXPECT_TRUE(ScriptingMethodIsInstance(add));
}

// The field is a plain int: the function only builds the text from the field it is given and does
// not check that the type is an enum.
TEST(ScriptingClasses, UnsupportedEnumMessageNamesTypeFieldAndClass)
{
    ScriptingField* jumps = GetScriptingClassFieldByName(Player::GetClass(), "jumps");
    ASSERT_NE(jumps, nullptr);
    EXPECT_EQ(FormatUnsupportedEnumTypeMessage(jumps),
              "Unsupported enum type 'System.Int32' used for field 'jumps' in class 'Player'");
}

namespace
{
// Wrappers of engine objects; each test makes its own objects.
class ScriptingWrapperTest : public ::testing::Test
{
protected:
    // Creates a native object that a wrapper can refer to. The test ends its life itself with
    // DestroySingleObject.
    template<class T>
    T* Create()
    {
        T* object = KELTO_NEW(T, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        // Without an instance ID of its own, the object could not be found from the number stored
        // in a wrapper.
        Object::AssignRuntimeInstanceID(object);
        return object;
    }
};
} // namespace

// Takes one wrapper through its states in order: no ID, ID only, linked by pointer, and destroyed.
// Each step builds on the one before.
TEST_F(ScriptingWrapperTest, UnwrapsByPointerThenByInstanceIDAndChecksTheClass)
{
    TestScriptedAsset* asset = Create<TestScriptedAsset>();
    ScriptingObjectPtr wrapper = CreateScriptingObject(EngineObject::GetClass());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(ScriptingWrapperToObject(wrapper, ClassID::Object), nullptr); // instance ID 0

    SetInstanceIDOfScriptingObject(wrapper, asset->GetInstanceID());
    EXPECT_EQ(ScriptingWrapperToObject(wrapper, ClassID::Object), asset); // by instance ID
    EXPECT_EQ(ScriptingWrapperTo<TestScriptedAsset>(wrapper), asset);
    EXPECT_EQ(ScriptingWrapperTo<TestOtherAsset>(wrapper), nullptr); // another class: null

    // Linked: the cached pointer is the answer; unlinking makes it read the ID again.
    asset->SetCachedScriptingObject(wrapper);
    SetCachedPtrOfScriptingObject(wrapper, asset);
    EXPECT_EQ(GetCachedPtrFromScriptingObject(wrapper), asset);
    EXPECT_EQ(ScriptingWrapperToObject(wrapper, TestScriptedAsset::kClassID), asset);

    // Destroyed: null, and the strict form raises NullReferenceException
    // naming the class (a wrapper never linked keeps the empty message).
    DestroySingleObject(asset);
    EXPECT_EQ(GetCachedPtrFromScriptingObject(wrapper), nullptr);
    EXPECT_EQ(ScriptingWrapperToObject(wrapper, ClassID::Object), nullptr);
    try
    {
        ScriptingWrapperToStrict<TestScriptedAsset>(wrapper);
        // Reached only if the strict form returned instead of raising.
        ADD_FAILURE() << "no exception";
    }
    catch (const Aotrun::ManagedException& raised)
    {
        EXPECT_EQ(raised.Get()->GetRtClass(), System::NullReferenceException::GetClass());
        // The type name in the message is that of the wrapper's own managed class, not the native
        // class that was asked for.
        EXPECT_EQ(ScriptingStringToCppString(raised.Get()->get_Message()),
                  "The object of type '" + std::string(wrapper->GetRtClass()->name) + "' has been destroyed, but a script still uses it: test the reference "
                                  "(if (target)) before using it, or keep the object alive.");
    }
    EXPECT_EQ(ScriptingWrapperToObject(nullptr, ClassID::Object), nullptr);
}

TEST_F(ScriptingWrapperTest, DestroyedEngineObjectsEqualNullInScripts)
{
    TestScriptedAsset* asset = Create<TestScriptedAsset>();
    auto wrapper = static_cast<EngineObject*>(CreateScriptingObject(EngineObject::GetClass()));
    SetInstanceIDOfScriptingObject(wrapper, asset->GetInstanceID());
    SetCachedPtrOfScriptingObject(wrapper, asset);
    asset->SetCachedScriptingObject(wrapper);
    EXPECT_NE(asset->GetScriptingGCHandle(), 0u); // the object model keeps its wrapper
    EXPECT_EQ(ScriptingGCHandleGetTarget(asset->GetScriptingGCHandle()), wrapper);

    // The reference itself never becomes null in this test. Its conversion to bool turns false
    // once the native object is destroyed, although the wrapper is still there.
    Aotrun::Ref<EngineObject> reference(wrapper);
    EXPECT_TRUE(static_cast<bool>(reference));
    DestroySingleObject(asset);
    EXPECT_FALSE(static_cast<bool>(reference));
}
