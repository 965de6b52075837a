#pragma once
// TransferBase: what all four transfer visitors share - the transfer flags
// and the questions transfer routines ask about the pass they are in. Each
// visitor answers IsReading/IsWriting/IsRemapping/IsBuildingTypeTree at
// compile time, so routines can use `if constexpr`.

#include "Runtime/Transfer/TransferFlags.h"

#include <cstdint>

class TransferBase
{
public:
    explicit TransferBase(uint32_t flags) : m_Flags(flags) {}

    uint32_t GetFlags() const { return m_Flags; }
    // Persistent references go to and from a serialized file (file ID, path ID).
    bool IsSerializedFile() const { return (m_Flags & kTransferSerializedFile) != 0; }
    // The pass copies an object in memory (cloning).
    bool IsCloningObject() const { return (m_Flags & kTransferCloneObject) != 0; }
    // The pass runs on the loading thread.
    bool IsThreadedLoad() const { return (m_Flags & kTransferLoadingThread) != 0; }

    // One pointer for the routine being run: an animation asset stores its
    // allocator here before it transfers a runtime constant, so every record
    // the constant's routines create comes from it. Null by default.
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapping() { return false; }
    static constexpr bool IsBuildingTypeTree() { return false; }

protected:
    uint32_t m_Flags;
    void* m_UserData = nullptr;
};
