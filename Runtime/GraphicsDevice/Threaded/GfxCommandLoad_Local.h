#pragma once
// Typed reads of command stream values for the render worker: the stream
// keeps no C++ types and no alignment promise, so values are copied out.

#include "Runtime/GraphicsDevice/Threaded/ClientDeviceObjects.h"

#include <atomic>
#include <cstdint>
#include <cstring>

// The value at source, or a zero value when the stream had none.
template<class T>
T GfxCommandLoad(const void* source)
{
    T value{};
    if (source)
        std::memcpy(&value, source, sizeof(T));
    return value;
}

// A client object pointer stored as a value in the stream.
template<class T>
T* GfxCommandPointer(const void* cell)
{
    return reinterpret_cast<T*>(GfxCommandLoad<uintptr_t>(cell));
}

// The real buffer in a threaded buffer's cell named by the stream (null for a
// null cell); the worker fills cells while the main thread reads them.
inline VBO* GfxCommandCellVBO(const void* cellValue)
{
    auto* cell = GfxCommandPointer<ThreadedVBOCell>(cellValue);
    return cell ? cell->load(std::memory_order_acquire) : nullptr;
}
