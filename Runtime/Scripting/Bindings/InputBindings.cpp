// Internal calls of KeltoEngine.Input: keys, virtual axes and buttons, the
// touch-driven mouse and typed text from the input manager; touches from the
// platform layer's per-frame touch snapshot. Without an input manager every
// query reads as nothing pressed, 0 and "".
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/PlatformServices/TouchInput.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/KeyNames.h"

#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>
#include <string>

namespace
{
// Picks which of the input manager's key bit sets TestKey reads, so the by-code, by-name and
// mouse-button queries can share one lookup.
enum class KeySet
{
    HeldOrDown,
    Down,
    Up,
};

// Shared end point of the key and mouse-button queries. Code 0 is dealt with by the callers, and
// without an input manager the answer is false.
bool TestKey(int32_t code, KeySet set)
{
    const InputManager* input = GetInputManager();
    if (!input)
        return false;
    switch (set)
    {
    // A key counts as held when it is in either set, so one that is so far marked only as down
    // still reads as pressed.
    case KeySet::HeldOrDown:
        return input->GetKeysHeld().Test(code) || input->GetKeysDown().Test(code);
    case KeySet::Down:
        return input->GetKeysDown().Test(code);
    case KeySet::Up:
        return input->GetKeysUp().Test(code);
    }
    // Reached only by a value outside the three enumerators; it gives every path a return value.
    return false;
}

// Scripts pass KeyCode values: 0 is no key, anything outside the table is a
// bad enum value.
bool TestKeyCode(int32_t code, KeySet set)
{
    // Tested before the range check, so asking for no key is a quiet false and not an error.
    if (code == 0)
        return false;
    // Valid codes run from 1 to kKeyCodeCount - 1 at this point. The check comes before TestKey
    // looks for the input manager, so a bad code raises even when there is no manager.
    if (code < 0 || code >= kKeyCodeCount)
        RaiseKeltoException("Invalid KeyCode enum.");
    return TestKey(code, set);
}

// Turns the name into a key code and then follows the same path as a numeric query. Here code 0
// means the name was not recognised and raises, while TestKeyCode answers false for a 0 passed in
// as a number.
bool TestKeyName(System::String* name, KeySet set)
{
    // Kept in a local because the error message below still needs its characters.
    const std::string text = ICallStringArg(name).ToUTF8();
    const int32_t code = StringToKeyCode(text);
    if (code == 0)
        RaiseKeltoException("Input Key named: %s is unknown", text.c_str());
    return TestKey(code, set);
}

// Buttons 0..6 exist; any other index reads as not pressed rather than
// reading beyond the key table (KeyBitSet tests the range).
bool TestMouseButton(int32_t button, KeySet set)
{
    // The sum is made in 64 bits so that a huge index cannot overflow: button 2147483647 gives a
    // code far above kKeyCodeCount and reads as not pressed, where a 32-bit sum could overflow.
    const int64_t code = int64_t{kFirstMouseButtonKeyCode} + button;
    if (code < 0 || code >= kKeyCodeCount)
        return false;
    // The narrowing loses nothing, since the code is now known to lie in 0..kKeyCodeCount - 1.
    return TestKey(static_cast<int32_t>(code), set);
}

// The key queries differ only in how the key is given and which set is read; GetKey uses
// HeldOrDown, so it is already true while the key is just marked as down.
bool Input_CUSTOM_GetKeyInt(int32_t key) { return TestKeyCode(key, KeySet::HeldOrDown); }
bool Input_CUSTOM_GetKeyString(System::String* name) { return TestKeyName(name, KeySet::HeldOrDown); }
bool Input_CUSTOM_GetKeyUpInt(int32_t key) { return TestKeyCode(key, KeySet::Up); }
bool Input_CUSTOM_GetKeyDownInt(int32_t key) { return TestKeyCode(key, KeySet::Down); }
bool Input_CUSTOM_GetKeyDownString(System::String* name) { return TestKeyName(name, KeySet::Down); }

// Runs query on the input manager, or returns fallback without calling query when there is none.
// The fallback parameter takes its type from the query's result, so both outcomes share one type;
// the decltype is not evaluated and makes no call.
template<class Query>
auto AskInput(Query&& query, decltype(query(*GetInputManager())) fallback)
{
    const InputManager* input = GetInputManager();
    return input ? query(*input) : fallback;
}

// The lambda may capture text by reference because AskInput calls it before returning.
float Input_CUSTOM_GetAxis(System::String* name)
{
    const std::string text = ICallStringArg(name).ToUTF8();
    return AskInput([&](const InputManager& input) { return input.GetAxis(text); }, 0.0f);
}

float Input_CUSTOM_GetAxisRaw(System::String* name)
{
    const std::string text = ICallStringArg(name).ToUTF8();
    return AskInput([&](const InputManager& input) { return input.GetAxisRaw(text); }, 0.0f);
}

// Virtual buttons are looked up by name in the input manager and do not pass through TestKey, so
// the key-name error does not apply here.
bool Input_CUSTOM_GetButton(System::String* name)
{
    const std::string text = ICallStringArg(name).ToUTF8();
    return AskInput([&](const InputManager& input) { return input.GetButton(text); }, false);
}

bool Input_CUSTOM_GetButtonDown(System::String* name)
{
    const std::string text = ICallStringArg(name).ToUTF8();
    return AskInput([&](const InputManager& input) { return input.GetButtonDown(text); }, false);
}

bool Input_CUSTOM_GetButtonUp(System::String* name)
{
    const std::string text = ICallStringArg(name).ToUTF8();
    return AskInput([&](const InputManager& input) { return input.GetButtonUp(text); }, false);
}

bool Input_CUSTOM_GetMouseButton(int32_t button) { return TestMouseButton(button, KeySet::HeldOrDown); }
bool Input_CUSTOM_GetMouseButtonDown(int32_t button) { return TestMouseButton(button, KeySet::Down); }
bool Input_CUSTOM_GetMouseButtonUp(int32_t button) { return TestMouseButton(button, KeySet::Up); }

// The platform's input-reset hook is empty on this platform.
void Input_CUSTOM_ResetInputAxes() {}

// The result goes out through a pointer. The manager's position has two components, so z is set to
// 0: (120, 45) becomes (120, 45, 0).
void Input_CUSTOM_INTERNAL_get_mousePosition(Vector3f* value)
{
    const Vector2f position = AskInput([](const InputManager& input) { return input.GetMousePosition(); },
                                       Vector2f(0.0f, 0.0f));
    *value = Vector3f(position.x, position.y, 0.0f);
}

void Input_CUSTOM_INTERNAL_get_mouseScrollDelta(Vector3f* value)
{
    const Vector2f delta = AskInput([](const InputManager& input) { return input.GetMouseScrollDelta(); },
                                    Vector2f(0.0f, 0.0f));
    *value = Vector3f(delta.x, delta.y, 0.0f);
}

bool Input_Get_Custom_PropAnyKey()
{
    return AskInput([](const InputManager& input) { return input.GetAnyKey(); }, false);
}

// Without an input manager the script receives an empty string object built from std::string().
System::String* Input_Get_Custom_PropInputString()
{
    InputManager* input = GetInputManager();
    return CreateScriptingString(input ? input->GetInputString() : std::string());
}

// Valid indices are 0..count - 1: with two touches, 0 and 1 are accepted and 2 raises. The data
// comes from the touch snapshot, so no input manager is needed.
TouchRecord Input_CUSTOM_GetTouch(int32_t index)
{
    if (index < 0 || index >= GetTouchCount())
        RaiseKeltoException("Index out of bounds.");
    TouchRecord touch{};
    // A failure here is reported apart from a bad index, because the index has already passed the
    // count check.
    if (!GetTouch(index, touch))
        RaiseKeltoException("Internal error.");
    return touch;
}

int32_t Input_Get_Custom_PropTouchCount() { return GetTouchCount(); }

// Without an input manager the new mode is dropped, not stored for later.
void Input_Set_Custom_PropImeCompositionMode(int32_t mode)
{
    if (InputManager* input = GetInputManager())
        input->SetImeCompositionMode(mode);
}

System::String* Input_Get_Custom_PropCompositionString()
{
    InputManager* input = GetInputManager();
    return CreateScriptingString(input ? input->GetCompositionString() : std::string());
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f* position)
{
    if (InputManager* input = GetInputManager())
        input->SetCompositionCursorPos(*position);
}
} // namespace

