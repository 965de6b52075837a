// Object header and the three managed layouts, strings, arrays, boxing,
// references and types.
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace AotTest;

// Pins the byte offsets that native code may rely on when it reads managed objects directly. The
// header takes 16 bytes; a string then has its length at 16 and its characters at 20, and an array
// has its bounds at 16, its count at 24 and its elements at 32. The numbers assume eight-byte
// pointers.
TEST(AotrunLayout, WrapperStringAndArrayOffsets)
{
    EngineThing* thing = New<EngineThing>();
    aotrun_object_set_instance_id(thing, -77);
    // The address of the local variable serves as a distinct non-null pointer; nothing reads
    // through it. The C functions write and the C++ members read back, which shows that both use
    // the same storage.
    aotrun_object_set_cached_ptr(thing, &thing);
    EXPECT_EQ(thing->m_InstanceID, -77);
    EXPECT_EQ(thing->m_CachedPtr, static_cast<void*>(&thing));
    EXPECT_EQ(reinterpret_cast<char*>(&thing->m_InstanceID) - reinterpret_cast<char*>(thing), 16);
    // The pointer starts at 24 and not at 20 because it needs eight-byte alignment after the
    // four-byte instance ID.
    EXPECT_EQ(reinterpret_cast<char*>(&thing->m_CachedPtr) - reinterpret_cast<char*>(thing), 24);
    EXPECT_EQ(aotrun_object_get_class(thing), EngineThing::GetClass());

    System::String* text = System::String::New("abc");
    int32_t length;
    // The length is copied from its raw offset instead of asking Length(), so a moved field cannot
    // go unnoticed behind an accessor.
    std::memcpy(&length, reinterpret_cast<char*>(text) + 16, 4);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(reinterpret_cast<const char*>(text->Chars()) - reinterpret_cast<char*>(text), 20);
    EXPECT_EQ(text->Chars()[3], 0); // terminated

    auto numbers = Array<int32_t>::New(5);
    numbers->At(4) = 9;
    void* bounds;
    uintptr_t count;
    std::memcpy(&bounds, reinterpret_cast<char*>(numbers.Get()) + 16, 8);
    std::memcpy(&count, reinterpret_cast<char*>(numbers.Get()) + 24, 8);
    // Null bounds mark a plain one-dimensional array that starts at index zero.
    EXPECT_EQ(bounds, nullptr);
    EXPECT_EQ(count, 5u);
    // The arguments are the array, the element size and the index. Both numbers are 4 here, so the
    // address is 32 + 4 * 4 = 48 bytes from the start of the object.
    EXPECT_EQ(aotrun_array_addr(numbers, 4, 4), &numbers->At(4));
    EXPECT_EQ(reinterpret_cast<char*>(numbers->Data()) - reinterpret_cast<char*>(numbers.Get()), 32);
}

// Conversion neither raises nor substitutes a character for unpaired surrogates: each one is
// encoded as its own three-byte sequence, for example 0xD83D as ED A0 BD. A null string gives
// empty text.
TEST(AotrunString, ConvertsToUtf8Leniently)
{
    EXPECT_EQ(aotrun_string_to_utf8(nullptr), "");
    struct Case
    {
        std::u16string units;
        std::string utf8;
    };
    // The literal before "bc" is split because b and c are hex digits and would be read as part of
    // the escape.
    const Case cases[] = {
        {u"", ""},
        {u"plain", "plain"},
        {u"\u00e9\u4e2d", "\xc3\xa9\xe4\xb8\xad"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},                 // a pair becomes one four-byte sequence
        {std::u16string(u"a") + char16_t(0xD83D) + u"bc", "a\xed\xa0\xbd" "bc"}, // lone high surrogate
        {std::u16string(1, char16_t(0xDC00)) + u"z", "\xed\xb0\x80z"},           // lone low surrogate
    };
    for (const Case& test : cases)
    {
        System::String* text = aotrun_string_new_utf16(test.units.data(), static_cast<int32_t>(test.units.size()));
        EXPECT_EQ(aotrun_string_to_utf8(text), test.utf8);
        // Length counts UTF-16 units, not characters or bytes: U+1F600 has length 2 although it is
        // one character and four bytes in UTF-8.
        EXPECT_EQ(aotrun_string_length(text), static_cast<int32_t>(test.units.size()));
    }
}

