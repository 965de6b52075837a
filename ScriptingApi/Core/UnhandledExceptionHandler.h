#pragma once
// KeltoEngine.UnhandledExceptionHandler: registered by the engine once at
// start-up (RegisterUECatcher, called by name). For an exception the runtime
// reports as unhandled it logs the chain (outermost first, each an error)
// unless the engine has logged that exception already, then hands over to the
// engine's native handler.
//
// Thread: the handler runs on the thread of the failed code.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/AppDomain.h"

namespace KeltoEngine
{
using Aotrun::Ref;

class UnhandledExceptionHandler : public System::Object
{
    KELTO_MANAGED_CLASS(UnhandledExceptionHandler, System::Object)

    // Subscribes ReportUnhandledException to the domain's event; later calls
    // change nothing.
    KELTO_METHOD(public_static, void, RegisterUECatcher, ());

    static constexpr const char* kUnhandledTitle = "Unhandled Exception: ";
    static constexpr const char* kInnerTitle = "Inner Exception: ";

private:
    KELTO_METHOD(private_static, void, ReportUnhandledException,
                 (Ref<System::Object> sender, Ref<System::UnhandledExceptionEventArgs> args));
    KELTO_METHOD(private_static, void, LogExceptionChain, (Ref<System::String> title, Ref<System::Exception> e));
    KELTO_METHOD(private_static, void, NativeUnhandledExceptionHandler, ());
    // Whether the engine logged this exception when it caught it.
    KELTO_METHOD(private_static, bool, IsLoggedByEngine, (Ref<System::Object> exception));

    static void OnUnhandled(System::Object* sender, System::UnhandledExceptionEventArgs* args);

public:
};
} // namespace KeltoEngine
