#pragma once
// The self-relative pointer that links the parts of every runtime record.
// Word one is the signed byte distance from the OffsetPtr's own address to
// its target (0: null), so a record copied or relocated as a whole, its parts
// with it, still finds them. Word two keeps the address the pointer was last
// set to; nothing reads it (it is there so records keep the two-word layout
// that stored record sizes count on, and it is never written on reads, so
// constants shared between threads are only read while they are evaluated).
//
// Copying an OffsetPtr points the copy at the same target.

#include <cstddef>
#include <cstdint>

namespace vorlix
{
template<class T>
class OffsetPtr
{
public:
    OffsetPtr() : m_Offset(0), m_Address(nullptr) {}
    OffsetPtr(const OffsetPtr& other) : OffsetPtr() { Set(other.Get()); }
    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Set(other.Get());
        return *this;
    }
    OffsetPtr& operator=(T* target)
    {
        Set(target);
        return *this;
    }

    void Set(T* target)
    {
        m_Offset = target == nullptr ? 0
                                     : static_cast<int64_t>(reinterpret_cast<uintptr_t>(target) -
                                                            reinterpret_cast<uintptr_t>(this));
        m_Address = target;
    }
    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) + static_cast<uintptr_t>(m_Offset));
    }

    bool IsNull() const { return m_Offset == 0; }
    int64_t GetOffset() const { return m_Offset; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }

private:
    int64_t m_Offset;
    T* m_Address;
};

static_assert(sizeof(OffsetPtr<int>) == 16 && alignof(OffsetPtr<int>) == 8);
} // namespace vorlix