// Covers the creation functions and then the basic string operations. A null pointer gives a null
// string, and the variant with a length takes exactly that many bytes, so it can stop early or
// carry a NUL inside the text.
TEST(AotrunString, MakesStringsFromUtf8)
{
    EXPECT_EQ(aotrun_string_new(nullptr), nullptr);
    System::String* empty = aotrun_string_new("");
    ASSERT_NE(empty, nullptr); // empty is distinct from null
    EXPECT_EQ(empty->Length(), 0);

    System::String* exact = aotrun_string_new_len("abcdef", 3);
    EXPECT_EQ(exact->ToUtf8(), "abc");
    System::String* withNul = aotrun_string_new_len("a\0b", 3);
    EXPECT_EQ(withNul->Length(), 3);

    // Malformed input: a stray continuation byte, a truncated sequence and an
    // overlong encoding each become U+FFFD; valid text around them survives.
    System::String* bad = aotrun_string_new("x\x80y\xe4\xb8" "z\xc0\xaf!");
    // The bytes E4 B8 lack their third byte and give one replacement character together, as does
    // the overlong pair C0 AF. Decoding resumes at the next valid character, so y, z and the final
    // "!" survive.
    EXPECT_EQ(bad->View(), u"x\uFFFDy\uFFFDz\uFFFD!");

    System::String* a = System::String::New("same");
    System::String* b = System::String::New("same");
    // Equal texts made separately are separate objects, and comparing the pointers tests identity.
    // Equals compares the contents, and equal strings must also share a hash code to work as keys.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->Equals(b));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    // Concat treats a null part as empty text.
    EXPECT_EQ(System::String::Concat(a, nullptr, b)->ToUtf8(), "samesame");
    // The second argument is a length and not an end index: two characters from index 1 of "same"
    // are "am".
    EXPECT_EQ(a->Substring(1, 2)->ToUtf8(), "am");
    EXPECT_EQ(System::String::New("  t x \n")->Trim()->ToUtf8(), "t x");
    EXPECT_EQ(System::String::New("a.b.c")->Replace(System::String::New("."), System::String::New("::"))->ToUtf8(),
              "a::b::c");
}

