#pragma once
// Entry points of the labelled memory manager. Every engine allocation goes
// through these; the label picks the allocator. align is a byte count (raised
// to a multiple of 16). file and line name the caller for reports.

#include "Runtime/Core/Memory/MemLabel.h"

#include <cstddef>
#include <new>
#include <utility>

enum AllocateOptions : int
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1, // fail quietly, no report
};

void* MallocWithLabel(size_t size, size_t align, MemLabel label, int options, const char* file, int line);
void* NewWithLabel(size_t size, MemLabel label, size_t align, const char* file, int line);
void* ReallocWithLabel(void* pointer, size_t size, size_t align, MemLabel label, int options, const char* file,
                       int line);
void FreeWithLabel(void* pointer, MemLabel label);
void DeleteWithLabel(void* pointer, MemLabel label);
void FreeTempMemory(void* pointer);

#define KELTO_MALLOC(label, size) MallocWithLabel((size), 16, (label), 0, __FILE__, __LINE__)
#define KELTO_MALLOC_ALIGNED(label, size, align) MallocWithLabel((size), (align), (label), 0, __FILE__, __LINE__)
#define KELTO_REALLOC(label, pointer, size) ReallocWithLabel((pointer), (size), 16, (label), 0, __FILE__, __LINE__)
#define KELTO_FREE(label, pointer) FreeWithLabel((pointer), (label))

// Typed construction under a label: KELTO_NEW(Foo, kMemBaseObject)(args...)
// and KELTO_DELETE(pointer, label) to destroy it.
template<class T>
struct LabelledNew
{
    MemLabel label;
    const char* file;
    int line;
    template<class... Args>
    T* operator()(Args&&... args) const
    {
        void* memory = NewWithLabel(sizeof(T), label, alignof(T), file, line);
        return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
    }
};
#define KELTO_NEW(Type, label) (LabelledNew<Type>{(label), __FILE__, __LINE__})

template<class T>
void DeleteObjectWithLabel(T* object, MemLabel label)
{
    if (!object)
        return;
    object->~T();
    DeleteWithLabel(const_cast<void*>(static_cast<const void*>(object)), label);
}
#define KELTO_DELETE(pointer, label) DeleteObjectWithLabel((pointer), (label))
