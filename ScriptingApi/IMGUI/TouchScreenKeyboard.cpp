// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/IMGUI/TouchScreenKeyboard.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Runtime/PlatformServices/ScreenKeyboard.h"

#include <cstddef>

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
using KeyboardFlag = bool (*)(System::Object*);
using Arguments = TouchScreenKeyboard_InternalConstructorHelperArguments;
// The constructor passes Arguments to native code through a reinterpret_cast, so both structs need
// the same layout. These checks compare the total size and the place of the last field, not the
// order of the fields between, so a change to one struct must be made in the other too.
static_assert(sizeof(Arguments) == sizeof(ScreenKeyboardArguments));
static_assert(offsetof(Arguments, alert) == offsetof(ScreenKeyboardArguments, alert));
} // namespace

// Packs the type and flags into one block and hands it to the native helper, with the two strings
// passed beside it. This body does not set m_NativePtr itself.
void TouchScreenKeyboard::ctor(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                               bool multiline, bool secure, bool alert, Ref<System::String> textPlaceholder)
{
    Arguments arguments{};
    // The enum is signed and the field unsigned; the values 0 to 7 convert unchanged, so
    // EmailAddress arrives as 7.
    arguments.keyboardType = static_cast<uint32_t>(keyboardType);
    arguments.autocorrection = autocorrection ? 1 : 0;
    arguments.multiline = multiline ? 1 : 0;
    arguments.secure = secure ? 1 : 0;
    arguments.alert = alert ? 1 : 0;
    // The signature text is the lookup key, and the function pointer type has to agree with it by
    // hand: the "&" after the arguments type is the pointer parameter, and the object itself comes
    // first without being named in the text.
    KELTO_ICALL(void (*)(System::Object*, const ScreenKeyboardArguments*, System::String*, System::String*),
                "KeltoEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper("
                "KeltoEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)")(
        this, reinterpret_cast<const ScreenKeyboardArguments*>(&arguments), text.Get(), textPlaceholder.Get());
}

// The shorter forms, here and in the header, all end in this one, so this is the single place that
// constructs the object. Open(text) gets here by way of the type and autocorrection forms.
Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType,
                                                   bool autocorrection, bool multiline, bool secure, bool alert,
                                                   Ref<System::String> textPlaceholder)
{
    return New<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType,
                                                   bool autocorrection, bool multiline, bool secure)
{
    return Open(text, keyboardType, autocorrection, multiline, secure, false, System::String::Empty());
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType,
                                                   bool autocorrection, bool multiline)
{
    return Open(text, keyboardType, autocorrection, multiline, false, false, System::String::Empty());
}

// The managed object stays valid after this; later reads answer an empty text and false. The
// shell's keyboard is not hidden, for that use set_active(false).
void TouchScreenKeyboard::Destroy()
{
    KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.TouchScreenKeyboard::Destroy()")(this);
}

// The base finalizer runs even if Destroy raises. Destroy may have been called before, so it has
// to accept a second call.
void TouchScreenKeyboard::Finalize()
{
    TryFinally([this] { Destroy(); }, [this] { System::Object::Finalize(); });
}

// The text is fetched from the native side at each call and not kept here, so two objects report
// the same typed text.
Ref<System::String> TouchScreenKeyboard::get_text()
{
    return KELTO_ICALL(System::String* (*)(System::Object*), "KeltoEngine.TouchScreenKeyboard::get_text()")(this);
}

void TouchScreenKeyboard::set_text(Ref<System::String> value)
{
    KELTO_ICALL(void (*)(System::Object*, System::String*),
                "KeltoEngine.TouchScreenKeyboard::set_text(System.String)")(this, value.Get());
}

// No object is passed: the setting belongs to the one keyboard, not to a particular instance.
void TouchScreenKeyboard::set_hideInput(bool value)
{
    KELTO_ICALL(void (*)(bool), "KeltoEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)")(value);
}

bool TouchScreenKeyboard::get_active()
{
    return KELTO_ICALL(KeyboardFlag, "KeltoEngine.TouchScreenKeyboard::get_active()")(this);
}

// True shows the keyboard again from the record made at opening, without its text; false hides it.
void TouchScreenKeyboard::set_active(bool value)
{
    KELTO_ICALL(void (*)(System::Object*, bool), "KeltoEngine.TouchScreenKeyboard::set_active(System.Boolean)")(
        this, value);
}

bool TouchScreenKeyboard::get_done() { return KELTO_ICALL(KeyboardFlag, "KeltoEngine.TouchScreenKeyboard::get_done()")(this); }

bool TouchScreenKeyboard::get_wasCanceled()
{
    return KELTO_ICALL(KeyboardFlag, "KeltoEngine.TouchScreenKeyboard::get_wasCanceled()")(this);
}
} // namespace KeltoEngine

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::TouchScreenKeyboardType, "KeltoEngine", "KeltoEngine",
                          "TouchScreenKeyboardType")
{
}
KELTO_REGISTER_CLASS(KeltoEngine::TouchScreenKeyboard_InternalConstructorHelperArguments, "KeltoEngine", "KeltoEngine",
                     "TouchScreenKeyboard_InternalConstructorHelperArguments")
{
}
KELTO_REGISTER_CLASS(KeltoEngine::TouchScreenKeyboard, "KeltoEngine", "KeltoEngine", "TouchScreenKeyboard") {}
