#include "Runtime/Serialization/Tests/SerializationTestFixture.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <cstring>

void TestBlockSink::LockCacheBlock(size_t block, uint8_t** start, uint8_t** end)
{
    // Adds each block up to the requested one. Every block is its own allocation, so growing the
    // vectors leaves pointers handed out earlier valid.
    while (m_Storage.size() <= block)
    {
        m_Storage.emplace_back(new uint8_t[m_BlockSize]);
        // Fill bytes that are never written with a marker, so padding that
        // is not written explicitly shows up in the output.
        std::memset(m_Storage.back().get(), 0xCD, m_BlockSize);
        m_Pointers.push_back(m_Storage.back().get());
    }
    *start = m_Pointers[block];
    *end = *start + m_BlockSize;
    // UnlockCacheBlock counts back down; WriteValue expects zero at the end.
    ++locks;
}

std::vector<uint8_t> TestBlockSink::Bytes() const
{
    // The length is zero until CompleteWriting has run, so Bytes gives nothing before that.
    std::vector<uint8_t> bytes(m_Length);
    for (size_t i = 0; i < m_Length; ++i)
        bytes[i] = m_Pointers[i / m_BlockSize][i % m_BlockSize];
    return bytes;
}

TestBlockSource::TestBlockSource(const std::vector<uint8_t>& bytes, size_t blockSize)
{
    // The block size must not be zero, or the offset would stand still. Ten bytes in blocks of 4
    // are copied as 4, 4 and 2, and the rest of the last block keeps the marker.
    for (size_t offset = 0; offset < bytes.size(); offset += blockSize)
    {
        m_Storage.emplace_back(new uint8_t[blockSize]);
        std::memset(m_Storage.back().get(), 0xEE, blockSize);
        std::memcpy(m_Storage.back().get(), bytes.data() + offset, std::min(blockSize, bytes.size() - offset));
        m_Pointers.push_back(m_Storage.back().get());
    }
    // Made last, because it is given the pointer array, which must not move any more.
    m_Source = std::make_unique<MemoryCacherReadBlocks>(m_Pointers.data(), bytes.size(), blockSize);
}

void FakeReferenceConverter::Bind(int32_t instanceID, int32_t fileID, int32_t pathID)
{
    m_ToFile[instanceID] = {fileID, pathID};
    m_ToInstance[{fileID, pathID}] = instanceID;
}

void FakeReferenceConverter::InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID)
{
    // An unknown ID becomes (0, 0), which converts back to the null reference.
    const auto it = m_ToFile.find(instanceID);
    fileID = it != m_ToFile.end() ? it->second.first : 0;
    pathID = it != m_ToFile.end() ? it->second.second : 0;
}

int32_t FakeReferenceConverter::FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID)
{
    // With the default externalCount of 2, file IDs 0, 1 and 2 pass, while -1 and 3 give the null
    // reference.
    if (pathID == 0 || fileID < 0 || fileID > externalCount)
        return 0;
    const auto it = m_ToInstance.find({fileID, pathID});
    if (it != m_ToInstance.end())
        return it->second;
    // New IDs run 5002, 5004 and so on; binding them makes the same pair give the same ID next
    // time.
    const int32_t instanceID = (m_NextID += 2);
    Bind(instanceID, fileID, pathID);
    return instanceID;
}

template<class TransferFunction>
void TransferTestAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
    transfer.Transfer(m_Title, "m_Title");
    transfer.Transfer(m_Single, "m_Single", kMetaStrongReference);
    transfer.Transfer(m_List, "m_List");
    transfer.Transfer(m_ByNumber, "m_ByNumber");
    transfer.Transfer(m_Weights, "m_Weights");
    transfer.Transfer(m_Inner, "m_Inner");
    transfer.Transfer(m_Fixed, "m_Fixed");
    transfer.Transfer(m_Numbers, "m_Numbers");
}

KELTO_IMPLEMENT_OBJECT(TransferTestAsset)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(TransferTestAsset)

void SerializationTest::SetUp()
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    RegisterObjectsClasses();
    RegisterClassCallbacks(TransferTestAsset::kClassID, &TransferTestAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(TransferTestDerivedAsset::kClassID, &TransferTestDerivedAsset::RegisterClass, nullptr,
                           nullptr, nullptr);
    RegisterAllClasses();
    SetPersistentReferenceConverter(nullptr);
}

void SerializationTest::TearDown()
{
    SetPersistentReferenceConverter(nullptr);
    std::vector<int32_t> remaining;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    for (int32_t instanceID : remaining)
        DestroySingleObject(Object::FindByInstanceID(instanceID));
    RunClassCleanupHooks();
    DestroyEventManager();
    ObjectStaticCleanup();
}
