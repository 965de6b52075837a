#pragma once
// KeltoEngine.TouchScreenKeyboard: the device's on-screen keyboard as a
// script opens it. Opening shows the shell's one keyboard; the object keeps
// what is needed to show it again (active = true) and reads the keyboard's
// text and its done and canceled flags. A keyboard object whose record is
// gone answers "" and false and never raises.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
KELTO_ENUM(TouchScreenKeyboardType, int32_t, Default = 0, ASCIICapable = 1, NumbersAndPunctuation = 2, URL = 3,
           NumberPad = 4, PhonePad = 5, NamePhonePad = 6, EmailAddress = 7)

// What the constructor hands to native code, zero-filled, then written in
// this order; the flags are 1 or 0.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    KELTO_VALUE_STRUCT(TouchScreenKeyboard_InternalConstructorHelperArguments)
    KELTO_FIELD(public, uint32_t, keyboardType);
    KELTO_FIELD(public, uint32_t, autocorrection);
    KELTO_FIELD(public, uint32_t, multiline);
    KELTO_FIELD(public, uint32_t, secure);
    KELTO_FIELD(public, uint32_t, alert);
};

class TouchScreenKeyboard : public System::Object
{
    KELTO_MANAGED_CLASS(TouchScreenKeyboard, System::Object)

    KELTO_FIELD(private, void*, m_NativePtr);

    KELTO_CTOR(public, (Aotrun::Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                        bool multiline, bool secure, bool alert, Aotrun::Ref<System::String> textPlaceholder));

    KELTO_METHOD(public_static, Aotrun::Ref<TouchScreenKeyboard>, Open,
                 (Aotrun::Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                  bool multiline, bool secure, bool alert, Aotrun::Ref<System::String> textPlaceholder));
    // alert false and an empty placeholder.
    KELTO_METHOD(public_static, Aotrun::Ref<TouchScreenKeyboard>, Open,
                 (Aotrun::Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                  bool multiline, bool secure));
    // secure false, alert false and an empty placeholder.
    KELTO_METHOD(public_static, Aotrun::Ref<TouchScreenKeyboard>, Open,
                 (Aotrun::Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                  bool multiline));
    // The full form's declared defaults (type Default, autocorrection true,
    // multiline, secure and alert false, placeholder ""), as a caller that
    // leaves arguments out gets them; not methods of their own.
    static Aotrun::Ref<TouchScreenKeyboard> Open(Aotrun::Ref<System::String> text)
    {
        return Open(text, TouchScreenKeyboardType::Default);
    }
    static Aotrun::Ref<TouchScreenKeyboard> Open(Aotrun::Ref<System::String> text,
                                                 TouchScreenKeyboardType keyboardType)
    {
        return Open(text, keyboardType, true);
    }
    static Aotrun::Ref<TouchScreenKeyboard> Open(Aotrun::Ref<System::String> text,
                                                 TouchScreenKeyboardType keyboardType, bool autocorrection)
    {
        return Open(text, keyboardType, autocorrection, false, false, false, System::String::Empty());
    }
    static Aotrun::Ref<TouchScreenKeyboard> Open(Aotrun::Ref<System::String> text,
                                                 TouchScreenKeyboardType keyboardType, bool autocorrection,
                                                 bool multiline, bool secure, bool alert)
    {
        return Open(text, keyboardType, autocorrection, multiline, secure, alert, System::String::Empty());
    }

    KELTO_METHOD(public, Aotrun::Ref<System::String>, get_text, ());
    KELTO_METHOD(public, void, set_text, (Aotrun::Ref<System::String> value));
    KELTO_METHOD(public_static, void, set_hideInput, (bool value));
    KELTO_METHOD(public, bool, get_active, ());
    KELTO_METHOD(public, void, set_active, (bool value));
    KELTO_METHOD(public, bool, get_done, ());
    KELTO_METHOD(public, bool, get_wasCanceled, ());
    // Lets the record go now (the finalizer does it otherwise).
    KELTO_METHOD(public, void, Destroy, ());

protected:
    void Finalize() override;
};
} // namespace KeltoEngine
KELTO_VALUE_TYPE(KeltoEngine::TouchScreenKeyboardType)
