/*
 * Declares managed types in C++ through macros, where each KELTO_FIELD line gives access, type,
 * name and sometimes an attribute, which is the information the field rules judge by. Small value
 * structs, native-backed wrappers and nested classes come first, and the script classes then
 * combine them as plain values, references, arrays and lists. Traits such as serializable or
 * abstract are not visible here, because they are set where the classes are registered. The
 * callback counters are static and therefore shared by all objects and tests.
 */
#pragma once
// Managed classes the script-field serialization tests run against: the
// engine value classes and attributes the field rules name (in the test
// engine assembly) and script classes with fields of every kind, a reference
// cycle of nested classes, lists and arrays, and a serialization-callback
// receiver (namespace "FieldTests" of the script assembly).

#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

#include "Platform/Aotrun/List.h"
#include "Platform/Aotrun/System/Action.h"
#include "Platform/Aotrun/System/Collections/Generic/Dictionary.h"

namespace ScriptFieldTest
{
using namespace Aotrun;
using System::String;
using System::Collections::Generic::List;
using ScriptingTest::EngineObject;
using ScriptingTest::EngineScriptBehaviour;

// A field of a struct type like this holds the value in place, while a Ref field holds a reference
// to a separate object.
struct Vector2
{
    KELTO_VALUE_STRUCT(Vector2)
    KELTO_FIELD(public, float, x);
    KELTO_FIELD(public, float, y);
};
struct Vector3
{
    KELTO_VALUE_STRUCT(Vector3)
    KELTO_FIELD(public, float, x);
    KELTO_FIELD(public, float, y);
    KELTO_FIELD(public, float, z);
};
struct Vector4
{
    KELTO_VALUE_STRUCT(Vector4)
    KELTO_FIELD(public, float, x);
    KELTO_FIELD(public, float, y);
    KELTO_FIELD(public, float, z);
    KELTO_FIELD(public, float, w);
};
struct Quaternion
{
    KELTO_VALUE_STRUCT(Quaternion)
    KELTO_FIELD(public, float, x);
    KELTO_FIELD(public, float, y);
    KELTO_FIELD(public, float, z);
    KELTO_FIELD(public, float, w);
};
struct Rect
{
    KELTO_VALUE_STRUCT(Rect)
    KELTO_FIELD(public, float, x);
    KELTO_FIELD(public, float, y);
    KELTO_FIELD(public, float, width);
    KELTO_FIELD(public, float, height);
};
// Built from four Vector4 values, so it carries 4 x 4 = 16 floats and needs Vector4 declared above
// it. A walk over its fields meets structs, not plain floats.
struct Matrix4x4
{
    KELTO_VALUE_STRUCT(Matrix4x4)
    KELTO_FIELD(public, Vector4, c0);
    KELTO_FIELD(public, Vector4, c1);
    KELTO_FIELD(public, Vector4, c2);
    KELTO_FIELD(public, Vector4, c3);
};
// Two nested Vector3 values, six floats in all.
struct Bounds
{
    KELTO_VALUE_STRUCT(Bounds)
    KELTO_FIELD(public, Vector3, center);
    KELTO_FIELD(public, Vector3, extents);
};
struct Color
{
    KELTO_VALUE_STRUCT(Color)
    KELTO_FIELD(public, float, r);
    KELTO_FIELD(public, float, g);
    KELTO_FIELD(public, float, b);
    KELTO_FIELD(public, float, a);
};
// One 32-bit integer holds the whole colour, where Color uses four floats, so the two differ in
// size and layout and can't share a form.
struct Color32
{
    KELTO_VALUE_STRUCT(Color32)
    KELTO_FIELD(public, uint32_t, rgba);
};
// Wraps a single integer, yet remains a type of its own, so a field of it can be told from a plain
// int32_t.
struct LayerMask
{
    KELTO_VALUE_STRUCT(LayerMask)
    KELTO_FIELD(public, int32_t, m_Mask);
};

// The managed object holds nothing but an untyped address; the curve's data lives in the native
// object. The constructor has to run before anything follows m_Ptr.
class AnimationCurve : public System::Object
{
    KELTO_MANAGED_CLASS(AnimationCurve, System::Object)
    KELTO_FIELD(internal, void*, m_Ptr);
    void ctor(); // makes the native value, as the engine's wrapper does
};
// Same shape as AnimationCurve. As m_Ptr is a void pointer, the compiler will not notice when it
// is cast to the wrong native class.
class Gradient : public System::Object
{
    KELTO_MANAGED_CLASS(Gradient, System::Object)
    KELTO_FIELD(internal, void*, m_Ptr);
    void ctor(); // makes the native value, as the engine's wrapper does
};
class RectOffset : public System::Object
{
    KELTO_MANAGED_CLASS(RectOffset, System::Object)
    KELTO_FIELD(internal, void*, m_Ptr);
    void ctor(); // makes the native value, as the engine's wrapper does
};
// Besides the native pointer, this wrapper has a method that counts its calls, which lets a test
// see whether it was invoked after loading.
class GUIStyle : public System::Object
{
    KELTO_MANAGED_CLASS(GUIStyle, System::Object)
    KELTO_FIELD(internal, void*, m_Ptr);
    void ctor(); // makes the native value, as the engine's wrapper does
    KELTO_METHOD(public, void, InternalOnAfterDeserialize, ());
    // An inline static needs no separate definition in a source file, and the whole program shares
    // this one counter.
    static inline int s_AfterDeserialize = 0;
};
// Derives from EngineObject and not from System::Object like the wrappers above, which puts
// references to it in the class of engine object references.
class Texture2D : public EngineObject
{
    KELTO_MANAGED_CLASS(Texture2D, EngineObject)
};

// Carries no data: its presence on a field is the whole message.
class SerializeFieldAttribute : public System::Attribute
{
    KELTO_MANAGED_CLASS(SerializeFieldAttribute, System::Attribute)
};
// Used on a class, not on a single field; PrivateScript is the one that gets it.
class SerializePrivateVariablesAttribute : public System::Attribute
{
    KELTO_MANAGED_CLASS(SerializePrivateVariablesAttribute, System::Attribute)
};

// Both methods take nothing and return nothing, so an implementer can show that it was called only
// through its own state, as CallbackScript does with its counters.
struct ISerializationCallbackReceiver : InterfaceTag
{
    KELTO_MANAGED_INTERFACE(ISerializationCallbackReceiver)
    KELTO_INTERFACE_METHOD(void, OnBeforeSerialize, (), ());
    KELTO_INTERFACE_METHOD(void, OnAfterDeserialize, (), ());
};

// The underlying types differ on purpose of size: Mode takes four bytes, Tint one and Wide eight.
// Code that treated every enum as an int32_t would read or write the wrong number of bytes for the
// last two.
KELTO_ENUM(Mode, int32_t, Idle = 0, Busy = 1)
KELTO_ENUM(Tint, uint8_t, Red = 0, Blue = 1)
KELTO_ENUM(Wide, int64_t, Near = 0, Far = 1)
} // namespace ScriptFieldTest

