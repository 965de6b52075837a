/*
 * Opens asset bundles from a file or from bytes in memory, and loads assets out of them, either at
 * once or as an operation. Every way of opening ends in OpenBundleBytes, which copies the bytes
 * into a process-wide registry, opens them as a stream under a unique name and looks up the
 * AssetBundle object inside. A create operation works in two steps: Perform reads the file, then
 * IntegrateMainThread opens the bundle and marks the operation done. That order matters, since the
 * second step consumes what the first one read.
 */
#include "Runtime/Managers/AssetBundleLoading.h"

#include "Runtime/Managers/ScriptResourceServices.h"

#include "Runtime/Serialization/AssetBundle.h"
#include "Runtime/Serialization/AssetTypeQuery.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"

#include "Runtime/Objects/ClassIDs.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace
{
using MemoryBlocks = std::vector<std::unique_ptr<uint8_t[]>>;

// Bundles opened from memory read their bytes for as long as the process
// runs (the persistent manager keeps the file); one entry per opened bundle.
struct MemoryBundleRegistry
{
    // Guards both the map and the counter.
    std::mutex mutex;
    // Per stream name, the blocks that own the bytes and a table of raw pointers to them. Map
    // entries do not move when others are added, so a table's address stays valid while later
    // bundles are opened.
    std::map<std::string, std::pair<MemoryBlocks, std::vector<uint8_t*>>> files;
    int32_t nextNumber = 0;
};

MemoryBundleRegistry& GetMemoryBundles()
{
    static MemoryBundleRegistry s_Registry;
    return s_Registry;
}

void LogInvalidBundle(const std::string& name)
{
    ErrorString("The asset bundle '" + name + "' can't be loaded because it is not a valid asset bundle.");
}

// The bytes of a file, bounded; false when it cannot be read.
bool ReadBundleFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    // Opened at the end so that tellg gives the size; the seek further down goes back to the start
    // before reading.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::streamoff size = file.tellg();
    // Checked before the resize, so an oversized file never causes the allocation. A failed tellg
    // gives -1 and is caught here too.
    if (size < 0 || uint64_t(size) > kMaxAssetBundleBytes)
        return false;
    bytes.resize(size_t(size));
    file.seekg(0);
    // An empty file counts as read; OpenBundleBytes then rejects it for its size of 0.
    return size == 0 || bool(file.read(reinterpret_cast<char*>(bytes.data()), size));
}

// The first AssetBundle object of an open serialized file, loaded.
AssetBundle* FindBundleObject(PersistentManager& manager, const std::string& path)
{
    SerializedFile* file = manager.GetSerializedFile(path);
    if (!file)
        return nullptr;
    std::vector<int32_t> localIDs;
    file->GetAllFileIDs(localIDs);
    // Sorting makes the lowest local ID win, whatever order the file lists its objects in.
    std::sort(localIDs.begin(), localIDs.end());
    for (int32_t localID : localIDs)
    {
        if (file->GetClassID(localID) != ClassID::AssetBundle)
            continue;
        // The first match is final: if it yields null, later AssetBundle objects are not tried.
        return PPtr<AssetBundle>(manager.GetInstanceIDFromPathAndFileID(path, localID)).Dereference();
    }
    return nullptr;
}

// Copies the bytes into blocks the persistent manager reads from and opens
// them as a file of its own name.
AssetBundle* OpenBundleBytes(const uint8_t* data, size_t size, const std::string& displayName)
{
    PersistentManager* manager = GetPersistentManager();
    if (!manager || size == 0 || size > kMaxAssetBundleBytes)
    {
        LogInvalidBundle(displayName);
        return nullptr;
    }
    MemoryBundleRegistry& registry = GetMemoryBundles();
    std::string path;
    uint8_t* const* blockTable = nullptr;
    {
        // Held only while the registry is filled. Opening the stream below happens after the lock
        // is released.
        std::lock_guard<std::mutex> lock(registry.mutex);
        path = "memory:assetbundle/" + std::to_string(registry.nextNumber++);
        auto& [blocks, table] = registry.files[path];
        for (size_t offset = 0; offset < size; offset += SerializedFile::kMemoryBlockSize)
        {
            const size_t count = std::min(SerializedFile::kMemoryBlockSize, size - offset);
            // The trailing parentheses zero the block. Every block has the full size, so the part
            // of the last one behind the copied bytes reads as zeros.
            blocks.emplace_back(new uint8_t[SerializedFile::kMemoryBlockSize]());
            std::memcpy(blocks.back().get(), data + offset, count);
            table.push_back(blocks.back().get());
        }
        // Taken after the last push_back, because growing the vector may move its storage.
        blockTable = table.data();
    }
    AssetBundle* bundle = nullptr;
    if (manager->LoadExternalStream(path, blockTable, 0, size))
        bundle = FindBundleObject(*manager, path);
    // Reached both when the stream did not open and when it opened but gave no AssetBundle object.
    if (!bundle)
    {
        manager->UnloadStream(path);
        LogInvalidBundle(displayName);
    }
    return bundle;
}

