// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/IMGUI/Event.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Runtime/Core/Math/Vector2f.h"

#include <bit>
#include <cstring>

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
using EventIntGetter = int32_t (*)(System::Object*);
using EventVectorGetter = void (*)(System::Object*, Vector2f*);
} // namespace

void Event::ctor() { Init(); }

void Event::Finalize()
{
    // The native record goes first, while this object is still whole; the base finalizer runs
    // last.
    Cleanup();
    System::Object::Finalize();
}

void Event::Init() { KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.Event::Init()")(this); }

void Event::Cleanup() { KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.Event::Cleanup()")(this); }

int32_t Event::get_rawType() { return KELTO_ICALL(EventIntGetter, "KeltoEngine.Event::get_rawType()")(this); }

int32_t Event::get_type() { return KELTO_ICALL(EventIntGetter, "KeltoEngine.Event::get_type()")(this); }

int32_t Event::GetTypeForControl(int32_t controlID)
{
    return KELTO_ICALL(int32_t (*)(System::Object*, int32_t), "KeltoEngine.Event::GetTypeForControl(System.Int32)")(
        this, controlID);
}

Vector2 Event::get_mousePosition()
{
    // The engine writes its own vector type through the pointer, and bit_cast copies those bits
    // into the managed one. That compiles only while both types have the same size and are
    // trivially copyable.
    Vector2f value;
    KELTO_ICALL(EventVectorGetter, "KeltoEngine.Event::Internal_GetMousePosition(KeltoEngine.Vector2&)")(this, &value);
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
    // The method is static, so the object handed over is outEvent, the one to be filled, and not a
    // this pointer.
    return KELTO_ICALL(bool (*)(System::Object*), "KeltoEngine.Event::PopEvent(KeltoEngine.Event)")(outEvent.Get());
}

void Event::Internal_SetNativeEvent(void* event)
{
    KELTO_ICALL(void (*)(void*), "KeltoEngine.Event::Internal_SetNativeEvent(System.IntPtr)")(event);
}
Ref<Event> Event::get_current() { return Statics().s_Current; }

// The master event is a single object reused for every pass, so a script that holds on to
// `current` sees later events through it, not a snapshot. The static reference also keeps it
// reachable, so its finalizer does not free the record that the GUI state was given.
void Event::Internal_MakeMasterEventCurrent()
{
    StaticFields& statics = Statics();
    if (!statics.s_MasterEvent)
        statics.s_MasterEvent = New<Event>();
    statics.s_Current = statics.s_MasterEvent;
    Internal_SetNativeEvent(statics.s_MasterEvent->m_Ptr);
}

bool Event::get_isKey()
{
    const int32_t type = get_type();
    return type == static_cast<int32_t>(EventType::KeyDown) || type == static_cast<int32_t>(EventType::KeyUp);
}

bool Event::get_isMouse()
{
    const int32_t type = get_type();
    // A range test that relies on the four pointer types being numbered 0 to 3 without a gap;
    // ScrollWheel (6) falls outside it.
    return type >= static_cast<int32_t>(EventType::MouseDown) && type <= static_cast<int32_t>(EventType::MouseDrag);
}

namespace
{
int32_t SingleHashBits(float value)
{
    int32_t bits;
    // Copying the bytes reads the float's bit pattern without breaking the aliasing rules: 1.0f
    // gives 0x3F800000.
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
} // namespace

int32_t Event::GetHashCode()
{
    // Types that are neither key nor pointer events keep this 1, so they hash to 37 combined with
    // the modifiers: 37 without any, 39 with Control (2).
    int32_t hash = 1;
    if (get_isKey())
        hash = static_cast<uint16_t>(get_keyCode());
    if (get_isMouse())
    {
        const Vector2 position = get_mousePosition();
        // Shifting y keeps equal coordinates from cancelling out: for (1, 1) the result is
        // 0x3F800000 ^ 0xFE000000 = 0xC1800000 instead of 0.
        hash = SingleHashBits(position.x) ^ Shl(SingleHashBits(position.y), 2);
    }
    return (hash * 37) | get_modifiers();
}

bool Event::Equals(Ref<System::Object> other)
{
    if (!other)
        return false;
    // Identity has to be tested before the type-specific part: a Repaint event reaches the final
    // return false when compared with another object, yet must equal itself.
    if (other.Get() == this)
        return true;
    if (other->GetType() != GetType())
        return false;
    Ref<Event> event = Cast<Event>(other);
    if (get_type() != event->get_type() || get_modifiers() != event->get_modifiers())
        return false;
    if (get_isKey())
        return get_keyCode() == event->get_keyCode();
    if (get_isMouse())
    {
        const Vector2 a = get_mousePosition();
        const Vector2 b = event->get_mousePosition();
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        // Compares squared distances, which saves a square root: the limit is 1e-5 squared.
        // Offsets of 5e-6 on both axes give 5e-11 and count as equal.
        return dx * dx + dy * dy < 9.99999944e-11f;
    }
    return false;
}

Ref<System::String> Event::ToString()
{
    const int32_t type = get_type();
    // Boxed as the enum and not as the plain integer, so that the text is made by EventType's own
    // formatting.
    Ref<System::Object> typeName = BoxValue(static_cast<EventType>(type));
    Ref<System::Object> modifiers = BoxValue(static_cast<EventModifiers>(get_modifiers()));
    if (get_isKey())
    {
        const char16_t character = get_character();
        // The character is shown as its numeric code, 97 for 'a'. The whole text is joined
        // beforehand, so Format gets an empty argument array.
        if (character != 0)
            return System::String::Format("Event:"_s + typeName + "   Character:"_s +
                                              static_cast<int32_t>(character) + "   Modifiers:"_s + modifiers +
                                              "   KeyCode:"_s + get_keyCode(),
                                          System::String::ObjectArray::New(0).Get());
        return System::String::Format("Event:{0}   Modifiers:{1}   KeyCode:{2}"_s, typeName.Get(), modifiers.Get(),
                                      BoxValue(get_keyCode()).Get());
    }
    if (get_isMouse())
        return System::String::Format("Event:{0}   Position:{1} Modifiers:{2}"_s, typeName.Get(),
                                      BoxValue(get_mousePosition()).Get(), modifiers.Get());
    if (type == static_cast<int32_t>(EventType::ValidateCommand) ||
        type == static_cast<int32_t>(EventType::ExecuteCommand))
        return System::String::Format("Event:{0}  \"{1}\""_s, typeName.Get(), get_commandName().Get());
    return typeName->ToString();
}
} // namespace KeltoEngine

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::EventType, "KeltoEngine", "KeltoEngine", "EventType") {}
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::EventModifiers, "KeltoEngine", "KeltoEngine", "EventModifiers") {}
KELTO_REGISTER_CLASS(KeltoEngine::Event, "KeltoEngine", "KeltoEngine", "Event") { c.Sealed(); }
