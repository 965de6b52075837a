#pragma once
// System.AppDomain: the one domain scripts see, and its UnhandledException
// event. Handlers subscribed there run (in subscription order) for every
// exception the runtime reports as unhandled (aotrun_unhandled_exception),
// with the domain as sender and IsTerminating false; an exception raised by
// a handler is dropped. Thread: subscription from any attached thread;
// handlers run on the thread that reports the exception.

#include "Platform/Aotrun/System/Delegate.h"

namespace System
{
class UnhandledExceptionEventArgs final : public Object
{
    KELTO_MANAGED_CLASS(UnhandledExceptionEventArgs, Object)

    Aotrun::Ref<Object> get_ExceptionObject() { return m_Exception; }
    bool get_IsTerminating() { return m_IsTerminating; }

    KELTO_FIELD(internal, Aotrun::Ref<Object>, m_Exception);
    KELTO_FIELD(internal, bool, m_IsTerminating);
};

class UnhandledExceptionEventHandler final
    : public Aotrun::DelegateImpl<UnhandledExceptionEventHandler, void(Object*, UnhandledExceptionEventArgs*)>
{
    KELTO_MANAGED_CLASS(UnhandledExceptionEventHandler, System::MulticastDelegate)
};

class AppDomain final : public Object
{
    KELTO_MANAGED_CLASS(AppDomain, Object)

    static Aotrun::Ref<AppDomain> get_CurrentDomain();
    void add_UnhandledException(UnhandledExceptionEventHandler* handler);
    void remove_UnhandledException(UnhandledExceptionEventHandler* handler);
    Aotrun::Ref<String> get_FriendlyName();

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, Aotrun::Ref<AppDomain>, current);
        KELTO_FIELD(internal, Aotrun::Ref<Delegate>, unhandled);
    };
    KELTO_STATICS(StaticFields)
};
} // namespace System