// With a queue installed this returns straight after handing the operation over, so its result may
// not be there yet. Without one both steps run here, and the caller gets back a finished
// operation.
template<class Operation>
void QueueOrPerform(Operation& operation)
{
    if (const auto queue = GetScriptResourceServices().queuePreloadOperation)
    {
        queue(operation);
        return;
    }
    operation.Perform();
    operation.IntegrateMainThread();
}
} // namespace

AssetBundle* LoadAssetBundleFromFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadBundleFile(path, bytes))
    {
        LogInvalidBundle(path);
        return nullptr;
    }
    // The local vector may go away on return because OpenBundleBytes has made its own copy.
    return OpenBundleBytes(bytes.data(), bytes.size(), path);
}

AssetBundle* LoadAssetBundleFromMemory(const uint8_t* data, size_t size)
{
    return OpenBundleBytes(data, size, "memory");
}

AssetBundleCreateOperation* AssetBundleCreateOperation::FromFile(const std::string& path)
{
    AssetBundleCreateOperation* operation = new AssetBundleCreateOperation();
    operation->m_Path = path;
    operation->Start();
    return operation;
}

AssetBundleCreateOperation* AssetBundleCreateOperation::FromMemory(const uint8_t* data, size_t size)
{
    AssetBundleCreateOperation* operation = new AssetBundleCreateOperation();
    // Copying lets the caller release its data as soon as this returns, even if the operation is
    // queued. Null or empty input leaves m_Bytes empty, which OpenBundleBytes later reports as an
    // invalid bundle.
    if (data && size > 0)
        operation->m_Bytes.assign(data, data + size);
    operation->Start();
    return operation;
}

void AssetBundleCreateOperation::Start() { QueueOrPerform(*this); }

void AssetBundleCreateOperation::Perform()
{
    // An empty path marks an operation whose bytes were supplied in memory. An empty path passed
    // to FromFile takes the same route and fails later for lack of bytes.
    if (!m_Path.empty())
        m_ReadFailed = !ReadBundleFile(m_Path, m_Bytes);
}

void AssetBundleCreateOperation::IntegrateMainThread()
{
    const std::string name = m_Path.empty() ? std::string("memory") : m_Path;
    AssetBundle* bundle = nullptr;
    // Perform only records a failed read and the message is logged here. OpenBundleBytes logs its
    // own failures, so each failure produces one message.
    if (m_ReadFailed)
        LogInvalidBundle(name);
    else
        bundle = OpenBundleBytes(m_Bytes.data(), m_Bytes.size(), name);
    m_AssetBundle = bundle;
    // Assigning a new vector gives up the memory, whereas clear would keep the capacity. The
    // registry already holds its own copy of the bytes.
    m_Bytes = std::vector<uint8_t>();
    // Set on failure too, with a null bundle, so anyone waiting for the operation still sees it
    // end.
    m_Done = true;
}

AssetBundleLoadAssetOperation* AssetBundleLoadAssetOperation::Create(AssetBundle& bundle, const std::string& name,
                                                                     int32_t classID)
{
    AssetBundleLoadAssetOperation* operation = new AssetBundleLoadAssetOperation();
    operation->m_Bundle = &bundle;
    operation->m_Name = name;
    operation->m_ClassID = classID;
    QueueOrPerform(*operation);
    return operation;
}

void AssetBundleLoadAssetOperation::IntegrateMainThread()
{
    // The bundle is resolved again here since it may have gone while the operation was queued. In
    // that case m_Asset is left as it was and the operation still finishes.
    if (AssetBundle* bundle = m_Bundle.Dereference())
        m_Asset = bundle->Load(m_Name, ClassIDAssetTypeQuery(m_ClassID));
    m_Done = true;
}
