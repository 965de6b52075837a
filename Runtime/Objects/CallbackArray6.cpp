#include "Runtime/Objects/CallbackArray6.h"

void CallbackArray6::Clear()
{
    for (Callback& slot : m_Callbacks)
        slot = nullptr;
}

void CallbackArray6::Register(Callback callback)
{
    if (!callback)
        return;
    for (Callback& slot : m_Callbacks)
    {
        if (!slot)
        {
            slot = callback;
            return;
        }
    }
}

void CallbackArray6::Unregister(Callback callback)
{
    for (Callback& slot : m_Callbacks)
    {
        if (slot == callback)
            slot = nullptr;
    }
}

void CallbackArray6::Invoke() const
{
    for (int i = 0; i < kCapacity; ++i)
    {
        // Read each slot when it is reached: earlier callbacks may change it.
        if (Callback callback = m_Callbacks[i])
            callback();
    }
}