// Covers the length by three routes, the index check and the element layout. Element size comes
// from the class record of the array, which native code can query without knowing the C++ type.
TEST(AotrunArray, ChecksIndicesAndKeepsElementSizes)
{
    auto numbers = Array<int32_t>::New({1, 2, 3});
    EXPECT_EQ(numbers->Length(), 3);
    EXPECT_EQ(aotrun_array_length(numbers), 3u);
    // The C function answers 0 for a null array, so a caller need not test for null first.
    EXPECT_EQ(aotrun_array_length(nullptr), 0u);

    AotrunObject* exception = nullptr;
    // A property getter is an ordinary method whose name starts with "get_". Invoking it through
    // the runtime returns the int32_t boxed, hence the Unbox that follows.
    const RtMethod* length = aotrun_class_find_method(System::Array::GetClass(), "get_Length", 0, 0);
    ASSERT_NE(length, nullptr);
    AotrunObject* boxed = aotrun_runtime_invoke(length, numbers, nullptr, &exception);
    EXPECT_EQ(Unbox<int32_t>(boxed), 3);

    // The indices are one below the range, the first one past the end of three elements, and one
    // far outside.
    for (int32_t index : {-1, 3, 1000})
    {
        try
        {
            numbers->At(index) = 0;
            ADD_FAILURE() << "index " << index << " accepted";
        }
        catch (const ManagedException& raised)
        {
            EXPECT_EQ(raised.Get()->GetRtClass(), System::IndexOutOfRangeException::GetClass());
        }
    }

    struct SizeCase
    {
        RtClass* element;
        int32_t size;
    };
    // Value types are stored inline at their own size, so a Point takes 12 bytes and an
    // enumeration takes the size of its underlying integer. Strings and other classes take 8 bytes
    // because the array holds references.
    const SizeCase sizes[] = {
        {ClassOf<bool>(), 1},   {ClassOf<char16_t>(), 2},     {ClassOf<int16_t>(), 2},
        {ClassOf<float>(), 4},  {ClassOf<double>(), 8},       {ClassOf<Point>(), 12},
        {ClassOf<Mood>(), 4},   {System::String::GetClass(), 8}, {Target::GetClass(), 8},
    };
    for (const SizeCase& test : sizes)
    {
        System::Array* array = aotrun_array_new(test.element, 3);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(aotrun_array_element_size(aotrun_object_get_class(array)), test.size) << test.element->fullName;
        EXPECT_EQ(aotrun_class_get_element_class(aotrun_object_get_class(array)), test.element);
        // New storage is zeroed over its full length, here 3 * size bytes, so references start as
        // null and numbers as 0.
        for (int i = 0; i < 3 * test.size; ++i)
            EXPECT_EQ(static_cast<char*>(array->ElementData())[i], 0);
    }

    // An engine-made array of a class is the C++ array type of that class.
    System::Array* targets = aotrun_array_new(Target::GetClass(), 2);
    // The cast succeeds only if the array made at run time has the same class record that
    // Array<Target> uses; a second record for Target[] would make it raise.
    auto typed = Cast<Array<Target>>(targets);
    typed->At(1) = New<Target>();
    EXPECT_TRUE(typed->At(1));
    EXPECT_FALSE(typed->At(0));
}

// A box is an object header followed by a copy of the value, so a boxed Point takes 16 + 12 = 28
// bytes and aotrun_object_unbox points at the copy behind the header.
TEST(AotrunBoxing, BoxesValuesAndChecksUnboxing)
{
    const Point point{1.5f, -2.0f, 7};
    System::Object* box = BoxValue(point);
    EXPECT_EQ(box->GetRtClass(), ClassOf<Point>());
    EXPECT_EQ(aotrun_class_instance_size(ClassOf<Point>()), 16 + 12);
    const Point back = Unbox<Point>(box);
    EXPECT_EQ(back.x, 1.5f);
    EXPECT_EQ(back.weight, 7);
    EXPECT_EQ(std::memcmp(aotrun_object_unbox(box), &point, sizeof(point)), 0);

    // An enumeration unboxes as its underlying type and back.
    System::Object* mood = BoxValue(Mood::Angry);
    EXPECT_EQ(Unbox<int32_t>(mood), 7);
    EXPECT_EQ(Unbox<Mood>(BoxValue<int32_t>(7)), Mood::Angry);

    // A float is as large as the stored int32_t, yet unboxing checks the type and not just the
    // size. Null has no value to return and raises too.
    EXPECT_THROW(Unbox<float>(mood), ManagedException);
    EXPECT_THROW(Unbox<int32_t>(nullptr), ManagedException);
}

