#pragma once
// A pointer-sized reference that holds either an object's address or, until
// first use, its instance ID OR 1 (instance IDs are even, addresses aligned,
// so bit 0 tells the forms apart). Resolving replaces the ID by the address,
// so later uses are plain pointer reads. Game objects keep their component
// lists in this form.
//
// Serialized as a persistent reference "PPtr<Object>" (8 bytes, PPtr.h). A
// read stores the ID unresolved; a remapping pass with store-back stores a
// changed ID unresolved and keeps a resolved address whose ID stays.
//
// Thread: main thread (resolving dereferences like a PPtr).

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstddef>
#include <cstdint>

class LazyObjectReference
{
public:
    LazyObjectReference() = default;
    explicit LazyObjectReference(Object* object) { SetObject(object); }

    void SetObject(Object* object) { m_Value = reinterpret_cast<uintptr_t>(object); }
    // ID 0 makes the null reference.
    void SetInstanceID(int32_t instanceID)
    {
        m_Value = instanceID == 0 ? 0 : (static_cast<uintptr_t>(static_cast<intptr_t>(instanceID)) | 1u);
    }

    bool IsResolved() const { return (m_Value & 1u) == 0; }
    // The instance ID in either form (0 for null).
    int32_t GetInstanceID() const;

    // The object; resolves and stores the address on first use (null when
    // the object is gone or cannot be loaded, and then stays null).
    Object* Resolve()
    {
        if (IsResolved())
            return reinterpret_cast<Object*>(m_Value);
        return ResolveSlow();
    }

    static const char* GetTypeString() { return "PPtr<Object>"; }
    static constexpr size_t kMinStreamSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        const int32_t held = GetInstanceID();
        int32_t instanceID = held;
        transfer.TransferPPtr(instanceID);
        if constexpr (TransferFunction::IsReading())
            SetInstanceID(instanceID);
        else if constexpr (TransferFunction::IsRemapping())
        {
            if (transfer.GetStoreBack() && instanceID != held)
                SetInstanceID(instanceID);
        }
    }

private:
    Object* ResolveSlow();

    uintptr_t m_Value = 0;
};
