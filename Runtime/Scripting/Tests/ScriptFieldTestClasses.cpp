/*
 * Gives the managed test classes their constructor and callback bodies and registers each type
 * under an assembly, a namespace and a managed name. The wrapper constructors build a native
 * object and keep its address in m_Ptr, while the callback methods only bump static counters that
 * a test can read. The braces after a registration macro hold the traits of that class, such as
 * serializable, abstract, an attribute or an interface, and these traits decide how the field
 * rules treat it. RegisterScriptFieldTestClasses touches the classes one by one and has to run
 * before a manager loads.
 */
#include "Runtime/Scripting/Tests/ScriptFieldTestClasses.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"

#include "Runtime/IMGUI/GUIStyle.h"

#include <deque>

namespace ScriptFieldTest
{
// A constructed Holder shows 2.5 here, so it can be told from one whose weight was left at zero.
// The icon reference is not touched.
void Holder::ctor() { weight = 2.5f; }
// The native values live as long as the test program: the wrappers have no
// finalizer here.
void AnimationCurve::ctor()
{
    // A deque keeps its existing elements in place when emplace_back adds one, so addresses
    // already stored in m_Ptr stay valid. A vector could move them on growth and leave earlier
    // wrappers dangling.
    static std::deque<::AnimationCurve> s_Natives;
    m_Ptr = &s_Natives.emplace_back();
}
void Gradient::ctor()
{
    // The leading :: picks the engine's native Gradient; without it the name would mean the
    // managed wrapper of this namespace.
    static std::deque<::Gradient> s_Natives;
    m_Ptr = &s_Natives.emplace_back();
}
void RectOffset::ctor()
{
    static std::deque<::RectOffset> s_Natives;
    m_Ptr = &s_Natives.emplace_back();
}
void GUIStyle::ctor()
{
    static std::deque<::GUIStyle> s_Natives;
    m_Ptr = &s_Natives.emplace_back();
}
// The counter is static and nothing here resets it, so a check needs the value from before the
// call, or has to zero it first.
void GUIStyle::InternalOnAfterDeserialize() { ++s_AfterDeserialize; }
// Counts calls over all CallbackScript objects together, not per object.
void CallbackScript::OnBeforeSerialize() { ++s_Before; }
void CallbackScript::OnAfterDeserialize() { ++s_After; }

// The class pointers that GetClass returns are dropped, as only the effect of asking for each
// class is wanted. Engine types come first, then the nested classes and bases ahead of the scripts
// that use them. A new test class needs a line here as well as a registration macro below.
void RegisterScriptFieldTestClasses()
{
    Vector2::GetClass();
    Vector3::GetClass();
    Vector4::GetClass();
    Quaternion::GetClass();
    Rect::GetClass();
    Matrix4x4::GetClass();
    Bounds::GetClass();
    Color::GetClass();
    Color32::GetClass();
    LayerMask::GetClass();
    AnimationCurve::GetClass();
    Gradient::GetClass();
    RectOffset::GetClass();
    GUIStyle::GetClass();
    Texture2D::GetClass();
    SerializeFieldAttribute::GetClass();
    SerializePrivateVariablesAttribute::GetClass();
    ISerializationCallbackReceiver::GetClass();
    Inner::GetClass();
    Holder::GetClass();
    Loose::GetClass();
    KindsBase::GetClass();
    FieldKinds::GetClass();
    // CycleB and CycleC name each other in their fields, so no order could put each one after the
    // class it refers to.
    CycleB::GetClass();
    CycleC::GetClass();
    CycleScript::GetClass();
    PrivateScript::GetClass();
    ListScript::GetClass();
    CallbackScript::GetClass();
    FilterCasesHelper::GetClass();
    AbstractHolder::GetClass();
    ForeignHolder::GetClass();
    FilterCases::GetClass();
    StreamScript::GetClass();
    StyleScript::GetClass();
}
} // namespace ScriptFieldTest

using namespace ScriptFieldTest;

