// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Input/Input.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/PlatformServices/TouchRecord.h"

#include <bit>

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
using IntKeyQuery = bool (*)(int32_t);
using NamedQuery = bool (*)(System::String*);
using NamedAxis = float (*)(System::String*);
using StringGetter = System::String* (*)();
using Vector3Out = void (*)(Vector3f*);
} // namespace

// The key goes through unchecked; the range test sits behind the internal call, which raises for
// -1 or 570. The two GetKey overloads bind to differently named calls, GetKeyInt and GetKeyString,
// so each string here must match its registration exactly.
bool Input::GetKey(int32_t key) { return KELTO_ICALL(IntKeyQuery, "KeltoEngine.Input::GetKeyInt(System.Int32)")(key); }

bool Input::GetKey(Ref<System::String> name)
{
    // Get() hands over the bare managed pointer, so a null name arrives as null and raises like an
    // unknown one, with an empty name in the message.
    return KELTO_ICALL(NamedQuery, "KeltoEngine.Input::GetKeyString(System.String)")(name.Get());
}

bool Input::GetKeyDown(int32_t key)
{
    return KELTO_ICALL(IntKeyQuery, "KeltoEngine.Input::GetKeyDownInt(System.Int32)")(key);
}

bool Input::GetKeyDown(Ref<System::String> name)
{
    return KELTO_ICALL(NamedQuery, "KeltoEngine.Input::GetKeyDownString(System.String)")(name.Get());
}

bool Input::GetKeyUp(int32_t key) { return KELTO_ICALL(IntKeyQuery, "KeltoEngine.Input::GetKeyUpInt(System.Int32)")(key); }

float Input::GetAxis(Ref<System::String> axisName)
{
    return KELTO_ICALL(NamedAxis, "KeltoEngine.Input::GetAxis(System.String)")(axisName.Get());
}

float Input::GetAxisRaw(Ref<System::String> axisName)
{
    return KELTO_ICALL(NamedAxis, "KeltoEngine.Input::GetAxisRaw(System.String)")(axisName.Get());
}

bool Input::GetButton(Ref<System::String> buttonName)
{
    return KELTO_ICALL(NamedQuery, "KeltoEngine.Input::GetButton(System.String)")(buttonName.Get());
}

bool Input::GetButtonDown(Ref<System::String> buttonName)
{
    return KELTO_ICALL(NamedQuery, "KeltoEngine.Input::GetButtonDown(System.String)")(buttonName.Get());
}

bool Input::GetButtonUp(Ref<System::String> buttonName)
{
    return KELTO_ICALL(NamedQuery, "KeltoEngine.Input::GetButtonUp(System.String)")(buttonName.Get());
}

bool Input::GetMouseButton(int32_t button)
{
    // Callers pass 0, not 323; the shift to a key code happens behind the call, which also has to
    // cope with sums that overflow, such as INT_MAX + 323.
    return KELTO_ICALL(IntKeyQuery, "KeltoEngine.Input::GetMouseButton(System.Int32)")(button);
}

bool Input::GetMouseButtonDown(int32_t button)
{
    return KELTO_ICALL(IntKeyQuery, "KeltoEngine.Input::GetMouseButtonDown(System.Int32)")(button);
}

bool Input::GetMouseButtonUp(int32_t button)
{
    return KELTO_ICALL(IntKeyQuery, "KeltoEngine.Input::GetMouseButtonUp(System.Int32)")(button);
}

void Input::ResetInputAxes() { KELTO_ICALL(void (*)(), "KeltoEngine.Input::ResetInputAxes()")(); }

Vector3 Input::get_mousePosition()
{
    // The call returns nothing and fills this local through the pointer, matching the Vector3& in
    // its signature. The bit_cast compiles only while Vector3f and Vector3 have the same size and
    // are trivially copyable.
    Vector3f value;
    KELTO_ICALL(Vector3Out, "KeltoEngine.Input::INTERNAL_get_mousePosition(KeltoEngine.Vector3&)")(&value);
    return std::bit_cast<Vector3>(value);
}

Vector3 Input::get_mouseScrollDelta()
{
    Vector3f value;
    KELTO_ICALL(Vector3Out, "KeltoEngine.Input::INTERNAL_get_mouseScrollDelta(KeltoEngine.Vector3&)")(&value);
    return std::bit_cast<Vector3>(value);
}

// A constant, not a query; get_mousePresent is its negation and so always false, even though the
// mouse calls keep answering.
bool Input::get_touchSupported() { return true; }

bool Input::get_mousePresent() { return !get_touchSupported(); }

bool Input::get_anyKey() { return KELTO_ICALL(bool (*)(), "KeltoEngine.Input::get_anyKey()")(); }

Ref<System::String> Input::get_inputString()
{
    return KELTO_ICALL(StringGetter, "KeltoEngine.Input::get_inputString()")();
}

int32_t Input::get_touchCount() { return KELTO_ICALL(int32_t (*)(), "KeltoEngine.Input::get_touchCount()")(); }

Touch Input::GetTouch(int32_t index)
{
    // The record comes back by value and is reinterpreted as a Touch. The compiler checks that the
    // sizes match but not the field order, so the two layouts must be changed together.
    const TouchRecord touch =
        KELTO_ICALL(TouchRecord (*)(int32_t), "KeltoEngine.Input::GetTouch(System.Int32)")(index);
    return std::bit_cast<Touch>(touch);
}

Ref<Array<Touch>> Input::get_touches()
{
    // Read once, so the array length and the loop bound agree. With no touches the result is an
    // empty array, not null. Each call allocates a new array; get_touchCount with GetTouch avoids
    // that.
    const int32_t count = get_touchCount();
    Ref<Array<Touch>> touches = Array<Touch>::New(count);
    for (int32_t i = 0; i < count; ++i)
        touches->At(i) = GetTouch(i);
    return touches;
}

void Input::set_imeCompositionMode(IMECompositionMode value)
{
    KELTO_ICALL(void (*)(int32_t), "KeltoEngine.Input::set_imeCompositionMode(KeltoEngine.IMECompositionMode)")(
        static_cast<int32_t>(value));
}

Ref<System::String> Input::get_compositionString()
{
    return KELTO_ICALL(StringGetter, "KeltoEngine.Input::get_compositionString()")();
}

void Input::set_compositionCursorPos(Vector2 value)
{
    // The call receives the address of this local, which is gone once the setter returns, so the
    // receiver has to copy the value during the call.
    const Vector2f position = std::bit_cast<Vector2f>(value);
    KELTO_ICALL(void (*)(const Vector2f*),
                "KeltoEngine.Input::INTERNAL_set_compositionCursorPos(KeltoEngine.Vector2&)")(&position);
}
} // namespace KeltoEngine

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::TouchPhase, "KeltoEngine", "KeltoEngine", "TouchPhase") {}
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::IMECompositionMode, "KeltoEngine", "KeltoEngine", "IMECompositionMode") {}
KELTO_REGISTER_CLASS(KeltoEngine::Touch, "KeltoEngine", "KeltoEngine", "Touch") {}
// A C# static class: abstract and sealed.
KELTO_REGISTER_CLASS(KeltoEngine::Input, "KeltoEngine", "KeltoEngine", "Input")
{
    c.Abstract().Sealed();
}