// The stubs stand outside the unnamed namespace because they must be the global functions declared
// in InternalCallRegistrations.h. The functions they register can stay local to this file, since
// only their addresses are passed on.
KELTO_REGISTER_ICALL(Input, GetKeyInt, Input_CUSTOM_GetKeyInt)
KELTO_REGISTER_ICALL(Input, GetKeyString, Input_CUSTOM_GetKeyString)
KELTO_REGISTER_ICALL(Input, GetKeyUpInt, Input_CUSTOM_GetKeyUpInt)
KELTO_REGISTER_ICALL(Input, GetKeyDownInt, Input_CUSTOM_GetKeyDownInt)
KELTO_REGISTER_ICALL(Input, GetKeyDownString, Input_CUSTOM_GetKeyDownString)
KELTO_REGISTER_ICALL(Input, GetAxis, Input_CUSTOM_GetAxis)
KELTO_REGISTER_ICALL(Input, GetAxisRaw, Input_CUSTOM_GetAxisRaw)
KELTO_REGISTER_ICALL(Input, GetButton, Input_CUSTOM_GetButton)
KELTO_REGISTER_ICALL(Input, GetButtonDown, Input_CUSTOM_GetButtonDown)
KELTO_REGISTER_ICALL(Input, GetButtonUp, Input_CUSTOM_GetButtonUp)
KELTO_REGISTER_ICALL(Input, GetMouseButton, Input_CUSTOM_GetMouseButton)
KELTO_REGISTER_ICALL(Input, GetMouseButtonDown, Input_CUSTOM_GetMouseButtonDown)
KELTO_REGISTER_ICALL(Input, GetMouseButtonUp, Input_CUSTOM_GetMouseButtonUp)
KELTO_REGISTER_ICALL(Input, ResetInputAxes, Input_CUSTOM_ResetInputAxes)
KELTO_REGISTER_ICALL(Input, INTERNAL_get_mousePosition, Input_CUSTOM_INTERNAL_get_mousePosition)
KELTO_REGISTER_ICALL(Input, INTERNAL_get_mouseScrollDelta, Input_CUSTOM_INTERNAL_get_mouseScrollDelta)
KELTO_REGISTER_ICALL(Input, get_anyKey, Input_Get_Custom_PropAnyKey)
KELTO_REGISTER_ICALL(Input, get_inputString, Input_Get_Custom_PropInputString)
KELTO_REGISTER_ICALL(Input, GetTouch, Input_CUSTOM_GetTouch)
KELTO_REGISTER_ICALL(Input, get_touchCount, Input_Get_Custom_PropTouchCount)
KELTO_REGISTER_ICALL(Input, set_imeCompositionMode, Input_Set_Custom_PropImeCompositionMode)
KELTO_REGISTER_ICALL(Input, get_compositionString, Input_Get_Custom_PropCompositionString)
KELTO_REGISTER_ICALL(Input, INTERNAL_set_compositionCursorPos, Input_CUSTOM_INTERNAL_set_compositionCursorPos)
