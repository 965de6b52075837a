#pragma once
// Shared set-up of the serialized-file and persistent-manager tests: a fresh
// object registry with the test classes, a temporary data folder as the base
// path, and the process-wide persistent manager installed.

#include "Runtime/Serialization/Tests/SerializationTestFixture.h"

#include "Runtime/Core/Tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

class DataBuilder;

// An asset with references across files; remembers how it was woken.
class LoadTestAsset : public EditorExtension
{
    KELTO_DECLARE_OBJECT_WITH_ID(LoadTestAsset, EditorExtension, 4094, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    LoadTestAsset(MemLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void AwakeAfterLoad(AwakeMode mode) override;
    void AwakeAfterThreadedLoad() override { ++threadedAwakeCount; }

    int32_t m_Value = 0;
    std::string m_Label;
    PPtr<LoadTestAsset> m_Strong;          // followed by the referenced-ID collector
    PPtr<LoadTestAsset> m_Weak;            // not followed
    std::vector<PPtr<LoadTestAsset>> m_Items; // strong
    std::vector<int16_t> m_Shorts;

    int32_t threadedAwakeCount = 0;
};

// Every AwakeAfterLoad of a LoadTestAsset: (instance ID, mode), in call order.
std::vector<std::pair<int32_t, int32_t>>& AwakeLog();

class PersistentTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A runtime LoadTestAsset (the builder's raw material).
    LoadTestAsset* NewAsset(int32_t value, const std::string& label = "");
    // Writes bytes as the file name in the data folder.
    void WriteDataFile(const std::string& name, const std::vector<uint8_t>& bytes);
    // Destroys every object in memory (loaded objects included).
    void DestroyAllObjects();
    // The object of (file, local ID) through a persistent reference.
    LoadTestAsset* Load(const std::string& file, int32_t localID);
        // Two files: "sharedassets0.assets" with assets 1 (value 10) and 2 (value
    // 20), "level0" with asset 1 (value 30). level0:1 holds shared:1 strongly,
    // shared:2 weakly and both in its items; shared:1 holds level0:1 strongly
    // back. Written with the given format version; the in-memory originals
    // are destroyed.
    void WriteCrossFileScene(DataBuilder& builder, uint32_t version);

    FileTestFolder m_Folder;
};
