#pragma once
// KeltoEngine.ISerializationCallbackReceiver: script classes whose stored
// data the engine reads and writes are told before it writes them and after
// it has read them (the engine finds the two methods by name).

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
struct ISerializationCallbackReceiver : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(ISerializationCallbackReceiver)
    KELTO_INTERFACE_METHOD(void, OnBeforeSerialize, (), ());
    KELTO_INTERFACE_METHOD(void, OnAfterDeserialize, (), ());
};
} // namespace KeltoEngine
