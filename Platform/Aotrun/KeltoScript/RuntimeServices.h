#pragma once
// KeltoScript.Lang.Runtime.RuntimeServices: the script language's late
// binding. Scripts that call members of an object whose type is known only
// at run time ("duck" calls), read and write members by name, index
// anything indexable, convert values between numeric types and walk any
// collection go through here. Everything works on the runtime's method and
// field records, so it reaches exactly what classes registered.
//
// Binding: among the methods of that name and argument count (the class's
// own first, then its bases'), the one whose parameters the arguments fit
// best is called: an exact class, then a base class or interface, then a
// numeric conversion. Duck binding converts between every numeric type
// (and enumerations); the class library's default binding, used by
// InvokeMember, only widens (int to long, float or double; float to
// double...). Null fits any reference parameter. No fit raises
// MissingMethodException; failed conversions InvalidCastException.
// Thread: any attached thread.

#include "Platform/Aotrun/Array.h"

namespace System
{
class String;
class Type;
} // namespace System

namespace KeltoScript::Lang::Runtime
{
using ObjectArray = Aotrun::ArrayOf<Aotrun::Ref<System::Object>>;

enum class Binding
{
    Duck,    // the script language's conversions
    Default, // the class library's default binder: widening only
};

struct RuntimeServices
{
    // target.name(args...); args may be null (no arguments). Raises
    // NullReferenceException for a null target.
    static Aotrun::Ref<System::Object> Invoke(System::Object* target, System::String* name, ObjectArray* args);
    static Aotrun::Ref<System::Object> InvokeWith(System::Object* target, System::String* name, ObjectArray* args,
                                      Binding binding, bool includePrivate);
    // A static method of klass.
    static Aotrun::Ref<System::Object> InvokeStatic(RtClass* klass, System::String* name, ObjectArray* args);
    // Type.InvokeMember: the method of klass (and its bases) chosen by the
    // default binding, static or instance (then on target, which must be an
    // instance of klass), public only or not.
    static Aotrun::Ref<System::Object> InvokeOn(RtClass* klass, System::Object* target, System::String* name,
                                                ObjectArray* args, bool isStatic, bool includePrivate);
    // get_name(), else the field name (boxed). MissingMemberException when
    // neither exists.
    static Aotrun::Ref<System::Object> GetProperty(System::Object* target, System::String* name);
    // set_name(value), else the field name, converting value.
    static void SetProperty(System::Object* target, System::String* name, System::Object* value);
    // target[index]: arrays, strings, and anything with get_Item.
    static Aotrun::Ref<System::Object> GetSlice(System::Object* target, System::Object* index);
    static void SetSlice(System::Object* target, System::Object* index, System::Object* value);

    // value converted to an instance of klass: itself when it already is
    // one, a numeric conversion (rounding half to even into integers, as
    // the class library's Convert does), an enumeration from its number.
    // Null converts to null for references; raises InvalidCastException
    // otherwise (null to a value type included).
    static Aotrun::Ref<System::Object> Coerce(System::Object* value, RtClass* klass);
    static int32_t UnboxInt32(System::Object* value);
    static int64_t UnboxInt64(System::Object* value);
    static float UnboxSingle(System::Object* value);
    static double UnboxDouble(System::Object* value);
    static bool UnboxBoolean(System::Object* value);
    // The truth of a value as conditions see it: null, false, zero and the
    // empty string are false; a destroyed engine object is false.
    static bool ToBool(System::Object* value);
    // Equality of == in late-bound code: numbers by value across types,
    // otherwise Equals.
    static bool EqualityOperator(System::Object* a, System::Object* b);

    // The elements of any collection, boxed: arrays, strings (their
    // characters), lists, ArrayList, the script array, Hashtable
    // (DictionaryEntry boxes) and IEnumerable / IEnumerator objects.
    // Raises InvalidCastException for anything else.
    static Aotrun::Ref<ObjectArray> GetEnumerable(System::Object* collection);
};

// Walks any collection GetEnumerable takes, one element at a time (lazily
// for enumerators, so endless generators work):
//   ObjectEnumerator items(collection);
//   while (items.MoveNext()) Use(items.Current());
// Lives on the stack only.
class ObjectEnumerator
{
public:
    explicit ObjectEnumerator(System::Object* collection);
    bool MoveNext();
    Aotrun::Ref<System::Object> Current() const { return m_Current; }

private:
    enum class Kind
    {
        Array,
        String,
        List, // List<T>, ArrayList and the script array: items and size fields
        Table,
        Enumerator,
    };
    System::Object* m_Collection;
    System::Object* m_Enumerator;
    System::Object* m_Current;
    Kind m_Kind;
    int32_t m_Index;
};
} // namespace KeltoScript::Lang::Runtime