// A Ref to an engine object tests more than its pointer: while m_CachedPtr is null the object
// counts as destroyed and equals null. Get() skips that test and still returns the address.
TEST(AotrunRef, DestroyedEngineObjectEqualsNull)
{
    EngineThing* thing = New<EngineThing>();
    int native = 0;
    // Any non-null pointer makes the object count as alive, so a local int can stand for the
    // native object.
    thing->m_CachedPtr = &native;
    Ref<EngineThing> ref = thing;
    Ref<EngineThing> none;
    EXPECT_TRUE(ref);
    EXPECT_TRUE(ref != nullptr);
    EXPECT_FALSE(none);
    EXPECT_TRUE(none == nullptr);

    thing->m_CachedPtr = nullptr; // the engine unlinked its object
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_TRUE(ref == none); // destroyed equals null
    EXPECT_EQ(ref.Get(), thing);
    EXPECT_EQ(ref->m_InstanceID, 0); // the managed object itself is still there

    // Ordinary objects are alive whenever they are not null.
    Ref<Target> target = New<Target>();
    EXPECT_TRUE(target);
    try
    {
        // Access through a null Ref raises a managed NullReferenceException, which can be caught,
        // instead of reading through a null address.
        Ref<Target> empty;
        empty->tag = 1;
        ADD_FAILURE() << "no exception";
    }
    catch (const ManagedException& raised)
    {
        EXPECT_EQ(raised.Get()->GetRtClass(), System::NullReferenceException::GetClass());
    }

    // The engine may install its own test.
    SetEngineObjectAliveTest([](const System::Object*) { return true; });
    // The installed test replaces the look at m_CachedPtr, so the reference counts as alive again
    // although that pointer is still null.
    EXPECT_TRUE(ref);
    // Null brings the default test back. The setting is global, so leaving the lambda installed
    // would affect later tests in the same process.
    SetEngineObjectAliveTest(nullptr);
    EXPECT_FALSE(ref);
}

// Walks the metadata from domain to assembly, image and class. Lookups return the same record as
// the C++ GetClass(), so records can be compared by address, and a name that is not found gives
// null instead of an exception.
TEST(AotrunClasses, AnswerMetadataQueries)
{
    RtImage* corlib = aotrun_get_corlib();
    ASSERT_NE(corlib, nullptr);
    EXPECT_STREQ(aotrun_image_get_name(corlib), "mscorlib");
    EXPECT_STREQ(aotrun_image_get_filename(corlib), "mscorlib.dll");
    EXPECT_EQ(aotrun_class_from_name(corlib, "System", "String"), System::String::GetClass());
    EXPECT_EQ(aotrun_class_from_name(corlib, "System", "Missing"), nullptr);

    RtAssembly* assembly = aotrun_domain_assembly_open(aotrun_domain_get(), "AotrunTests.dll");
    ASSERT_NE(assembly, nullptr);
    RtImage* tests = aotrun_assembly_get_image(assembly);
    EXPECT_EQ(aotrun_domain_assembly_open(aotrun_domain_get(), "NoSuchAssembly.dll"), nullptr);
    RtClass* derived = aotrun_class_from_name(tests, "AotTest", "Derived");
    ASSERT_EQ(derived, Derived::GetClass());
    EXPECT_STREQ(aotrun_class_get_name(derived), "Derived");
    EXPECT_STREQ(aotrun_class_get_namespace(derived), "AotTest");
    EXPECT_EQ(aotrun_class_get_parent(derived), Base::GetClass());
    EXPECT_EQ(aotrun_class_get_parent(System::Object::GetClass()), nullptr);
    // The recorded size equals the C++ sizeof, header included; an object allocated from the
    // record would otherwise not fit the C++ class laid over it.
    EXPECT_EQ(aotrun_class_instance_size(derived), static_cast<int32_t>(sizeof(Derived)));

    struct ValueSizeCase
    {
        RtClass* klass;
        int32_t size;
        int kind;
    };
    // Value size is what a variable of the type occupies: 12 for a Point, 8 for any reference, 0
    // for void. The kind follows the form of the type, so an enumeration is a value type and
    // List<int32_t> is a generic instance, not a plain class.
    const ValueSizeCase values[] = {
        {ClassOf<void>(), 0, kRtTypeVoid},         {ClassOf<bool>(), 1, kRtTypeBoolean},
        {ClassOf<uint8_t>(), 1, kRtTypeU1},         {ClassOf<char16_t>(), 2, kRtTypeChar},
        {ClassOf<int32_t>(), 4, kRtTypeI4},         {ClassOf<float>(), 4, kRtTypeR4},
        {ClassOf<int64_t>(), 8, kRtTypeI8},         {ClassOf<double>(), 8, kRtTypeR8},
        {ClassOf<void*>(), 8, kRtTypeI},            {ClassOf<Point>(), 12, kRtTypeValueType},
        {ClassOf<Mood>(), 4, kRtTypeValueType},     {System::String::GetClass(), 8, kRtTypeString},
        {System::Object::GetClass(), 8, kRtTypeObject}, {Derived::GetClass(), 8, kRtTypeClass},
        {Array<int32_t>::GetClass(), 8, kRtTypeSzArray},
        {System::Collections::Generic::List<int32_t>::GetClass(), 8, kRtTypeGenericInst},
    };
    for (const ValueSizeCase& test : values)
    {
        EXPECT_EQ(aotrun_class_value_size(test.klass), test.size) << test.klass->fullName;
        EXPECT_EQ(aotrun_type_get_kind(aotrun_class_get_type(test.klass)), test.kind) << test.klass->fullName;
    }

    EXPECT_TRUE(aotrun_class_is_enum(ClassOf<Mood>()));
    EXPECT_TRUE(aotrun_class_is_valuetype(ClassOf<Mood>()));
    // For an enumeration the element type is its underlying integer; an ordinary class has none
    // and gives null.
    EXPECT_EQ(aotrun_class_from_type(aotrun_class_get_element_type(ClassOf<Mood>())), ClassOf<int32_t>());
    EXPECT_EQ(aotrun_class_get_element_type(Derived::GetClass()), nullptr);
    EXPECT_TRUE(aotrun_class_get_flags(ClassOf<Point>()) & kRtTypeAttrSerializable);
    EXPECT_TRUE(aotrun_class_is_interface(IGreeter::GetClass()));
    EXPECT_TRUE(aotrun_class_get_flags(System::ValueType::GetClass()) & kRtTypeAttrAbstract);

    char* name = aotrun_type_get_name(aotrun_class_get_type(System::Collections::Generic::List<Point>::GetClass()));
    EXPECT_STREQ(name, "System.Collections.Generic.List`1<AotTest.Point>");
    // The name is allocated for the caller, who must release it with aotrun_free. The same
    // variable is reused below, so this has to happen before the next assignment.
    aotrun_free(name);
    name = aotrun_type_get_name(aotrun_class_get_type(Array<System::String>::GetClass()));
    EXPECT_STREQ(name, "System.String[]");
    aotrun_free(name);
}

