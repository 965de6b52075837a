/*
 * Holds the parts of RaiseSafely that do not depend on the event's type: the test for a handler
 * whose target is gone, and the logging of what a handler raised.
 */
#include "Game/Plugins/SafeEvents.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Object.h"

namespace Game
{
bool SkipDeadHandler(const Ref<System::Delegate>& entry, const char* eventName)
{
    Ref<System::Object> target = entry->get_Target();
    // A handler without a target, or with one that is not an engine object, has nothing that could
    // be destroyed and is called as usual.
    if (!target.Get() || !Is<KeltoEngine::Object>(target))
        return false;
    // A destroyed engine object still passes Is by its class but comes out of As as null; that
    // difference marks it as dead.
    if (As<KeltoEngine::Object>(target))
        return false;
    KeltoEngine::Debug::LogError("A handler of "_s + System::String::New(eventName) +
                                 " belongs to an object that no longer exists; it is skipped"_s);
    return true;
}

void LogHandlerFailure(System::Exception* failure)
{
    KeltoEngine::Debug::LogException(Ref<System::Exception>(failure));
}
} // namespace Game
