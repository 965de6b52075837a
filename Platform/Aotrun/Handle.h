#pragma once
// Handle<T>: how native memory holds a managed object. A move-only owner of a
// GC handle: while it lives its target stays alive (and in place), and the
// handle is freed with it. WeakHandle<T> does not keep its target alive and
// answers null once the target was collected.
//
//   struct NativeSound { Aotrun::Handle<Game::Sound> script; };
//   sound.script = Aotrun::Handle<Game::Sound>(scriptObject);
//   if (Aotrun::Ref<Game::Sound> target = sound.script.Get()) target->Play();
//
// Managed memory (fields, arrays, statics) holds Ref<T> instead; native
// containers of references use GcAllocator.h. Any thread attached to the
// runtime may make, read and free handles.

#include "Platform/Aotrun/Ref.h"

#include <cstdint>
#include <utility>

namespace Aotrun
{
// The runtime's handle table (Aotrun.h): 0 means none.
uint32_t NewObjectHandle(const void* object, bool weak);
void* ObjectHandleTarget(uint32_t handle);
void FreeObjectHandle(uint32_t handle);

template<class T, bool kWeak>
class BasicHandle
{
public:
    BasicHandle() = default;
    explicit BasicHandle(Ref<T> target) : m_Handle(NewObjectHandle(target.Get(), kWeak)) {}
    ~BasicHandle() { FreeObjectHandle(m_Handle); }
    BasicHandle(BasicHandle&& other) noexcept : m_Handle(std::exchange(other.m_Handle, 0)) {}
    BasicHandle& operator=(BasicHandle&& other) noexcept
    {
        if (this != &other)
        {
            FreeObjectHandle(m_Handle);
            m_Handle = std::exchange(other.m_Handle, 0);
        }
        return *this;
    }
    BasicHandle(const BasicHandle&) = delete;
    BasicHandle& operator=(const BasicHandle&) = delete;

    // The target; null when empty (weak handles: also once collected).
    Ref<T> Get() const { return static_cast<T*>(ObjectHandleTarget(m_Handle)); }
    // Frees the handle now.
    void Reset()
    {
        FreeObjectHandle(m_Handle);
        m_Handle = 0;
    }
    bool IsEmpty() const { return m_Handle == 0; }
    // The raw handle value, for the engine's C interfaces.
    uint32_t Value() const { return m_Handle; }

private:
    uint32_t m_Handle = 0;
};

template<class T>
using Handle = BasicHandle<T, false>;
template<class T>
using WeakHandle = BasicHandle<T, true>;
} // namespace Aotrun