// The last argument says whether interfaces count: LoudGreeter passes for IGreeter with true and
// fails with false. A class counts as a subclass of itself.
TEST(AotrunClasses, SubclassTestsConsiderInterfaces)
{
    EXPECT_TRUE(aotrun_class_is_subclass_of(Derived::GetClass(), Derived::GetClass(), true));
    EXPECT_TRUE(aotrun_class_is_subclass_of(Derived::GetClass(), System::Object::GetClass(), true));
    EXPECT_FALSE(aotrun_class_is_subclass_of(Base::GetClass(), Derived::GetClass(), true));
    EXPECT_TRUE(aotrun_class_is_subclass_of(LoudGreeter::GetClass(), IGreeter::GetClass(), true));
    EXPECT_FALSE(aotrun_class_is_subclass_of(LoudGreeter::GetClass(), IGreeter::GetClass(), false));
    EXPECT_FALSE(aotrun_class_is_subclass_of(Derived::GetClass(), IGreeter::GetClass(), true));
    EXPECT_TRUE(aotrun_class_is_subclass_of(Array<int32_t>::GetClass(), System::Array::GetClass(), true));
    EXPECT_TRUE(aotrun_class_is_subclass_of(ClassOf<Mood>(), System::Enum::GetClass(), true));

    // Casts follow the same rules, with array covariance for references.
    System::Object* loud = New<LoudGreeter>();
    // As returns null on a mismatch where Cast raises. A null object passes Cast and stays null,
    // since null fits every reference type.
    EXPECT_NE(As<IGreeter>(loud), nullptr);
    EXPECT_EQ(As<Derived>(loud), nullptr);
    EXPECT_THROW(Cast<Derived>(loud), ManagedException);
    EXPECT_EQ(Cast<Derived>(static_cast<System::Object*>(nullptr)), nullptr);
    auto derivedArray = Array<Derived>::New(1);
    // An array of Derived is accepted as an array of Base, but not the reverse. The element class
    // the array was made with decides, even when its slots are still null.
    EXPECT_TRUE(Is<Array<Base>>(derivedArray));
    EXPECT_FALSE(Is<Array<Derived>>(Array<Base>::New(1)));
}

