// The script language's runtime: late binding by name, conversions, the
// dynamic array, enumeration and generators.
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/KeltoScript/EnumerableGenerator.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"
#include "Platform/Aotrun/KeltoScript/RuntimeServices.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Formatting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AotTest;
using KeltoScript::Lang::EnumerableGenerator;
using KeltoScript::Lang::KeltoScriptArray;
using KeltoScript::Lang::Runtime::Binding;
using KeltoScript::Lang::Runtime::ObjectArray;
using KeltoScript::Lang::Runtime::ObjectEnumerator;
using KeltoScript::Lang::Runtime::RuntimeServices;
using System::String;

namespace AotTest
{
// Drives the script runtime through its by-name entry points and checks what comes back in boxes.
// Calculator is the target the calls look up: it offers overloads, a property pair, a field, a
// private method and a static one. Args packs plain C++ values into the argument array that Invoke
// takes, and Texts flattens a collection into one string for comparison. The array and enumeration
// tests feed lists, tables, strings and the two generators through the same ObjectEnumerator. The
// last test opens the language's image by name, after registering it.
class Calculator : public System::Object
{
    KELTO_MANAGED_CLASS(Calculator, System::Object)
    KELTO_FIELD(public, int32_t, count);
    // Private, so scripts reach it through get_Total and set_Total, which a late-bound caller sees
    // as one property named Total.
    KELTO_FIELD(private, float, total);
    KELTO_METHOD(public, int32_t, Add, (int32_t a, int32_t b)) { return a + b; }
    // Shares its name with the integer version, so a call by name has to choose between them from
    // the boxed argument types.
    KELTO_METHOD(public, float, Add, (float a, float b)) { return a + b; }
    KELTO_METHOD(public, double, Scale, (double value)) { return value * 2; }
    // Takes only an integer, which makes it the probe for narrowing: a double argument must be
    // converted before the call or the method does not match.
    KELTO_METHOD(public, int32_t, Half, (int32_t value)) { return Div(value, 2); }
    KELTO_METHOD(public, Ref<String>, Describe, (Ref<System::Object> value)) { return Format("<{0}>", value); }
    KELTO_METHOD(public, Mood, Moody, (Mood mood)) { return mood; }
    KELTO_METHOD(private, int32_t, Secret, ()) { return 42; }
    KELTO_METHOD(public, float, get_Total, ()) { return total; }
    KELTO_METHOD(public, void, set_Total, (float value)) { total = value; }
    KELTO_METHOD(public_static, int32_t, Triple, (int32_t value)) { return value * 3; }
};
} // namespace AotTest

KELTO_REGISTER_CLASS(AotTest::Calculator, "AotrunTests", "AotTest", "Calculator") {}

namespace
{
// The array length comes from the number of values, and the comma fold runs left to right, so
// index++ stores them in call order. Args(1.5f, 2) becomes a two-slot array holding a boxed float
// and a boxed int32, with the original types kept for overload choice.
template<class... A>
ObjectArray* Args(const A&... values)
{
    ObjectArray* args = ObjectArray::New(static_cast<int32_t>(sizeof...(A)));
    int32_t index = 0;
    ((args->Data()[index++] = ToArgument(values)), ...);
    return args;
}

// Puts a space after each item, the last included, so expected texts end in a space: 5 and 6 give
// "5 6 ".
std::string Texts(System::Object* collection)
{
    std::string text;
    ObjectEnumerator items(collection);
    while (items.MoveNext())
        text += TextOf(items.Current())->ToUtf8() + " ";
    return text;
}

// A coroutine: the loop advances as the consumer asks for the next item. A limit of zero or less
// yields nothing.
Enumerator Count(int32_t limit)
{
    for (int32_t i = 0; i < limit; ++i)
        co_yield BoxValue(i);
}

// Has no end condition, so a consumer must stop by itself; passing this to Texts would never
// return.
Enumerator Forever()
{
    for (int32_t i = 0;; ++i)
        co_yield BoxValue(i);
}
} // namespace

