#pragma once
// PPtr<T>: a typed persistent reference, held as an instance ID (0 = null).
// It survives the referenced object being unloaded, not loaded yet or
// destroyed. Dereferencing looks the ID up in the instance-ID map and, for a
// persistent object that is not in memory, asks the persistent object loader.
//
// Thread: dereferencing is main-thread only (the map is read without the
// lock); other threads use Object::FindOrLoadByInstanceIDAnyThread.

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>
#include <string>
#include <type_traits>

// The shared body of every PPtr dereference: ID 0 gives null; the map is
// asked first, then LoadPersistentObject. An object whose class does not
// derive from classID gives null and an error (a reference in corrupt or
// mismatched data must not be used as the wrong type).
Object* DereferenceInstanceID(int32_t instanceID, int32_t classID);

template<class T>
class PPtr
{
public:
    PPtr() = default;
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    explicit PPtr(const T* object) { *this = object; }
    template<class U>
        requires std::is_base_of_v<T, U>
    PPtr(const PPtr<U>& other) : m_InstanceID(other.GetInstanceID())
    {
    }

    PPtr& operator=(const T* object)
    {
        m_InstanceID = object ? object->GetInstanceID() : 0;
        return *this;
    }

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    // True for the null reference (it says nothing about whether a non-null
    // reference still resolves).
    bool IsNull() const { return m_InstanceID == 0; }

    // The object, loading it when needed; null when it is gone, cannot be
    // loaded or is not a T.
    T* Dereference() const { return static_cast<T*>(DereferenceInstanceID(m_InstanceID, T::kClassID)); }
    operator T*() const { return Dereference(); }
    T* operator->() const { return Dereference(); }
    T& operator*() const { return *Dereference(); }

    // Transfer: one reference, run by every transfer visitor (8 bytes in the
    // stream; a type-tree node "PPtr<ClassName>" with "m_FileID" and
    // "m_PathID"). T must be complete where the routine is instantiated.
    static const char* GetTypeString()
    {
        static const std::string s_Name = std::string("PPtr<") + T::kClassName + ">";
        return s_Name.c_str();
    }
    static constexpr size_t kMinStreamSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(m_InstanceID);
    }

    friend bool operator==(const PPtr& a, const PPtr& b) { return a.m_InstanceID == b.m_InstanceID; }
    friend bool operator<(const PPtr& a, const PPtr& b) { return a.m_InstanceID < b.m_InstanceID; }

private:
    int32_t m_InstanceID = 0;
};