// The strings are the assembly, the namespace and the class name on the managed side. The C++
// namespace ScriptFieldTest does not appear in them, so a lookup by name has to use these strings.
KELTO_REGISTER_CLASS(ScriptFieldTest::Vector2, "KeltoEngine", "KeltoEngine", "Vector2") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::Vector3, "KeltoEngine", "KeltoEngine", "Vector3") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::Vector4, "KeltoEngine", "KeltoEngine", "Vector4") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::Quaternion, "KeltoEngine", "KeltoEngine", "Quaternion") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::Rect, "KeltoEngine", "KeltoEngine", "Rect") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::Matrix4x4, "KeltoEngine", "KeltoEngine", "Matrix4x4") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::Bounds, "KeltoEngine", "KeltoEngine", "Bounds") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::Color, "KeltoEngine", "KeltoEngine", "Color") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::Color32, "KeltoEngine", "KeltoEngine", "Color32") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::LayerMask, "KeltoEngine", "KeltoEngine", "LayerMask") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::AnimationCurve, "KeltoEngine", "KeltoEngine", "AnimationCurve") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::Gradient, "KeltoEngine", "KeltoEngine", "Gradient") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::RectOffset, "KeltoEngine", "KeltoEngine", "RectOffset") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::GUIStyle, "KeltoEngine", "KeltoEngine", "GUIStyle") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::Texture2D, "KeltoEngine", "KeltoEngine", "Texture2D") {}
// The managed name leaves out the Attribute ending of the C++ class, and so does the next
// registration.
KELTO_REGISTER_CLASS(ScriptFieldTest::SerializeFieldAttribute, "KeltoEngine", "KeltoEngine", "SerializeField") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::SerializePrivateVariablesAttribute, "KeltoEngine", "KeltoEngine",
                     "SerializePrivateVariables")
{
}
KELTO_REGISTER_INTERFACE(ScriptFieldTest::ISerializationCallbackReceiver, "KeltoEngine", "KeltoEngine",
                         "ISerializationCallbackReceiver")
{
}
KELTO_REGISTER_VALUE_TYPE(ScriptFieldTest::Mode, "Assembly-CSharp", "FieldTests", "Mode") {}
KELTO_REGISTER_VALUE_TYPE(ScriptFieldTest::Tint, "Assembly-CSharp", "FieldTests", "Tint") {}
KELTO_REGISTER_VALUE_TYPE(ScriptFieldTest::Wide, "Assembly-CSharp", "FieldTests", "Wide") {}
// The body runs with c as the builder of this class. Without the serializable mark Inner would be
// treated like Loose below.
KELTO_REGISTER_CLASS(ScriptFieldTest::Inner, "Assembly-CSharp", "FieldTests", "Inner") { c.Serializable(); }
KELTO_REGISTER_CLASS(ScriptFieldTest::Holder, "Assembly-CSharp", "FieldTests", "Holder") { c.Serializable(); }
KELTO_REGISTER_CLASS(ScriptFieldTest::Loose, "Assembly-CSharp", "FieldTests", "Loose") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::KindsBase, "Assembly-CSharp", "FieldTests", "KindsBase") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::FieldKinds, "Assembly-CSharp", "FieldTests", "FieldKinds") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::CycleB, "Assembly-CSharp", "FieldTests", "CycleB") { c.Serializable(); }
KELTO_REGISTER_CLASS(ScriptFieldTest::CycleC, "Assembly-CSharp", "FieldTests", "CycleC") { c.Serializable(); }
KELTO_REGISTER_CLASS(ScriptFieldTest::CycleScript, "Assembly-CSharp", "FieldTests", "CycleScript") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::PrivateScript, "Assembly-CSharp", "FieldTests", "PrivateScript")
{
    // The attribute sits on the class, so the private field needs none of its own.
    c.Attribute<SerializePrivateVariablesAttribute>();
}
KELTO_REGISTER_CLASS(ScriptFieldTest::ListScript, "Assembly-CSharp", "FieldTests", "ListScript") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::StreamScript, "Assembly-CSharp", "FieldTests", "StreamScript") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::StyleScript, "Assembly-CSharp", "FieldTests", "StyleScript") {}
KELTO_REGISTER_CLASS(ScriptFieldTest::CallbackScript, "Assembly-CSharp", "FieldTests", "CallbackScript")
{
    // Declaring the two methods in the class is not enough; this line is what ties the class to
    // the callback interface.
    c.Implements<ISerializationCallbackReceiver>();
}
KELTO_REGISTER_CLASS(ScriptFieldTest::FilterCasesHelper, "Assembly-CSharp", "FieldTests", "FilterCasesHelper")
{
    c.Serializable();
}
KELTO_REGISTER_CLASS(ScriptFieldTest::AbstractHolder, "Assembly-CSharp", "FieldTests", "AbstractHolder")
{
    c.Serializable();
    // It is marked serializable too, so being abstract is what sets it apart from Holder.
    c.Abstract();
}
// An assembly the scripting manager does not list.
KELTO_REGISTER_CLASS(ScriptFieldTest::ForeignHolder, "Plugin-Unlisted", "FieldTests", "ForeignHolder")
{
    // With the serializable mark in place, the assembly name is what sets this class apart from
    // the ones that are kept.
    c.Serializable();
}
KELTO_REGISTER_CLASS(ScriptFieldTest::FilterCases, "Assembly-CSharp", "FieldTests", "FilterCases") {}