TEST(AotrunLateBinding, ChoosesTheBestOverloadAndConverts)
{
    auto calculator = New<Calculator>();
    // Unbox names the exact type expected, so this also shows that the integer overload ran: 1 + 2
    // gives a boxed int32 of 3.
    EXPECT_EQ(Unbox<int32_t>(RuntimeServices::Invoke(calculator, S("Add"), Args(1, 2))), 3);
    // One float and one int fit the float overload once 2 is widened, giving 1.5 + 2 = 3.5.
    EXPECT_EQ(Unbox<float>(RuntimeServices::Invoke(calculator, S("Add"), Args(1.5f, 2))), 3.5f);
    EXPECT_EQ(Unbox<double>(RuntimeServices::Invoke(calculator, S("Scale"), Args(2))), 4.0);
    EXPECT_EQ(Unbox<int32_t>(RuntimeServices::Invoke(calculator, S("Half"), Args(5.0))), 2); // 5.0 converts to 5
    EXPECT_EQ(Unbox<int32_t>(RuntimeServices::Invoke(calculator, S("Half"), Args(2.5))), 1);  // 2.5 rounds to 2
    EXPECT_EQ(Cast<String>(RuntimeServices::Invoke(calculator, S("Describe"), Args(nullptr)))->ToUtf8(), "<>");
    // An integer is accepted where the parameter is an enum; 7 is the value behind Mood::Angry.
    EXPECT_EQ(Unbox<Mood>(RuntimeServices::Invoke(calculator, S("Moody"), Args(7))), Mood::Angry);
    // The static call takes the class in place of an instance, and the int16 3 is widened to int32
    // before it is tripled.
    EXPECT_EQ(Unbox<int32_t>(RuntimeServices::InvokeStatic(Calculator::GetClass(), S("Triple"), Args(int16_t(3)))), 9);

    // The class library's default binding only widens.
    EXPECT_EQ(Unbox<double>(RuntimeServices::InvokeWith(calculator, S("Scale"), Args(3), Binding::Default, true)), 6.0);
    // Going from double to int32 narrows, so under the default binding Half is no candidate at
    // all. The error is therefore a missing method and not a failed cast, whereas Invoke above
    // accepted the same 2.5.
    EXPECT_EQ(RaisedClass([&] { RuntimeServices::InvokeWith(calculator, S("Half"), Args(2.5), Binding::Default, true); }),
              System::MissingMethodException::GetClass());
    EXPECT_EQ(RaisedClass([&] { RuntimeServices::InvokeWith(calculator, S("Half"), nullptr, Binding::Default, true); }),
              System::MissingMethodException::GetClass()); // no value: no one-parameter match

    // Private members need the non-public search.
    EXPECT_EQ(RaisedClass([&] { RuntimeServices::Invoke(calculator, S("Secret"), nullptr); }),
              System::MissingMethodException::GetClass());
    // Plain Invoke just failed to find Secret; with true as the last argument the private method
    // is found and returns 42.
    EXPECT_EQ(Unbox<int32_t>(RuntimeServices::InvokeWith(calculator, S("Secret"), nullptr, Binding::Duck, true)), 42);
    // Text fits neither Add overload, so the search ends without a match even though the name
    // exists.
    EXPECT_EQ(RaisedClass([&] { RuntimeServices::Invoke(calculator, S("Add"), Args(S("x"), 1)); }),
              System::MissingMethodException::GetClass());
    EXPECT_EQ(RaisedClass([&] { RuntimeServices::Invoke(nullptr, S("Add"), Args(1, 2)); }),
              System::NullReferenceException::GetClass());
    // RaisedClass compares only the exception class, so the message is checked by hand here.
    // ADD_FAILURE covers the case where nothing is raised and the catch block would be skipped.
    try
    {
        RuntimeServices::Invoke(calculator, S("Nothing"), nullptr);
        ADD_FAILURE();
    }
    catch (const ManagedException& raised)
    {
        EXPECT_EQ(DescribeException(raised.Get()),
                  "System.MissingMethodException: Method 'AotTest.Calculator.Nothing' not found.");
    }
}

