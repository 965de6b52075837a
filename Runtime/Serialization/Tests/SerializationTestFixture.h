#pragma once
// Shared set-up of the serialization tests: an in-memory block sink of any
// block size, write/read helpers, a reference-converter double, a recording
// ID functor, and an engine object class with every kind of field.

#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/GenerateIDFunctor.h"
#include "Runtime/Transfer/MemoryCacherReadBlocks.h"
#include "Runtime/Transfer/PersistentReferenceConverter.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/PPtr.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// A block sink with any block size (the engine's own writer has 256-byte
// blocks); small sizes force values across block edges.
class TestBlockSink : public CacheWriterBase
{
public:
    explicit TestBlockSink(size_t blockSize) : m_BlockSize(blockSize) {}

    bool CompleteWriting(size_t size) override
    {
        m_Length = size;
        return true;
    }
    void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(size_t) override { --locks; }
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "TestBlocks"; }
    size_t GetFileLength() const override { return m_Length; }

    uint8_t* const* Blocks() const { return m_Pointers.data(); }
    // The written bytes in one piece.
    std::vector<uint8_t> Bytes() const;

    int locks = 0;

private:
    size_t m_BlockSize;
    size_t m_Length = 0;
    std::vector<std::unique_ptr<uint8_t[]>> m_Storage;
    std::vector<uint8_t*> m_Pointers;
};

// Writes value (the Transfer of a structure or an object's routine) and
// returns the bytes.
template<class T>
std::vector<uint8_t> WriteValue(T& value, uint32_t flags, size_t blockSize = 256)
{
    TestBlockSink sink(blockSize);
    StreamWriteTransfer transfer(sink, flags);
    transfer.Transfer(value, "Base");
    transfer.CompleteWriting();
    EXPECT_EQ(sink.locks, 0);
    return sink.Bytes();
}

// A source over bytes cut into blocks of blockSize.
class TestBlockSource
{
public:
    TestBlockSource(const std::vector<uint8_t>& bytes, size_t blockSize);
    MemoryCacherReadBlocks& Source() { return *m_Source; }

private:
    std::vector<std::unique_ptr<uint8_t[]>> m_Storage;
    std::vector<uint8_t*> m_Pointers;
    std::unique_ptr<MemoryCacherReadBlocks> m_Source;
};

// Reads value from bytes [0, size) (size -1: all); returns the end position.
template<class T>
size_t ReadValue(T& value, const std::vector<uint8_t>& bytes, uint32_t flags, size_t blockSize = 256,
                 size_t size = static_cast<size_t>(-1))
{
    TestBlockSource source(bytes, blockSize);
    StreamReadTransfer transfer(flags);
    transfer.GetCachedReader().InitRead(source.Source(), 0, size == static_cast<size_t>(-1) ? bytes.size() : size);
    transfer.Transfer(value, "Base");
    return transfer.GetCachedReader().End();
}

// Stands in for the persistent manager: objects of "files" by (file ID,
// path ID); the file being read lists externalCount other files.
class FakeReferenceConverter : public PersistentReferenceConverter
{
public:
    void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override;
    int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) override;

    // Binds instanceID to (fileID, pathID).
    void Bind(int32_t instanceID, int32_t fileID, int32_t pathID);

    int32_t externalCount = 2;

private:
    std::map<int32_t, std::pair<int32_t, int32_t>> m_ToFile;
    std::map<std::pair<int32_t, int32_t>, int32_t> m_ToInstance;
    int32_t m_NextID = 5000;
};

// Records every reference it is handed; answers instanceID + offset.
class RecordingIDFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        calls.push_back({instanceID, metaFlags});
        return instanceID == 0 ? 0 : instanceID + offset;
    }

    struct Call
    {
        int32_t instanceID;
        uint32_t metaFlags;
    };
    std::vector<Call> calls;
    int32_t offset = 1000;
};

// A minimal growable array in the shape of the engine's DynamicArray: it is
// transferred through the generic resizable-array path.
template<class T>
class TestArray
{
public:
    using value_type = T;
    size_t size() const { return m_Items.size(); }
    void resize(size_t count) { m_Items.resize(count); }
    T* data() { return m_Items.data(); }
    T* begin() { return m_Items.data(); }
    T* end() { return m_Items.data() + m_Items.size(); }
    void push_back(const T& value) { m_Items.push_back(value); }
    bool operator==(const TestArray&) const = default;

private:
    std::vector<T> m_Items;
};

class TransferTestAsset;

// A nested structure holding a reference.
struct TestInner
{
    static constexpr const char* kTypeName = "TestInner";
    int16_t m_Short = 0;
    std::string m_Label;
    PPtr<TransferTestAsset> m_Target;
    std::vector<float> m_Values;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Short, "m_Short");
        transfer.Align();
        transfer.Transfer(m_Label, "m_Label");
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Values, "m_Values");
    }
    bool operator==(const TestInner&) const = default;
};

// An engine object with references in every kind of place. Its routine is
// defined in the fixture's .cpp and instantiated there by
// KELTO_IMPLEMENT_VIRTUAL_TRANSFER; the derived class below calls it from
// another file.
class TransferTestAsset : public EditorExtension
{
    KELTO_DECLARE_OBJECT_WITH_ID(TransferTestAsset, EditorExtension, 4080, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    TransferTestAsset(MemLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t m_Count = 0;
    bool m_Enabled = false;
    std::string m_Title;
    PPtr<TransferTestAsset> m_Single;
    std::vector<PPtr<TransferTestAsset>> m_List;
    std::map<int32_t, PPtr<TransferTestAsset>> m_ByNumber;
    std::map<PPtr<TransferTestAsset>, int32_t> m_Weights;
    TestInner m_Inner;
    PPtr<TransferTestAsset> m_Fixed[2];
    std::vector<int32_t> m_Numbers;
};

class TransferTestDerivedAsset : public TransferTestAsset
{
    KELTO_DECLARE_OBJECT_WITH_ID(TransferTestDerivedAsset, TransferTestAsset, 4081, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    TransferTestDerivedAsset(MemLabel label, ObjectCreationMode mode) : TransferTestAsset(label, mode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float m_Extra = 0.0f;
};

// A fresh object registry per test with the two classes registered; the
// installed converter is cleared around each test.
class SerializationTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    template<class T>
    T* Create()
    {
        T* object = KELTO_NEW(T, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(object);
        return object;
    }
};