// Three routes lead to the same Type object: the type record, the C++ type and an instance. Code
// can therefore compare types by address.
TEST(AotrunClasses, TypeObjectsAreUniquePerClass)
{
    System::Type* type = aotrun_type_get_object(aotrun_class_get_type(Derived::GetClass()));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, TypeObjectOf<Derived*>());
    EXPECT_EQ(type, New<Derived>()->GetType());
    EXPECT_EQ(aotrun_class_from_system_type(type), Derived::GetClass());
    EXPECT_EQ(aotrun_class_from_system_type(nullptr), nullptr);
    // An object that is not a System.Type gives null here, as a null argument does, without an
    // exception.
    EXPECT_EQ(aotrun_class_from_system_type(New<Target>()), nullptr);
    EXPECT_EQ(type->get_FullName()->ToUtf8(), "AotTest.Derived");
    EXPECT_EQ(type->get_BaseType(), TypeObjectOf<Base*>());
    EXPECT_TRUE(TypeObjectOf<Base*>()->IsAssignableFrom(type));
    // The type object is asked for again after a collection and must still lead back to its class.
    aotrun_gc_collect();
    EXPECT_EQ(TypeObjectOf<Derived*>()->GetRtClassOfType(), Derived::GetClass());
}

// Checks that generic lists keep their storage in the second declared field, for code that finds
// it by position or by offset. Both the open definition and the closed List<int32_t> must report
// that order.
TEST(AotrunClasses, ListItemsFieldIsTheSecondField)
{
    using IntList = System::Collections::Generic::List<int32_t>;
    RtClass* list = IntList::GetClass();
    EXPECT_STREQ(aotrun_class_get_name(list), "List`1");
    EXPECT_EQ(aotrun_class_get_image(list), aotrun_get_corlib());
    EXPECT_TRUE(aotrun_class_is_inflated(list));
    RtClass* definition = aotrun_class_from_name(aotrun_get_corlib(), "System.Collections.Generic", "List`1");
    ASSERT_NE(definition, nullptr);
    EXPECT_TRUE(aotrun_class_is_generic(definition));

    for (RtClass* klass : {list, definition})
    {
        // The iterator is opaque state that must start as null; each call advances it, and a null
        // field ends the walk.
        void* iterator = nullptr;
        std::vector<std::string> names;
        while (RtField* field = aotrun_class_get_fields(klass, &iterator))
            names.push_back(aotrun_field_get_name(field));
        // Stops the test if there are too few names, since names[1] would otherwise read past the
        // end of the vector.
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(names[1], "_items");
    }
    RtField* items = aotrun_class_get_field_from_name(list, "_items");
    EXPECT_EQ(aotrun_type_get_kind(aotrun_field_get_type(items)), kRtTypeSzArray);

    IntList* values = New<IntList>();
    for (int32_t i = 0; i < 10; ++i)
        values->Add(i * i);
    // Field offsets count from the start of the object, header included, so adding one to the
    // object pointer reaches the reference to the backing array.
    auto storage = *reinterpret_cast<System::Array**>(reinterpret_cast<char*>(values) + aotrun_field_get_offset(items));
    // The backing array may have spare capacity, so its length is at least the item count and not
    // equal to it.
    EXPECT_GE(aotrun_array_length(storage), 10u);
    EXPECT_EQ(*static_cast<int32_t*>(aotrun_array_addr(storage, 4, 9)), 81);
    // Removing the first item shifts the rest down: index 0 now holds 1, and 81 moves from 9 to 8.
    // Index 9 must raise even where the backing array still has a slot there, because the check
    // uses the item count.
    values->RemoveAt(0);
    EXPECT_EQ(values->get_Item(0), 1);
    EXPECT_EQ(values->IndexOf(81), 8);
    EXPECT_THROW(values->get_Item(9), ManagedException);
}