TEST(AotrunLateBinding, MembersAndIndexersByName)
{
    auto calculator = New<Calculator>();
    // Total has no field of that name; the name resolves to set_Total, with the boxed 2 converted
    // to 2.0f on the way.
    RuntimeServices::SetProperty(calculator, S("Total"), BoxValue(2)); // int into a float property
    EXPECT_EQ(calculator->get_Total(), 2.0f);
    EXPECT_EQ(Unbox<float>(RuntimeServices::GetProperty(calculator, S("Total"))), 2.0f);
    RuntimeServices::SetProperty(calculator, S("count"), BoxValue(6.0)); // a field, converted
    EXPECT_EQ(calculator->count, 6);
    EXPECT_EQ(Unbox<int32_t>(RuntimeServices::GetProperty(calculator, S("count"))), 6);
    EXPECT_EQ(RaisedClass([&] { RuntimeServices::GetProperty(calculator, S("missing")); }),
              System::MissingMemberException::GetClass());
    // The member is found this time, so the failure lies in converting "x" to int32 and surfaces
    // as an invalid cast, not a missing member.
    EXPECT_EQ(RaisedClass([&] { RuntimeServices::SetProperty(calculator, S("count"), S("x")); }),
              System::InvalidCastException::GetClass());

    auto numbers = Array<float>::New(3);
    // Both the index and the value arrive boxed: 7 is stored in the float array as 7.0f. The read
    // below passes the index as the double 1.0 and still reaches element 1.
    RuntimeServices::SetSlice(numbers, BoxValue(1), BoxValue(7));
    EXPECT_EQ(numbers->At(1), 7.0f);
    EXPECT_EQ(Unbox<float>(RuntimeServices::GetSlice(numbers, BoxValue(1.0))), 7.0f);
    // Three elements make 0 to 2 the valid indexes, so 3 is the first one past the end.
    EXPECT_EQ(RaisedClass([&] { RuntimeServices::GetSlice(numbers, BoxValue(3)); }),
              System::IndexOutOfRangeException::GetClass());
    EXPECT_EQ(Unbox<char16_t>(RuntimeServices::GetSlice(S("abc"), BoxValue(2))), u'c');
    auto table = New<System::Collections::Hashtable>();
    RuntimeServices::SetSlice(table, BoxValue(5), S("five"));
    // The key is a new box, not the one used to store the entry, so the lookup has to compare keys
    // by value.
    EXPECT_EQ(Cast<String>(RuntimeServices::GetSlice(table, BoxValue(5)))->ToUtf8(), "five");
    auto list = New<System::Collections::Generic::List<int32_t>>();
    list->Add(10);
    EXPECT_EQ(Unbox<int32_t>(RuntimeServices::GetSlice(list, BoxValue(0))), 10);
}

