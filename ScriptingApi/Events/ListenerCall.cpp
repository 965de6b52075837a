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
    Ref<System::Reflection::MethodInfo> method = action->get_Method();
    // A delegate without a method record was made from a C++ static
    // function (no target) or a lambda (its closure is the target).
    if (!method || method->get_IsStatic())
        return true;
    return action->get_Target().Get() != nullptr;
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
