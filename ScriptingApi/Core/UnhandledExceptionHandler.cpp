/*
 * Hooks the application domain's unhandled-exception event and turns it into error log entries.
 * The event enters through a raw-pointer callback that passes its arguments to the reporting
 * method, which logs the exception with its inner ones and then calls the native handler. One
 * process-wide flag guards the subscription.
 */
#include "ScriptingApi/Core/UnhandledExceptionHandler.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/Debug.h"

#include <atomic>

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
std::atomic<bool> s_CatcherRegistered{false};
} // namespace

// The engine may load several scripting managers in one process; the
// exception must still be reported once.
void UnhandledExceptionHandler::RegisterUECatcher()
{
    // exchange sets the flag and returns its old value in one atomic step, so of two simultaneous
    // callers just one subscribes.
    if (s_CatcherRegistered.exchange(true))
        return;
    System::AppDomain::get_CurrentDomain()->add_UnhandledException(
        System::UnhandledExceptionEventHandler::From<&UnhandledExceptionHandler::OnUnhandled>().Get());
}

void UnhandledExceptionHandler::OnUnhandled(System::Object* sender, System::UnhandledExceptionEventArgs* args)
{
    ReportUnhandledException(sender, args);
}

void UnhandledExceptionHandler::ReportUnhandledException(Ref<System::Object> sender,
                                                         Ref<System::UnhandledExceptionEventArgs> args)
{
    (void)sender;
    Ref<System::Object> exceptionObject = args->get_ExceptionObject();
    // A thrown object that is not a System::Exception gives null here and is not logged, but the
    // native handler below still runs.
    if (Ref<System::Exception> exception = As<System::Exception>(exceptionObject))
        if (!IsLoggedByEngine(exceptionObject))
            LogExceptionChain(System::String::New(kUnhandledTitle), exception);
    NativeUnhandledExceptionHandler();
}

void UnhandledExceptionHandler::LogExceptionChain(Ref<System::String> title, Ref<System::Exception> e)
{
    Debug::LogError(System::String::Concat(title, e->ToString()));
    // Recursion ends at the exception without an inner one. For A wrapping B, this logs "Unhandled
    // Exception: " with A's text, then "Inner Exception: " with B's.
    if (Ref<System::Exception> inner = e->get_InnerException())
        LogExceptionChain(System::String::New(kInnerTitle), inner);
}

void UnhandledExceptionHandler::NativeUnhandledExceptionHandler()
{
    KELTO_ICALL(void (*)(), "KeltoEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()")();
}

bool UnhandledExceptionHandler::IsLoggedByEngine(Ref<System::Object> exception)
{
    return KELTO_ICALL(bool (*)(System::Object*),
                       "KeltoEngine.UnhandledExceptionHandler::IsLoggedByEngine(System.Object)")(exception.Get());
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::UnhandledExceptionHandler, "KeltoEngine", "KeltoEngine", "UnhandledExceptionHandler")
{
    c.Sealed();
}
