/*
 * Gives the event tests targets whose calls can be observed: the listener methods append a line to
 * one shared log, and the tests compare that log with the calls and order they expect. The log
 * lives for the whole process and is not emptied here, so a test must clear it before the calls it
 * wants to check.
 */
#include "ScriptingApi/Events/Tests/EventTestClasses.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Runtime/Core/Strings/StringUtility.h"

namespace EventTest
{
namespace
{
std::vector<std::string> s_EventLog;

void Note(const std::string& entry) { s_EventLog.push_back(entry); }
} // namespace

std::vector<std::string>& EventLog() { return s_EventLog; }

std::string Text(System::Object* value)
{
    if (value == nullptr)
        return "null";
    return Ref<System::Object>(value)->ToString()->ToUtf8();
}

void ListenerBase::Secret() { Note("Secret"); }
// Worded "Take int", unlike the derived form's "Take object", so the log shows which of the two
// was bound.
void ListenerBase::Take(int32_t value) { Note(FormatString("Take int %d", value)); }

void Listener::Ping() { Note("Ping"); }
void Listener::Pong() { Note("Pong"); }
void Listener::Fail()
{
    // Logged before raising, so a test can see that the listener was reached.
    Note("Fail");
    if (failing)
        Raise<System::InvalidOperationException>("listener failed");
}
void Listener::Reenter()
{
    Note("Reenter");
    Ref<KeltoEngine::ScriptEvent<>> again = reentered;
    // Must be cleared before the nested Invoke: that pass reaches this listener again and would
    // otherwise recurse without end.
    reentered = nullptr; // once
    if (again)
        again->Invoke();
}
// %g drops trailing zeros, so 1.0f is logged as "TakeFloat 1" and 0.75f as "TakeFloat 0.75".
void Listener::TakeFloat(float value) { Note(FormatString("TakeFloat %g", value)); }
void Listener::TakeInt(int32_t value) { Note(FormatString("TakeInt %d", value)); }
void Listener::TakeString(Ref<System::String> value) { Note("TakeString " + Text(value.Get())); }
void Listener::TakeBool(bool value) { Note(value ? "TakeBool true" : "TakeBool false"); }
void Listener::TakeObject(Ref<KeltoEngine::Object> value)
{
    Note(std::string("TakeObject ") + (value ? value->get_name()->ToUtf8() : "null"));
}
void Listener::TakeTransform(Ref<KeltoEngine::Transform> value)
{
    Note(std::string("TakeTransform ") + (value ? value->get_name()->ToUtf8() : "null"));
}
void Listener::Take(Ref<System::Object> value) { Note("Take object " + Text(value.Get())); }
void Listener::Pair(float a, Ref<System::String> b) { Note(FormatString("Pair %g ", a) + Text(b.Get())); }
void Listener::Counted() { Note("Counted"); }
// Leaves no log entry; its result is what a caller checks.
int32_t Listener::Twice(int32_t value) { return value * 2; }

void EventHolder::Poke(int32_t times) { Note(FormatString("Poke %d %s", times, get_name()->ToUtf8().c_str())); }

void EventHolder::ctor()
{
    // Tests add stored listeners through these fields, so this constructor has to run before they
    // are used.
    changed = New<FloatChanged>();
    clicked = New<Clicked>();
}
} // namespace EventTest

KELTO_REGISTER_CLASS(EventTest::ListenerBase, "Assembly-CSharp", "EventTests", "ListenerBase") {}
KELTO_REGISTER_CLASS(EventTest::Listener, "Assembly-CSharp", "EventTests", "Listener") {}
KELTO_REGISTER_CLASS(EventTest::FloatChanged, "Assembly-CSharp", "EventTests", "FloatChanged") { c.Serializable(); }
KELTO_REGISTER_CLASS(EventTest::Clicked, "Assembly-CSharp", "EventTests", "Clicked") { c.Serializable(); }
KELTO_REGISTER_CLASS(EventTest::EventHolder, "Assembly-CSharp", "EventTests", "EventHolder") {}
