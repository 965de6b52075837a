// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Gui/Event.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Runtime/Core/Math/Vector2f.h"

#include <bit>

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
using EventIntGetter = int32_t (*)(System::Object*);
using EventVectorGetter = void (*)(System::Object*, Vector2f*);
} // namespace

// Runs as the managed constructor, so the native record exists before any other member is called
// on the object.
void Event::ctor() { Init(); }

void Event::Finalize()
{
    // Derived teardown comes first: the internal call still takes this object, so it runs before
    // the base finalizer.
    Cleanup();
    System::Object::Finalize();
}

void Event::Init() { KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.Event::Init()")(this); }

void Event::Cleanup() { KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.Event::Cleanup()")(this); }

int32_t Event::get_rawType() { return KELTO_ICALL(EventIntGetter, "KeltoEngine.Event::get_rawType()")(this); }

int32_t Event::get_type() { return KELTO_ICALL(EventIntGetter, "KeltoEngine.Event::get_type()")(this); }

int32_t Event::GetTypeForControl(int32_t controlID)
{
    // The parameter type is part of the lookup signature, so a change to the argument must be made
    // in the string, the function pointer type and the call together.
    return KELTO_ICALL(int32_t (*)(System::Object*, int32_t), "KeltoEngine.Event::GetTypeForControl(System.Int32)")(
        this, controlID);
}

Vector2 Event::get_mousePosition()
{
    Vector2f value;
    // The vector comes back through a pointer, which the signature spells as Vector2&, instead of
    // as a return value.
    KELTO_ICALL(EventVectorGetter, "KeltoEngine.Event::Internal_GetMousePosition(KeltoEngine.Vector2&)")(this, &value);
    // Reinterprets the bits of the native vector as the script one; this compiles only while both
    // types have the same size and are trivially copyable.
    return std::bit_cast<Vector2>(value);
}

Vector2 Event::get_delta()
{
    Vector2f value;
    KELTO_ICALL(EventVectorGetter, "KeltoEngine.Event::Internal_GetMouseDelta(KeltoEngine.Vector2&)")(this, &value);
    return std::bit_cast<Vector2>(value);
}

int32_t Event::get_modifiers() { return KELTO_ICALL(EventIntGetter, "KeltoEngine.Event::get_modifiers()")(this); }

char16_t Event::get_character()
{
    // One System.Char is a single UTF-16 unit, so a character above U+FFFF, such as U+1F600, does
    // not fit in one value.
    return KELTO_ICALL(char16_t (*)(System::Object*), "KeltoEngine.Event::get_character()")(this);
}

void Event::set_character(char16_t value)
{
    KELTO_ICALL(void (*)(System::Object*, char16_t), "KeltoEngine.Event::set_character(System.Char)")(this, value);
}

Ref<System::String> Event::get_commandName()
{
    return KELTO_ICALL(System::String* (*)(System::Object*), "KeltoEngine.Event::get_commandName()")(this);
}

int32_t Event::get_keyCode() { return KELTO_ICALL(EventIntGetter, "KeltoEngine.Event::get_keyCode()")(this); }

void Event::Use() { KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.Event::Use()")(this); }

bool Event::PopEvent(Ref<Event> outEvent)
{
    // Static, so the object handed over is the destination event and not a receiver.
    return KELTO_ICALL(bool (*)(System::Object*), "KeltoEngine.Event::PopEvent(KeltoEngine.Event)")(outEvent.Get());
}

void Event::Internal_SetNativeEvent(void* event)
{
    // Takes the bare native pointer as an IntPtr; no Event object is involved and no m_Ptr is set
    // here.
    KELTO_ICALL(void (*)(void*), "KeltoEngine.Event::Internal_SetNativeEvent(System.IntPtr)")(event);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Event, "KeltoEngine", "KeltoEngine", "Event") { c.Sealed(); }
