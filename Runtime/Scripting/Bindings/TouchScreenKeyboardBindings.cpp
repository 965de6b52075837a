// Internal calls of KeltoEngine.TouchScreenKeyboard over the shell's one
// keyboard. The managed keyboard's "m_Ptr" holds the record needed to show
// it again; without a record the queries answer "" and false, the commands
// do nothing, and nothing raises.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingNativePointer.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/IPhone/ScreenKeyboard.h"

#include <cstdint>
#include <string>

namespace
{
struct KeyboardRecord
{
    int32_t keyboardType = 0;
    std::string placeholder;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};

KeyboardRecord* RecordOf(System::Object* self) { return static_cast<KeyboardRecord*>(GetScriptingNativePointer(self)); }

ScreenKeyboardRequest RequestOf(const KeyboardRecord& record, const std::string& text)
{
    ScreenKeyboardRequest request;
    request.keyboardType = record.keyboardType;
    request.autocorrection = record.autocorrection;
    request.multiline = record.multiline;
    request.secure = record.secure;
    request.alert = record.alert;
    request.text = text;
    request.placeholder = record.placeholder;
    return request;
}

void TouchScreenKeyboard_CUSTOM_Destroy(System::Object* self);

void TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper(System::Object* self,
                                                                               const ScreenKeyboardArguments* arguments,
                                                                               System::String* text,
                                                                               System::String* placeholder)
{
    void** field = GetScriptingNativePointerField(self);
    if (!field || !arguments)
        return;
    TouchScreenKeyboard_CUSTOM_Destroy(self);
    auto* record = new KeyboardRecord();
    record->keyboardType = arguments->keyboardType;
    record->placeholder = ICallStringArg(placeholder).ToUTF8();
    record->autocorrection = arguments->autocorrection != 0;
    record->multiline = arguments->multiline != 0;
    record->secure = arguments->secure != 0;
    record->alert = arguments->alert != 0;
    *field = record;
    ShowScreenKeyboard(RequestOf(*record, ICallStringArg(text).ToUTF8()));
}

void TouchScreenKeyboard_CUSTOM_Destroy(System::Object* self)
{
    void** field = GetScriptingNativePointerField(self);
    if (!field || !*field)
        return;
    delete static_cast<KeyboardRecord*>(*field);
    *field = nullptr;
}

System::String* TouchScreenKeyboard_Get_Custom_PropText(System::Object* self)
{
    return CreateScriptingString(RecordOf(self) ? GetScreenKeyboardText() : std::string());
}

void TouchScreenKeyboard_Set_Custom_PropText(System::Object* self, System::String* text)
{
    if (RecordOf(self))
        SetScreenKeyboardText(ICallStringArg(text).ToUTF8());
}

void TouchScreenKeyboard_Set_Custom_PropHideInput(bool hide) { SetScreenKeyboardHideInput(hide); }

bool TouchScreenKeyboard_Get_Custom_PropActive(System::Object* self)
{
    return RecordOf(self) && IsScreenKeyboardActive();
}

void TouchScreenKeyboard_Set_Custom_PropActive(System::Object* self, bool active)
{
    const KeyboardRecord* record = RecordOf(self);
    if (!record)
        return;
    if (active)
        ShowScreenKeyboard(RequestOf(*record, std::string()));
    else
        HideScreenKeyboard();
}

bool TouchScreenKeyboard_Get_Custom_PropDone(System::Object* self) { return RecordOf(self) && IsScreenKeyboardDone(); }

bool TouchScreenKeyboard_Get_Custom_PropWasCanceled(System::Object* self)
{
    return RecordOf(self) && WasScreenKeyboardCanceled();
}
} // namespace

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
