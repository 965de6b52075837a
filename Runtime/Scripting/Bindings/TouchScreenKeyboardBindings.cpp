// Internal calls of KeltoEngine.TouchScreenKeyboard over the shell's one
// keyboard. The managed keyboard's "m_Ptr" holds its NativeKeyboard; without
// one the queries answer "" and false, the commands do nothing, and nothing
// raises.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingNativePointer.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/PlatformServices/NativeKeyboard.h"

#include <cstdint>
#include <string>

namespace
{
// Gives null when the managed object holds no record, and the calls below use that as their test.
// The cast from void* is unchecked: it holds because the constructor helper stores nothing but a
// NativeKeyboard in the field.
NativeKeyboard* KeyboardOf(System::Object* self)
{
    return static_cast<NativeKeyboard*>(GetScriptingNativePointer(self));
}

void TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper(System::Object* self,
                                                                               const ScreenKeyboardArguments* arguments,
                                                                               System::String* text,
                                                                               System::String* placeholder)
{
    // Fetches the address of the field and not its value, since the record in it is about to be
    // replaced. Without a field there is nowhere to keep a new record, so none is made.
    void** field = GetScriptingNativePointerField(self);
    if (!field || !arguments)
        return;
    // Any earlier record goes first, so running the constructor twice on one object does not leak
    // it. The order matters: after the next step, this would free the new record.
    FreeManagedOwnedRecord<NativeKeyboard>(field);
    AdoptManagedOwnedRecord(field, new NativeKeyboard(*arguments, ICallStringArg(text).ToUTF8(),
                                                      ICallStringArg(placeholder).ToUTF8()));
}

// An object without the field is left alone. The field's address is passed on, as in the
// constructor helper, so that the release works on the field itself.
void TouchScreenKeyboard_CUSTOM_Destroy(System::Object* self)
{
    if (void** field = GetScriptingNativePointerField(self))
        FreeManagedOwnedRecord<NativeKeyboard>(field);
}

System::String* TouchScreenKeyboard_Get_Custom_PropText(System::Object* self)
{
    // The record only decides whether there is an answer; the text is that of the shell's one
    // keyboard. Two managed keyboards that both hold a record therefore read the same text.
    return CreateScriptingString(KeyboardOf(self) ? GetScreenKeyboardText() : std::string());
}

void TouchScreenKeyboard_Set_Custom_PropText(System::Object* self, System::String* text)
{
    // The same test guards the write, so an object without a record cannot change the text another
    // one is editing.
    if (KeyboardOf(self))
        SetScreenKeyboardText(ICallStringArg(text).ToUTF8());
}

// Takes no object, so it applies to the shell's keyboard whether or not a managed keyboard holds a
// record.
void TouchScreenKeyboard_Set_Custom_PropHideInput(bool hide) { SetScreenKeyboardHideInput(hide); }

bool TouchScreenKeyboard_Get_Custom_PropActive(System::Object* self)
{
    return KeyboardOf(self) && IsScreenKeyboardActive();
}

void TouchScreenKeyboard_Set_Custom_PropActive(System::Object* self, bool active)
{
    // Goes through the record itself, unlike the query above, which asks the shell.
    if (NativeKeyboard* keyboard = KeyboardOf(self))
        keyboard->SetActive(active);
}

bool TouchScreenKeyboard_Get_Custom_PropDone(System::Object* self) { return KeyboardOf(self) && IsScreenKeyboardDone(); }

bool TouchScreenKeyboard_Get_Custom_PropWasCanceled(System::Object* self)
{
    return KeyboardOf(self) && WasScreenKeyboardCanceled();
}
} // namespace

// Each line ties a managed method name to its handler. The names differ on purpose of lookup:
// scripts ask for get_text, while the handler can have a C++ name of its own.
KELTO_REGISTER_ICALL(TouchScreenKeyboard, TouchScreenKeyboard_InternalConstructorHelper,
                     TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper)
KELTO_REGISTER_ICALL(TouchScreenKeyboard, Destroy, TouchScreenKeyboard_CUSTOM_Destroy)
KELTO_REGISTER_ICALL(TouchScreenKeyboard, get_text, TouchScreenKeyboard_Get_Custom_PropText)
KELTO_REGISTER_ICALL(TouchScreenKeyboard, set_text, TouchScreenKeyboard_Set_Custom_PropText)
KELTO_REGISTER_ICALL(TouchScreenKeyboard, set_hideInput, TouchScreenKeyboard_Set_Custom_PropHideInput)
KELTO_REGISTER_ICALL(TouchScreenKeyboard, get_active, TouchScreenKeyboard_Get_Custom_PropActive)
KELTO_REGISTER_ICALL(TouchScreenKeyboard, set_active, TouchScreenKeyboard_Set_Custom_PropActive)
KELTO_REGISTER_ICALL(TouchScreenKeyboard, get_done, TouchScreenKeyboard_Get_Custom_PropDone)
KELTO_REGISTER_ICALL(TouchScreenKeyboard, get_wasCanceled, TouchScreenKeyboard_Get_Custom_PropWasCanceled)
