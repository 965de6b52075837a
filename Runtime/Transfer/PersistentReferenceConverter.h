#pragma once
// The conversion between instance IDs and the (file ID, path ID) form that
// persistent references take inside a serialized file. The persistent manager
// implements it, relative to the file being read or written, and installs it
// at start-up; the stream visitors use it when transfer flag
// kTransferSerializedFile is set. Without a converter every reference is
// written as (0, 0) and read as instance ID 0.

#include <cstdint>

class PersistentReferenceConverter
{
public:
    virtual ~PersistentReferenceConverter() = default;

    // (0, 0) for instance ID 0 and for objects that belong to no file.
    virtual void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) = 0;
    // 0 for path ID 0 and for a file ID the file does not list; otherwise the
    // object's instance ID, allocated now if it is not loaded (it is not loaded).
    virtual int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) = 0;
};

// The installed converter, null when none. Installed and removed on the main
// thread while no transfer runs; read from any thread.
void SetPersistentReferenceConverter(PersistentReferenceConverter* converter);
PersistentReferenceConverter* GetPersistentReferenceConverter();
