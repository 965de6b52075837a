// System.AppDomain and its unhandled-exception event.
#include "Platform/Aotrun/System/AppDomain.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/String.h"

#include <mutex>

namespace System
{
namespace
{
// Guards both static fields, current and unhandled. It isn't recursive, so code holding it must
// not call get_CurrentDomain or the event accessors, which take it again.
std::mutex s_EventMutex;
// Limits the hook installation to one across all subscriptions. Nothing uninstalls the hook, so
// OnUnhandled can also run after the last handler has been removed.
std::once_flag s_HookOnce;

void OnUnhandled(AotrunObject* exception, void*)
{
    Delegate* handlers = nullptr;
    {
        // The lock covers only the read of the handler list. Invoke below has to run unlocked,
        // because get_CurrentDomain takes the same mutex and a handler may itself subscribe or
        // unsubscribe.
        std::lock_guard<std::mutex> lock(s_EventMutex);
        handlers = AppDomain::s_Statics.unhandled.Get();
    }
    if (handlers == nullptr)
        return;
    try
    {
        auto args = Aotrun::New<UnhandledExceptionEventArgs>();
        args->m_Exception = exception;
        args->m_IsTerminating = false;
        static_cast<UnhandledExceptionEventHandler*>(handlers)->Invoke(AppDomain::get_CurrentDomain(), args);
    }
    catch (const Aotrun::ManagedException&)
    {
        // A failing handler is not reported again: that could loop for ever.
    }
}
} // namespace

// Creates the domain object on first use. Test and creation happen under one lock, so threads
// racing on the first call get the same object.
Aotrun::Ref<AppDomain> AppDomain::get_CurrentDomain()
{
    StaticFields& statics = Statics();
    std::lock_guard<std::mutex> lock(s_EventMutex);
    if (statics.current.Get() == nullptr)
        statics.current = static_cast<AppDomain*>(Aotrun::CreateInstance(GetClass()));
    return statics.current.Get();
}

// Installs the runtime hook before the handler is stored. Combine's result replaces the stored
// delegate under the lock, so two threads subscribing at once can't lose one another's handler.
void AppDomain::add_UnhandledException(UnhandledExceptionEventHandler* handler)
{
    std::call_once(s_HookOnce, [] { aotrun_install_unhandled_exception_hook(&OnUnhandled, nullptr); });
    StaticFields& statics = Statics();
    std::lock_guard<std::mutex> lock(s_EventMutex);
    statics.unhandled = Delegate::Combine(statics.unhandled.Get(), handler);
}

void AppDomain::remove_UnhandledException(UnhandledExceptionEventHandler* handler)
{
    StaticFields& statics = Statics();
    std::lock_guard<std::mutex> lock(s_EventMutex);
    statics.unhandled = Delegate::Remove(statics.unhandled.Get(), handler);
}

Aotrun::Ref<String> AppDomain::get_FriendlyName()
{
    return String::New(aotrun_domain_get_name(aotrun_domain_get()));
}
} // namespace System

KELTO_REGISTER_CLASS(System::UnhandledExceptionEventArgs, "mscorlib", "System", "UnhandledExceptionEventArgs")
{
    KELTO_LIBRARY_METHOD(get_ExceptionObject);
    KELTO_LIBRARY_METHOD(get_IsTerminating);
}

KELTO_REGISTER_CLASS(System::UnhandledExceptionEventHandler, "mscorlib", "System", "UnhandledExceptionEventHandler")
{
    Aotrun::DescribeDelegate(c);
}

KELTO_REGISTER_CLASS(System::AppDomain, "mscorlib", "System", "AppDomain")
{
    c.Sealed();
    KELTO_LIBRARY_METHOD(get_CurrentDomain);
    KELTO_LIBRARY_METHOD(add_UnhandledException);
    KELTO_LIBRARY_METHOD(remove_UnhandledException);
    KELTO_LIBRARY_METHOD(get_FriendlyName);
}
