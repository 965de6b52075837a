/*
 * Owns the fixed block of callback arrays and hands out its first element, from which callers step
 * to the array they want. Clearing empties the arrays in place, so a pointer obtained earlier
 * stays valid.
 */
#include "Runtime/Objects/StartupCallbackArrays.h"

#include "Runtime/Objects/CallbackArray6.h"

namespace
{
// Constant-initialised: empty before any code can register.
CallbackArray6 s_StartupCallbackArrays[kStartupCallbackArrayCount] = {
    CallbackArray6("Global callback array 0"), CallbackArray6("Global callback array 1"),
    CallbackArray6("Global callback array 2"), CallbackArray6("Global callback array 3"),
    CallbackArray6("Global callback array 4"), CallbackArray6("Global callback array 5"),
    CallbackArray6("Global callback array 6"), CallbackArray6("Global callback array 7"),
};
} // namespace

CallbackArray6* GetStartupCallbackArray()
{
    return s_StartupCallbackArrays;
}

void ClearStartupCallbackArrays()
{
    for (CallbackArray6& array : s_StartupCallbackArrays)
        array.Clear();
}
