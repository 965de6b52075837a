// Internal calls of KeltoEngine.Event over the native GUI input event its
// "m_Ptr" field holds. Every call on an event without one (a null or cleaned
// up event) raises NullReferenceException "GetRef", except Init, Cleanup and
// Internal_SetNativeEvent. The GUI state (the immediate-mode GUI, through the
// player services) filters the type and holds the queue; without it the
// stored type is seen and the queue is empty.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingNativePointer.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Managers/InputEvent.h"
#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/Core/Math/Vector2f.h"

#include <cstdint>

namespace
{
// Gives the calls below a reference to the native record, so they read and write its fields
// without a null test of their own. The record belongs to the managed event: Init and Cleanup free
// it, so the reference must not be kept beyond the call that asked for it.
InputEvent& EventOf(System::Object* self)
{
    auto* event = static_cast<InputEvent*>(GetScriptingNativePointer(self));
    if (!event)
        RaiseNullException("GetRef");
    // Reached only with a record, since the raise above leaves the function by exception.
    return *event;
}

// The type a script sees, as opposed to the stored one. The event is passed on as const and the
// hook's answer is only returned, so filtering for one control leaves the record as it was for the
// next. get_type asks with -1, GetTypeForControl with the script's control ID.
int32_t VisibleType(const InputEvent& event, int32_t controlID)
{
    const PlayerServices& services = GetPlayerServices();
    return services.guiEventTypeFor ? services.guiEventTypeFor(event, controlID) : event.type;
}

void Event_CUSTOM_Init(System::Object* self)
{
    void** field = GetScriptingNativePointerField(self);
    if (!field)
        return;
    // The old record is freed before the new one is adopted, so a second Init on the same event
    // does not leak the first record. In the other order the free would hit the record just
    // stored.
    FreeManagedOwnedRecord<InputEvent>(field);
    AdoptManagedOwnedRecord(field, new InputEvent());
}

void Event_CUSTOM_Cleanup(System::Object* self)
{
    if (void** field = GetScriptingNativePointerField(self))
        FreeManagedOwnedRecord<InputEvent>(field);
}

int32_t Event_Get_Custom_PropRawType(System::Object* self) { return EventOf(self).type; }

int32_t Event_Get_Custom_PropType(System::Object* self) { return VisibleType(EventOf(self), -1); }

int32_t Event_CUSTOM_GetTypeForControl(System::Object* self, int32_t controlID)
{
    return VisibleType(EventOf(self), controlID);
}

void Event_CUSTOM_Internal_GetMousePosition(System::Object* self, Vector2f* value)
{
    // The event is resolved before the output is written, so a call that raises leaves the
    // caller's vector untouched.
    const InputEvent& event = EventOf(self);
    *value = Vector2f(event.mousePosition[0], event.mousePosition[1]);
}

void Event_CUSTOM_Internal_GetMouseDelta(System::Object* self, Vector2f* value)
{
    const InputEvent& event = EventOf(self);
    *value = Vector2f(event.delta[0], event.delta[1]);
}

int32_t Event_Get_Custom_PropModifiers(System::Object* self) { return EventOf(self).modifiers; }

// One UTF-16 code unit, so a character above U+FFFF does not fit in a single event.
char16_t Event_Get_Custom_PropCharacter(System::Object* self) { return EventOf(self).character; }

void Event_Set_Custom_PropCharacter(System::Object* self, char16_t value) { EventOf(self).character = value; }

System::String* Event_Get_Custom_PropCommandName(System::Object* self)
{
    const InputEvent& event = EventOf(self);
    // A record without a command name reads as an empty string, so a null pointer never reaches
    // the string creation.
    return CreateScriptingString(event.commandName ? event.commandName : "");
}

int32_t Event_Get_Custom_PropKeyCode(System::Object* self) { return EventOf(self).keyCode; }

// Takes the native pointer itself, not a managed event, so there is nothing to unwrap. The cast is
// unchecked: the pointer has to be an InputEvent or null, and null is handed to the hook like any
// other value.
void Event_CUSTOM_Internal_SetNativeEvent(void* event)
{
    const PlayerServices& services = GetPlayerServices();
    if (services.setCurrentGUIEvent)
        services.setCurrentGUIEvent(static_cast<InputEvent*>(event));
}

// Only the type is overwritten; position, key code and the other fields keep their values.
// get_rawType returns kUsed from then on.
void Event_CUSTOM_Use(System::Object* self) { EventOf(self).type = InputEvent::kUsed; }

bool Event_CUSTOM_PopEvent(System::Object* self)
{
    // Resolved before the hook is looked at, so an event without a record raises even when there
    // is no queue. The hook gets this very record by reference rather than a new one.
    InputEvent& event = EventOf(self);
    const PlayerServices& services = GetPlayerServices();
    return services.popInputEvent && services.popInputEvent(event);
}
} // namespace

KELTO_REGISTER_ICALL(Event, Init, Event_CUSTOM_Init)
KELTO_REGISTER_ICALL(Event, Cleanup, Event_CUSTOM_Cleanup)
KELTO_REGISTER_ICALL(Event, get_rawType, Event_Get_Custom_PropRawType)
KELTO_REGISTER_ICALL(Event, get_type, Event_Get_Custom_PropType)
KELTO_REGISTER_ICALL(Event, GetTypeForControl, Event_CUSTOM_GetTypeForControl)
KELTO_REGISTER_ICALL(Event, Internal_GetMousePosition, Event_CUSTOM_Internal_GetMousePosition)
KELTO_REGISTER_ICALL(Event, Internal_GetMouseDelta, Event_CUSTOM_Internal_GetMouseDelta)
KELTO_REGISTER_ICALL(Event, get_modifiers, Event_Get_Custom_PropModifiers)
KELTO_REGISTER_ICALL(Event, get_character, Event_Get_Custom_PropCharacter)
KELTO_REGISTER_ICALL(Event, set_character, Event_Set_Custom_PropCharacter)
KELTO_REGISTER_ICALL(Event, get_commandName, Event_Get_Custom_PropCommandName)
KELTO_REGISTER_ICALL(Event, get_keyCode, Event_Get_Custom_PropKeyCode)
KELTO_REGISTER_ICALL(Event, Internal_SetNativeEvent, Event_CUSTOM_Internal_SetNativeEvent)
KELTO_REGISTER_ICALL(Event, Use, Event_CUSTOM_Use)
KELTO_REGISTER_ICALL(Event, PopEvent, Event_CUSTOM_PopEvent)
