/*
 * Logs an error and returns null for sinks without one address.
 */
#include "Runtime/Transfer/CacheWriterBase.h"

#include "Runtime/Core/Log/Log.h"

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}