TEST(AotrunLateBinding, ConversionsTruthAndEquality)
{
    EXPECT_EQ(Unbox<float>(RuntimeServices::Coerce(BoxValue(3), ClassOf<float>())), 3.0f);
    // 3.5 becomes 4 while 2.5 becomes 2 further down, so a tie goes to the even neighbour. Plain
    // truncation would give 3 here.
    EXPECT_EQ(Unbox<int64_t>(RuntimeServices::Coerce(BoxValue(3.5f), ClassOf<int64_t>())), 4);
    // A value type has no null to hold, so coercing null to int32 raises, while null to String
    // below passes through as null.
    EXPECT_EQ(RaisedClass([] { RuntimeServices::Coerce(nullptr, ClassOf<int32_t>()); }),
              System::InvalidCastException::GetClass());
    // uint8 ends at 255; 300 raises instead of wrapping to 44.
    EXPECT_EQ(RaisedClass([] { RuntimeServices::Coerce(BoxValue(300), ClassOf<uint8_t>()); }),
              System::OverflowException::GetClass());
    EXPECT_EQ(RuntimeServices::Coerce(nullptr, String::GetClass()), nullptr);
    EXPECT_EQ(RuntimeServices::UnboxInt32(BoxValue(2.5)), 2);
    EXPECT_EQ(RuntimeServices::UnboxSingle(S("1.5")), 1.5f);

    EXPECT_FALSE(RuntimeServices::ToBool(nullptr));
    EXPECT_FALSE(RuntimeServices::ToBool(S("")));
    EXPECT_FALSE(RuntimeServices::ToBool(BoxValue(0.0)));
    EXPECT_FALSE(RuntimeServices::ToBool(New<EngineThing>())); // no native object: destroyed
    EXPECT_TRUE(RuntimeServices::ToBool(BoxValue(-1)));
    EXPECT_TRUE(RuntimeServices::ToBool(New<Target>()));

    // Script equality compares numbers across types, unlike Equals on boxes, where another type is
    // never equal. It does not round to make them match: 2 and 2.5f stay different.
    EXPECT_TRUE(RuntimeServices::EqualityOperator(BoxValue(1), BoxValue(1.0)));
    EXPECT_TRUE(RuntimeServices::EqualityOperator(BoxValue(2), BoxValue(int64_t(2))));
    EXPECT_FALSE(RuntimeServices::EqualityOperator(BoxValue(2), BoxValue(2.5f)));
    EXPECT_TRUE(RuntimeServices::EqualityOperator(S("a"), S("a")));
    EXPECT_TRUE(RuntimeServices::EqualityOperator(New<EngineThing>(), nullptr)); // destroyed equals null
}

TEST(AotrunScriptArray, GrowsConvertsAndReadsChecked)
{
    auto array = New<KeltoScriptArray>();
    // Push returns the new length, here 1 for the first item.
    EXPECT_EQ(array->Push(BoxValue(1)), 1);
    array->Push(S("a"));
    array->set_Item(3, BoxValue(2.5)); // grows, filling with null
    EXPECT_EQ(array->get_length(), 4);
    EXPECT_EQ(array->get_Item(2), nullptr);
    // The null that filled slot 2 joins as empty text, which leaves two commas side by side.
    EXPECT_EQ(array->ToString()->ToUtf8(), "1,a,,2.5");
    // Writing past the end grows the array, but reading there raises. The length is 4, so index 4
    // is already out of range.
    EXPECT_EQ(RaisedClass([&] { array->get_Item(4); }), System::IndexOutOfRangeException::GetClass());
    EXPECT_EQ(RaisedClass([&] { array->get_Item(-1); }), System::IndexOutOfRangeException::GetClass());
    EXPECT_EQ(RaisedClass([&] { RuntimeServices::GetSlice(array, BoxValue(9)); }),
              System::IndexOutOfRangeException::GetClass());

    auto numbers = KeltoScriptArray::Of({BoxValue(1), BoxValue(2.75), BoxValue(3.5f), BoxValue(int64_t(4))});
    auto floats = numbers->ToFloatArray();
    EXPECT_EQ(std::vector<float>(floats->begin(), floats->end()), (std::vector<float>{1, 2.75f, 3.5f, 4}));
    // Fractions round instead of being cut: 2.75 gives 3, 3.5 gives 4, and the int64 4 stays 4.
    auto ints = numbers->ToIntArray();
    EXPECT_EQ(std::vector<int32_t>(ints->begin(), ints->end()), (std::vector<int32_t>{1, 3, 4, 4}));
    // This array still holds the text "a", which has no integer value, so the whole conversion
    // raises.
    EXPECT_EQ(RaisedClass([&] { array->ToIntArray(); }), System::InvalidCastException::GetClass());

    EXPECT_EQ(Texts(KeltoScriptArray::From(Array<int32_t>::New({5, 6}))), "5 6 ");
    // An existing script array is handed back as the same object, not copied, so later changes are
    // seen through both references.
    EXPECT_EQ(KeltoScriptArray::From(numbers), numbers);
    EXPECT_EQ(KeltoScriptArray::From(nullptr), nullptr);
    EXPECT_EQ(RaisedClass([] { KeltoScriptArray::From(New<Target>()); }), System::InvalidCastException::GetClass());
    // Shift takes from the front and Pop from the back, leaving 2.75 and 3.5. Unshift then puts
    // "first" ahead of them.
    EXPECT_EQ(TextOf(numbers->Shift())->ToUtf8(), "1");
    EXPECT_EQ(TextOf(numbers->Pop())->ToUtf8(), "4");
    numbers->Unshift(S("first"));
    EXPECT_EQ(numbers->Join(S("|"))->ToUtf8(), "first|2.75|3.5");
    numbers->set_length(1);
    EXPECT_EQ(numbers->get_length(), 1);
    EXPECT_EQ(Unbox<int32_t>(RuntimeServices::GetProperty(numbers, S("length"))), 1);
}