// These lines name the enums with their full path at global scope, so the namespace is closed
// before them and opened again after. They stand ahead of the first field that uses one of the
// enums.
KELTO_VALUE_TYPE(ScriptFieldTest::Mode)
KELTO_VALUE_TYPE(ScriptFieldTest::Tint)
KELTO_VALUE_TYPE(ScriptFieldTest::Wide)

namespace ScriptFieldTest
{
// A serializable struct and class nested in script fields.
struct Inner
{
    KELTO_VALUE_STRUCT(Inner)
    KELTO_FIELD(public, int32_t, a);
    // A bool after a four-byte integer leaves padding at the end, so elements of an Inner array
    // lie further apart than their five bytes of data.
    KELTO_FIELD(public, bool, on);
};
// Mixes a plain number with a reference to an engine object, so anything that descends into a
// nested Holder has to deal with both.
class Holder : public System::Object
{
    KELTO_MANAGED_CLASS(Holder, System::Object)
    KELTO_FIELD(public, float, weight);
    KELTO_FIELD(public, Ref<Texture2D>, icon);
    // Sets weight to 2.5 and leaves icon alone.
    void ctor();
};
// Not marked serializable: left out.
class Loose : public System::Object
{
    KELTO_MANAGED_CLASS(Loose, System::Object)
    KELTO_FIELD(public, int32_t, value);
};

// Puts one field in a base class, so a walk over FieldKinds has to look at the parent too in order
// to find baseValue.
class KindsBase : public EngineScriptBehaviour
{
    KELTO_MANAGED_CLASS(KindsBase, EngineScriptBehaviour)
    KELTO_FIELD(public, int32_t, baseValue);
};

// One field of every kind the rules name, in declaration order.
class FieldKinds : public KindsBase
{
    KELTO_MANAGED_CLASS(FieldKinds, KindsBase)
    KELTO_FIELD(public, bool, flag);
    KELTO_FIELD(public, int8_t, tiny);
    KELTO_FIELD(public, uint8_t, octet);
    KELTO_FIELD(public, int16_t, shortValue);
    KELTO_FIELD(public, uint16_t, ushortValue);
    // Has the same 16 bits as ushortValue but is a different type, so the kind cannot be derived
    // from the size.
    KELTO_FIELD(public, char16_t, letter);
    KELTO_FIELD(public, int32_t, count);
    KELTO_FIELD(public, uint32_t, unsignedValue);
    KELTO_FIELD(public, int64_t, longValue);
    KELTO_FIELD(public, uint64_t, ulongValue);
    KELTO_FIELD(public, float, speed);
    KELTO_FIELD(public, double, precise);
    KELTO_FIELD(public, Ref<String>, title);
    KELTO_FIELD(public, Mode, mode);
    KELTO_FIELD(public, Tint, tint);
    KELTO_FIELD(public, Vector3, position);
    KELTO_FIELD(public, Vector2, offset);
    KELTO_FIELD(public, Vector4, plane);
    KELTO_FIELD(public, Rect, area);
    KELTO_FIELD(public, Quaternion, rotation);
    KELTO_FIELD(public, Matrix4x4, matrix);
    KELTO_FIELD(public, Bounds, box);
    KELTO_FIELD(public, Color, color);
    KELTO_FIELD(public, Color32, color32);
    KELTO_FIELD(public, LayerMask, layers);
    KELTO_FIELD(public, Ref<AnimationCurve>, curve);
    KELTO_FIELD(public, Ref<Gradient>, gradient);
    KELTO_FIELD(public, Ref<RectOffset>, margins);
    KELTO_FIELD(public, Ref<GUIStyle>, style);
    KELTO_FIELD(public, Ref<Texture2D>, texture);
    // Stored in place, so it can't be null, unlike the Holder reference that follows.
    KELTO_FIELD(public, Inner, inner);
    KELTO_FIELD(public, Ref<Holder>, holder);
    KELTO_FIELD(public, Ref<Loose>, loose);
    // Declared as the root class, so the field type says nothing about what the object really is.
    KELTO_FIELD(public, Ref<System::Object>, anything);
    KELTO_FIELD(public, Ref<Array<uint8_t>>, bytes);
    KELTO_FIELD(public, Ref<Array<int8_t>>, signedBytes);
    KELTO_FIELD(public, Ref<List<bool>>, switches);
    // The same element type appears here in a List and on the next line in an array, which makes
    // the container the sole difference.
    KELTO_FIELD(public, Ref<List<int16_t>>, shorts);
    KELTO_FIELD(public, Ref<Array<int16_t>>, shortArray);
    KELTO_FIELD(public, Ref<Array<Ref<String>>>, names);
    KELTO_FIELD(public, Ref<Array<Ref<Texture2D>>>, textures);
    KELTO_FIELD(public, Ref<List<Inner>>, inners);
    KELTO_FIELD(public, Ref<Array<Ref<Holder>>>, holders);
    // The elements are arrays themselves, one container level deeper than the other fields here.
    KELTO_FIELD(public, Ref<Array<Ref<Array<int32_t>>>>, jagged);
    KELTO_FIELD(public, Ref<FieldKinds>, self);
    // Public like the fields above; the NonSerialized mark is what takes it out.
    KELTO_FIELD(public, int32_t, skipped, NonSerialized);
    // This field and the next are both private integers. Only kept carries SerializeField, so the
    // pair shows what the attribute changes.
    KELTO_FIELD(private, int32_t, hidden);
    KELTO_FIELD(private, int32_t, kept, SerializeField);
    KELTO_FIELD(public, Wide, wide);
};

// A cycle of two serializable classes.
class CycleC;
// Following the field types leads from CycleB to CycleC and back again without end, so a walk by
// type needs a cut of its own. CycleC is declared ahead because next names it before its
// definition.
class CycleB : public System::Object
{
    KELTO_MANAGED_CLASS(CycleB, System::Object)
    KELTO_FIELD(public, int32_t, b);
    KELTO_FIELD(public, Ref<CycleC>, next);
    // Puts a container inside the cycle, so each round meets a list as well as a number and a
    // reference.
    KELTO_FIELD(public, Ref<List<int32_t>>, items);
};
class CycleC : public System::Object
{
    KELTO_MANAGED_CLASS(CycleC, System::Object)
    KELTO_FIELD(public, int32_t, c);
    KELTO_FIELD(public, Ref<CycleB>, next);
};
// The entry into the cycle: from start the walk goes to CycleB, then CycleC, then CycleB again.
class CycleScript : public EngineScriptBehaviour
{
    KELTO_MANAGED_CLASS(CycleScript, EngineScriptBehaviour)
    KELTO_FIELD(public, Ref<CycleB>, start);
};

// Private fields all serialized.
class PrivateScript : public EngineScriptBehaviour
{
    // The field has no attribute, just like FieldKinds::hidden. The attribute on the class makes
    // the difference.
    KELTO_MANAGED_CLASS(PrivateScript, EngineScriptBehaviour)
    KELTO_FIELD(private, int32_t, secret);
};

// Holds the same integers once as a List and once as an array, next to a nested object, so the
// forms can be compared within one script.
class ListScript : public EngineScriptBehaviour
{
    KELTO_MANAGED_CLASS(ListScript, EngineScriptBehaviour)
    KELTO_FIELD(public, Ref<List<int32_t>>, values);
    KELTO_FIELD(public, Ref<Array<int32_t>>, array);
    KELTO_FIELD(public, Ref<Holder>, holder);
};

// The interface is attached at registration, and the two methods do nothing but count, so the
// counters show which callback ran and how often.
class CallbackScript : public EngineScriptBehaviour
{
    KELTO_MANAGED_CLASS(CallbackScript, EngineScriptBehaviour)
    KELTO_FIELD(public, int32_t, value);
    KELTO_METHOD(public_virtual, void, OnBeforeSerialize, ());
    KELTO_METHOD(public_virtual, void, OnAfterDeserialize, ());
    static inline int s_Before = 0;
    static inline int s_After = 0;
};

// A serializable class with a field of its own type: that field is cut.
class FilterCasesHelper : public System::Object
{
    KELTO_MANAGED_CLASS(FilterCasesHelper, System::Object)
    KELTO_FIELD(public, int32_t, depth);
    // Reached from FilterCases::helper, this would open the same class again at every level, while
    // depth is an ordinary integer.
    KELTO_FIELD(public, Ref<FilterCasesHelper>, again);
};

// Nested classes the serializable-class test leaves out.
class AbstractHolder : public System::Object
{
    // An abstract class can't be instantiated, so a loader could not create an object to fill such
    // a field.
    KELTO_MANAGED_CLASS(AbstractHolder, System::Object)
    KELTO_FIELD(public, int32_t, value);
};
// Has the same single field as AbstractHolder and is not abstract; its registration places it in
// an unlisted assembly.
class ForeignHolder : public System::Object
{
    KELTO_MANAGED_CLASS(ForeignHolder, System::Object)
    KELTO_FIELD(public, int32_t, value);
};

// Fields no handler and no nested path takes, beside one that stays.
class FilterCases : public EngineScriptBehaviour
{
    // The parentheses round the Dictionary type below are needed: without them the preprocessor
    // would split the macro arguments at the comma between the two int32_t.
    KELTO_MANAGED_CLASS(FilterCases, EngineScriptBehaviour)
    KELTO_FIELD(public, (Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>>), table);
    KELTO_FIELD(public, Ref<AbstractHolder>, abstractHolder);
    KELTO_FIELD(public, Ref<ForeignHolder>, foreignHolder);
    KELTO_FIELD(public, Ref<System::Action<int32_t>>, handler);
    // Loose is unmarked, and putting it into an array does not change that for the element class.
    KELTO_FIELD(public, Ref<Array<Ref<Loose>>>, looseArray);
    KELTO_FIELD(public, Ref<FilterCasesHelper>, helper);
    // Comes last, after the fields that are dropped, so it also shows that skipping them does not
    // lose what follows.
    KELTO_FIELD(public, int32_t, kept);
};

// The streamed forms: a value of each single kind, then arrays and lists.
class StreamScript : public EngineScriptBehaviour
{
    // Two one-byte values stand before a four-byte one, so the position of count depends on
    // whether the stream pads small values.
    KELTO_MANAGED_CLASS(StreamScript, EngineScriptBehaviour)
    KELTO_FIELD(public, bool, flag);
    KELTO_FIELD(public, int8_t, tiny);
    KELTO_FIELD(public, int32_t, count);
    KELTO_FIELD(public, double, precise);
    KELTO_FIELD(public, Ref<String>, title);
    KELTO_FIELD(public, Mode, mode);
    KELTO_FIELD(public, Tint, tint);
    KELTO_FIELD(public, Matrix4x4, matrix);
    KELTO_FIELD(public, Color32, color32);
    KELTO_FIELD(public, Ref<Array<bool>>, switches);
    KELTO_FIELD(public, Ref<Array<Ref<String>>>, names);
    KELTO_FIELD(public, Ref<List<int32_t>>, values);
    // Eight-byte elements, here in a List and next in an array, beside the four-byte elements of
    // values.
    KELTO_FIELD(public, Ref<List<int64_t>>, longs);
    KELTO_FIELD(public, Ref<Array<int64_t>>, longArray);
    // Each element is a struct of structs with 16 floats, so two matrices make 32 floats.
    KELTO_FIELD(public, Ref<Array<Matrix4x4>>, matrices);
    KELTO_FIELD(public, Ref<Array<Ref<Holder>>>, holders);
    KELTO_FIELD(public, Ref<List<Inner>>, inners);
    KELTO_FIELD(public, Ref<AnimationCurve>, curve);
    // Each element is a wrapper with its own native pointer, so the data has to be fetched per
    // element and cannot be copied as one block.
    KELTO_FIELD(public, Ref<Array<Ref<Gradient>>>, gradients);
    KELTO_FIELD(public, Ref<Texture2D>, texture);
    KELTO_FIELD(public, Ref<Array<Ref<Texture2D>>>, textures);
};

// The two GUI value classes, single and in an array.
class StyleScript : public EngineScriptBehaviour
{
    // RectOffset and GUIStyle are both wrappers round a native object, so the array forms below
    // hold references to wrappers, not the values themselves.
    KELTO_MANAGED_CLASS(StyleScript, EngineScriptBehaviour)
    KELTO_FIELD(public, Ref<RectOffset>, margins);
    KELTO_FIELD(public, Ref<GUIStyle>, style);
    KELTO_FIELD(public, Ref<Array<Ref<GUIStyle>>>, styles);
    KELTO_FIELD(public, Ref<Array<Ref<RectOffset>>>, offsets);
};

// Registers the classes above (idempotent); call before a manager loads.
void RegisterScriptFieldTestClasses();
} // namespace ScriptFieldTest
