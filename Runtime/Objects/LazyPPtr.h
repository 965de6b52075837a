#pragma once
// LazyPPtr<T>: a typed LazyObjectReference - the reference form of the
// hottest links (a game object's component list, a component's game object,
// a transform's parent and children). It holds the object's address once
// resolved, its instance ID OR 1 before. Resolving checks the class: data
// that names an object of another class resolves to null with an error, so a
// corrupt file never hands out a pointer of the wrong type.
//
// Serialized as a persistent reference "PPtr<ClassName>" (8 bytes), as its
// LazyObjectReference is.
//
// Thread: main thread (resolving may load the object).

#include "Runtime/Objects/LazyObjectReference.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"

#include <cstdint>

template<class T>
class LazyPPtr
{
public:
    LazyPPtr() = default;
    explicit LazyPPtr(T* object) { m_Reference.SetObject(object); }

    void Set(T* object) { m_Reference.SetObject(object); }
    // The unresolved form; ID 0 makes the null reference.
    void SetInstanceID(int32_t instanceID) { m_Reference.SetInstanceID(instanceID); }
    // The instance ID in either form (0 for null).
    int32_t GetInstanceID() const { return m_Reference.GetInstanceID(); }
    bool IsResolved() const { return m_Reference.IsResolved(); }

    // The object, or null when the reference is null, the object is gone,
    // cannot be loaded or is not a T. Stores the address on first use.
    // Resolution is a cache of the same reference, hence const.
    T* Resolve() const
    {
        if (!m_Reference.IsResolved())
            m_Reference.SetObject(DereferenceInstanceID(m_Reference.GetInstanceID(), T::kClassID));
        return static_cast<T*>(m_Reference.Resolve());
    }
    operator T*() const { return Resolve(); }
    T* operator->() const { return Resolve(); }

    // True when both name the same object (compares instance IDs, never loads).
    bool RefersTo(const Object* object) const;

    static const char* GetTypeString() { return PPtr<T>::GetTypeString(); }
    static constexpr size_t kMinStreamSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        m_Reference.Transfer(transfer);
    }

private:
    mutable LazyObjectReference m_Reference;
};

template<class T>
bool LazyPPtr<T>::RefersTo(const Object* object) const
{
    if (m_Reference.IsResolved())
        return m_Reference.Resolve() == object;
    return object && m_Reference.GetInstanceID() == object->GetInstanceID();
}
