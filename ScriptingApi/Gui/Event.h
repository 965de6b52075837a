#pragma once
// KeltoEngine.Event: one GUI input event as scripts see it, over the native
// event record its m_Ptr holds (made by the constructor, freed by the
// finalizer). Every member raises NullReferenceException "GetRef" once the
// record is gone. The type scripts see is the one the GUI state lets them
// see (rawType is the stored one); Use marks the event used (12).
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Vector2.h"

#include <cstdint>

namespace KeltoEngine
{
class Event : public System::Object
{
    KELTO_MANAGED_CLASS(Event, System::Object)

    KELTO_FIELD(private, void*, m_Ptr);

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

    void ctor();

protected:
    void Finalize() override;

private:
    void Init();
    void Cleanup();
};
} // namespace KeltoEngine