TEST(AotrunClasses, FieldsReportOffsetsFlagsAndAttributes)
{
    RtField* weight = aotrun_class_get_field_from_name(ClassOf<Point>(), "weight");
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(aotrun_field_get_offset(weight), 16 + 8); // value-type offsets count the header too
    EXPECT_EQ(aotrun_field_get_flags(weight) & kRtFieldAccessMask, kRtFieldPublic);

    // The returned field belongs to Base, and its offset 16 puts it directly behind the header.
    // Inherited fields keep their offsets in derived classes.
    RtField* updates = aotrun_class_get_field_from_name(Derived::GetClass(), "updates"); // found in the base
    ASSERT_NE(updates, nullptr);
    EXPECT_EQ(aotrun_field_get_parent(updates), Base::GetClass());
    EXPECT_EQ(aotrun_field_get_offset(updates), 16);
    RtField* cached = aotrun_class_get_field_from_name(EngineThing::GetClass(), "m_CachedPtr");
    EXPECT_EQ(aotrun_field_get_offset(cached), 24);
    EXPECT_EQ(aotrun_type_get_kind(aotrun_field_get_type(cached)), kRtTypeI);

    // Enumeration constants are literal fields: the value is kept in the field record itself and
    // read from literalValue.
    RtField* angry = aotrun_class_get_field_from_name(ClassOf<Mood>(), "Angry");
    ASSERT_NE(angry, nullptr);
    EXPECT_TRUE(aotrun_field_get_flags(angry) & kRtFieldLiteral);
    EXPECT_EQ(angry->literalValue, 7);

    RtField* slotItem = aotrun_class_get_field_from_name(ClassOf<Slot>(), "item");
    EXPECT_EQ(aotrun_class_from_type(aotrun_field_get_type(slotItem)), System::Object::GetClass());
    // A single reference, here the item field, is enough to clear the pointer-free flag; Point
    // keeps it because it holds numbers only.
    EXPECT_FALSE(ClassOf<Slot>()->Is(kRtClassPointerFree));
    EXPECT_TRUE(ClassOf<Point>()->Is(kRtClassPointerFree));
}

namespace AotTest
{
// Shelf returns a Ref<Book> and Book derives from Shelf, so one of the two has to be named before
// it is defined.
class Book;

// A base whose member names a derived class.
class Shelf : public System::Object
{
    KELTO_MANAGED_CLASS(Shelf, System::Object)
    KELTO_METHOD(public, Ref<Book>, First, ());
};

class Book : public Shelf
{
    KELTO_MANAGED_CLASS(Book, Shelf)
};

// Defined after Book because the body makes a Ref<Book>, which may need the complete class. The
// tests look at the return type only, so null is enough.
Ref<Book> Shelf::First() { return nullptr; }
} // namespace AotTest

KELTO_REGISTER_CLASS(AotTest::Shelf, "AotrunTests", "AotTest", "Shelf") {}
KELTO_REGISTER_CLASS(AotTest::Book, "AotrunTests", "AotTest", "Book") {}

// Records are compared by address, so a second record for Book would make lookups and casts
// disagree about the same class. The request for Book made while Shelf is being described
// therefore has to get the record already under construction.
TEST(AotrunClasses, ADerivedClassNamedByItsBaseGetsOneRecord)
{
    // Registering Book first describes Shelf, whose method registers Book.
    RtClass* book = Book::GetClass();
    EXPECT_EQ(aotrun_method_get_return_type(aotrun_class_find_method(Shelf::GetClass(), "First", 0, 0))->klass, book);
    // Looking the class up by name checks that the image lists that same record too.
    EXPECT_EQ(aotrun_class_from_name(book->image, "AotTest", "Book"), book);
}
