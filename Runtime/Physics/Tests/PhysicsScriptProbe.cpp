/*
 * Records script messages sent to a probe so that a test can read them back. Registration ties the
 * class to an init hook, which installs one handler pair for its class ID. A message passes the
 * method check by name, then is stored and handed to the optional action.
 */
#include "Runtime/Physics/Tests/PhysicsScriptProbe.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifier.h"

KELTO_IMPLEMENT_OBJECT(PhysicsScriptProbe)

namespace
{
const char* NameOf(int32_t index) { return GetMessageHandlerTable()->GetMessageIdentifier(index).name; }

void Handle(Object* receiver, int32_t index, MessageData& data)
{
    auto& probe = static_cast<PhysicsScriptProbe&>(*receiver);
    PhysicsScriptProbe::Call call{NameOf(index)};
    if (data.type == kMessageParameterFloat)
        call.value = data.GetFloat();
    else
        call.argument = reinterpret_cast<const void*>(data.data);
    // Stored before the action runs, so the action can already find this call in the list.
    probe.calls.push_back(call);
    if (probe.action)
        probe.action(probe, probe.calls.back());
}

bool HasMethod(Object* receiver, int32_t index, MessageData&)
{
    const auto& probe = static_cast<PhysicsScriptProbe&>(*receiver);
    return probe.methods.count(NameOf(index)) != 0;
}

void InitializeProbe() { RegisterAllMessagesHandler(PhysicsScriptProbe::kClassID, &Handle, &HasMethod); }
} // namespace

void RegisterPhysicsScriptProbe()
{
    RegisterClassCallbacks(PhysicsScriptProbe::kClassID, &PhysicsScriptProbe::RegisterClass, &InitializeProbe, nullptr,
                           nullptr);
}