TEST(AotrunScriptArray, EnumeratesAnyCollectionAndGenerators)
{
    auto list = New<System::Collections::Generic::List<String>>();
    list->Add(S("x"));
    list->Add(S("y"));
    EXPECT_EQ(Texts(list), "x y ");
    EXPECT_EQ(Texts(S("hi")), "h i ");
    auto table = New<System::Collections::Hashtable>();
    table->set_Item(BoxValue(1), S("one"));
    ObjectEnumerator entries(table);
    // Current is read only after a successful MoveNext. A table yields DictionaryEntry boxes, so
    // the value has to be taken out of the entry.
    ASSERT_TRUE(entries.MoveNext());
    EXPECT_EQ(TextOf(Unbox<System::Collections::DictionaryEntry>(entries.Current()).Value.Get())->ToUtf8(), "one");
    EXPECT_EQ(Texts(Count(3)), "0 1 2 ");

    ObjectEnumerator endless(Forever()); // lazily: an endless generator works
    for (int32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(endless.MoveNext());
    // Five moves pass over 0, 1, 2, 3 and stop on 4.
    EXPECT_EQ(Unbox<int32_t>(endless.Current()), 4);

    const int32_t limit = 4;
    // The lambda is kept and called once per enumeration, which is why it captures limit by copy
    // and makes a new Count each time.
    auto generator = EnumerableGenerator::FromLambda([limit] { return Count(limit); });
    EXPECT_EQ(Texts(generator), "0 1 2 3 ");
    EXPECT_EQ(Texts(generator), "0 1 2 3 "); // each enumeration runs it afresh
    EXPECT_EQ(RuntimeServices::GetEnumerable(generator)->Length(), 4);
    // The constructor itself raises for an object that cannot be enumerated, before MoveNext is
    // called.
    EXPECT_EQ(RaisedClass([] { ObjectEnumerator none(New<Target>()); }), System::InvalidCastException::GetClass());
}

TEST(AotrunScriptArray, LanguageRuntimeImageListsItsClasses)
{
    // Registration comes first, so that the assembly can be opened by name below.
    KeltoScript::Lang::RegisterLanguageRuntime();
    RtAssembly* assembly = aotrun_domain_assembly_open(aotrun_domain_get(), "KeltoScript.Lang");
    ASSERT_NE(assembly, nullptr);
    RtImage* image = aotrun_assembly_get_image(assembly);
    EXPECT_EQ(aotrun_class_from_name(image, "KeltoScript.Lang", "KeltoScriptArray"), KeltoScriptArray::GetClass());
    EXPECT_EQ(aotrun_class_get_parent(KeltoScriptArray::GetClass()), System::Collections::ArrayList::GetClass());
    EXPECT_NE(aotrun_class_from_name(aotrun_get_corlib(), "System.Collections", "Hashtable"), nullptr);
    EXPECT_NE(aotrun_class_from_name(aotrun_get_corlib(), "System.Text", "StringBuilder"), nullptr);
}
