#pragma once
// Listener script classes of the event tests: each method records its call
// in EventLog() as "Method argument".

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Events/ScriptEvent.h"

#include <string>
#include <vector>

namespace EventTest
{
using namespace Aotrun;

std::vector<std::string>& EventLog();

class ListenerBase : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ListenerBase, KeltoEngine::ScriptBehaviour)

private:
    // Found from a derived class only by walking to this class.
    KELTO_METHOD(private, void, Secret, ());
    // The int form a derived class's object form must not shadow.
    KELTO_METHOD(private, void, Take, (int32_t value));
};

class Listener : public ListenerBase
{
    KELTO_MANAGED_CLASS(Listener, ListenerBase)

    // Set by tests: Fail raises while true; Reenter invokes this event once.
    KELTO_FIELD(public, bool, failing);
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptEvent<>>, reentered);

    KELTO_METHOD(public, void, Ping, ());
    KELTO_METHOD(public, void, Pong, ());
    KELTO_METHOD(public, void, Fail, ());
    KELTO_METHOD(public, void, Reenter, ());
    KELTO_METHOD(public, void, TakeFloat, (float value));
    KELTO_METHOD(private, void, TakeInt, (int32_t value));
    KELTO_METHOD(private, void, TakeString, (Ref<System::String> value));
    KELTO_METHOD(private, void, TakeBool, (bool value));
    KELTO_METHOD(private, void, TakeObject, (Ref<KeltoEngine::Object> value));
    KELTO_METHOD(private, void, TakeTransform, (Ref<KeltoEngine::Transform> value));
    KELTO_METHOD(private, void, Take, (Ref<System::Object> value));
    KELTO_METHOD(public, void, Pair, (float a, Ref<System::String> b));
    KELTO_METHOD(public_static, void, Counted, ());
    // Answers a value, for calls by name.
    KELTO_METHOD(public, int32_t, Twice, (int32_t value));
};

// Events as the user interface stores them: non-generic subclasses.
class FloatChanged : public KeltoEngine::ScriptEvent<float>
{
    KELTO_MANAGED_CLASS(FloatChanged, KeltoEngine::ScriptEvent<float>)
};
class Clicked : public KeltoEngine::ScriptEvent<>
{
    KELTO_MANAGED_CLASS(Clicked, KeltoEngine::ScriptEvent<>)
};

// A script holding events in its stored fields.
class EventHolder : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(EventHolder, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<FloatChanged>, changed);
    KELTO_FIELD(public, Ref<Clicked>, clicked);
    KELTO_METHOD(public, void, Poke, (int32_t times));
    void ctor();
};

// "null", or the value's text.
std::string Text(System::Object* value);
} // namespace EventTest
