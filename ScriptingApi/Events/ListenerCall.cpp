#include "ScriptingApi/Events/ListenerCall.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Core/Strings/StringUtility.h"

namespace KeltoEngine
{
void ListenerCall::ctor(Ref<System::Object> target, Ref<System::Reflection::MethodInfo> function)
{
    if (!target)
        Aotrun::RaiseArgumentNull("target");
    if (!function)
        Aotrun::RaiseArgumentNull("function");
}

bool ListenerCall::AllowInvoke(Ref<System::Delegate> action)
{
    // A live target answers at once: finding the method record of a delegate
    // made from a member pointer walks its class, and this runs every invoke.
    if (action->get_Target().Get() != nullptr)
        return true;
    // Without a target: a C++ static function (no method record) or a static
    // method may run; an instance method whose target is gone may not.
    Ref<System::Reflection::MethodInfo> method = action->get_Method();
    return !method || method->get_IsStatic();
}

void ListenerCall::CheckArgument(System::Object* argument, RtClass* expected)
{
    if (argument == nullptr || Aotrun::IsInstanceOf(argument, expected))
        return;
    Aotrun::RaiseArgument(FormatString("Passed argument 'args' is of the wrong type. Type:%s Expected:%s",
                                       Aotrun::ClassFullName(argument->GetRtClass()), Aotrun::ClassFullName(expected))
                              .c_str());
}

void RaiseListenerArgumentCount(int32_t count, int32_t expected)
{
    Aotrun::RaiseArgument(
        FormatString("Passed argument 'args' is invalid size (%d). Expected size is %d", count, expected).c_str());
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::ListenerCall, "KeltoEngine", "KeltoEngine", "ListenerCall") {}
