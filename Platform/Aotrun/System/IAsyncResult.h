#pragma once
// System.IAsyncResult and System.AsyncCallback: the shape of an operation
// begun now and completed later (Socket::BeginReceive); the callback gets
// the operation's result object and hands it to the matching End call.

#include "Platform/Aotrun/System/Delegate.h"

namespace System
{
struct IAsyncResult : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IAsyncResult)
    // The state object given to the Begin call (may be null).
    KELTO_INTERFACE_METHOD(Aotrun::Ref<Object>, get_AsyncState, (), ());
    // True once the operation finished (successfully or not).
    KELTO_INTERFACE_METHOD(bool, get_IsCompleted, (), ());
};

class AsyncCallback final : public Aotrun::DelegateImpl<AsyncCallback, void(Aotrun::Ref<IAsyncResult>)>
{
    KELTO_MANAGED_CLASS(AsyncCallback, System::MulticastDelegate)
};
} // namespace System
