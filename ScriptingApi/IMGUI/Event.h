#pragma once
// KeltoEngine.Event: one GUI input event as scripts see it, over the native
// event record its m_Ptr holds (made by the constructor, freed by the
// finalizer). Every member raises NullReferenceException "GetRef" once the
// record is gone. The type scripts see is the one the GUI state lets them
// see (rawType is the stored one); Use marks the event used (12).
//
// The engine keeps one master event, made on its first call of
// Internal_MakeMasterEventCurrent and refilled for every GUI pass; `current`
// is null until then and keeps showing the last dispatched event between
// passes.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Vector2.h"

#include <cstdint>

namespace KeltoEngine
{
KELTO_ENUM(EventType, int32_t, MouseDown = 0, MouseUp = 1, MouseMove = 2, MouseDrag = 3, KeyDown = 4, KeyUp = 5,
           ScrollWheel = 6, Repaint = 7, Layout = 8, Ignore = 11, Used = 12, ValidateCommand = 13,
           ExecuteCommand = 14)
KELTO_ENUM(EventModifiers, int32_t, None = 0, Shift = 1, Control = 2, Alt = 4, Command = 8, Numeric = 16,
           CapsLock = 32, FunctionKey = 64)

class Event : public System::Object
{
    KELTO_MANAGED_CLASS(Event, System::Object)

    KELTO_FIELD(private, void*, m_Ptr);

public:
    // The native event record (engine side only).
    void* NativeEvent() const { return m_Ptr; }

    KELTO_METHOD(public, int32_t, get_rawType, ());
    KELTO_METHOD(public, int32_t, get_type, ());
    KELTO_METHOD(public, int32_t, GetTypeForControl, (int32_t controlID));
    KELTO_METHOD(public, Vector2, get_mousePosition, ());
    KELTO_METHOD(public, Vector2, get_delta, ());
    KELTO_METHOD(public, int32_t, get_modifiers, ());
    KELTO_METHOD(public, char16_t, get_character, ());
    KELTO_METHOD(public, void, set_character, (char16_t value));
    KELTO_METHOD(public, Aotrun::Ref<System::String>, get_commandName, ());
    KELTO_METHOD(public, int32_t, get_keyCode, ());
    KELTO_METHOD(public, void, Use, ());
    // Copies the oldest queued GUI event into outEvent; false when none.
    KELTO_METHOD(public_static, bool, PopEvent, (Aotrun::Ref<Event> outEvent));
    // Makes a native event the GUI state's current one.
    KELTO_METHOD(public_static, void, Internal_SetNativeEvent, (void* event));

    // The event GUI code is processing; null before the first GUI pass.
    KELTO_METHOD(public_static, Aotrun::Ref<Event>, get_current, ());
    // Called by the engine before each pass: the master event (made on first
    // use) becomes current and its record the GUI state's event.
    KELTO_METHOD(internal_static, void, Internal_MakeMasterEventCurrent, ());
    // type is KeyDown or KeyUp / one of the four pointer types.
    KELTO_METHOD(public, bool, get_isKey, ());
    KELTO_METHOD(public, bool, get_isMouse, ());
    KELTO_METHOD(public_override, int32_t, GetHashCode, ());
    // Same exact class, type and modifiers, and then: key events with equal
    // key codes, or pointer events whose positions are within 1e-5; any
    // other type only when other is this event.
    KELTO_METHOD(public_override, bool, Equals, (Aotrun::Ref<System::Object> other));
    KELTO_METHOD(public_override, Aotrun::Ref<System::String>, ToString, ());

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, Aotrun::Ref<Event>, s_Current);
        KELTO_FIELD(internal, Aotrun::Ref<Event>, s_MasterEvent);
    };
    KELTO_STATICS(StaticFields)

    void ctor();

protected:
    void Finalize() override;

private:
    void Init();
    void Cleanup();
};
} // namespace KeltoEngine

KELTO_VALUE_TYPE(KeltoEngine::EventType)
KELTO_VALUE_TYPE(KeltoEngine::EventModifiers)
