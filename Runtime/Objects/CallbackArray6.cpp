#include "Runtime/Objects/CallbackArray6.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

void CallbackArray6::Clear()
{
    for (Callback& slot : m_Callbacks)
        slot = nullptr;
}

bool CallbackArray6::Register(Callback callback)
{
    if (!callback)
        return false;
    for (Callback& slot : m_Callbacks)
    {
        if (!slot)
        {
            slot = callback;
            return true;
        }
    }
    // A silently lost hook would only show as a module that never reacts.
    if (m_Name)
        ErrorString(FormatString("%s is full: a callback was not registered", m_Name));
    return false;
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
