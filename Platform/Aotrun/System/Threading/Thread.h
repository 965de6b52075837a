#pragma once
// System.Threading.Thread: a worker thread running a ThreadStart delegate.
// The thread attaches to the runtime for its life (the collector sees its
// stack); an exception leaving the delegate goes to the runtime's
// unhandled-exception notification and ends only that thread. The Thread
// object and its delegate stay alive while the thread runs. Starting twice
// raises ThreadStateException. Thread: Start, Join and IsAlive from any
// attached thread.

#include "Platform/Aotrun/System/Delegate.h"

namespace System::Threading
{
KELTO_DECLARE_EXCEPTION(ThreadStateException, SystemException)

class ThreadStart final : public Aotrun::DelegateImpl<ThreadStart, void()>
{
    KELTO_MANAGED_CLASS(ThreadStart, System::MulticastDelegate)
};

class Thread final : public Object
{
    KELTO_MANAGED_CLASS(Thread, Object)

    void ctor(ThreadStart* start); // raises ArgumentNullException

    void Start();
    // Waits for the thread to end; returns at once when it never started.
    void Join();
    // Waits at most milliseconds (-1: for ever); true when the thread ended.
    bool Join(int32_t milliseconds);
    bool get_IsAlive();
    Aotrun::Ref<String> get_Name() { return m_Name; }
    void set_Name(String* name) { m_Name = name; }
    bool get_IsBackground() { return m_Background; }
    void set_IsBackground(bool value) { m_Background = value; }
    static void Sleep(int32_t milliseconds);
    void Finalize() override;

    KELTO_FIELD(internal, Aotrun::Ref<ThreadStart>, m_Start);
    KELTO_FIELD(internal, Aotrun::Ref<String>, m_Name);
    KELTO_FIELD(internal, void*, m_Native); // the native thread record, once started
    KELTO_FIELD(internal, bool, m_Background);
};
} // namespace System::Threading
