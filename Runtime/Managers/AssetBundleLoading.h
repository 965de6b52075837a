#pragma once
// Asset bundles opened at run time from a file or from bytes in memory: the
// bundle's serialized file is registered with the persistent manager (from
// memory under a name of its own, "memory:assetbundle/<n>") and its
// AssetBundle object loaded. A file that is not a serialized file, or holds
// no AssetBundle, gives null with the error "The asset bundle '<name>' can't
// be loaded because it is not a valid asset bundle.".
//
// The operations do the same over frames: the bytes are read on the preload
// thread, the bundle is opened on the main thread, and the operation reports
// itself done through the preload queue (or at once without one).
//
// Thread: the functions on the main thread; see each operation.

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Serialization/PreloadManagerOperation.h"

#include <cstdint>
#include <string>
#include <vector>

class AssetBundle;

// Largest bundle accepted (bytes); a bigger file is refused, not read.
inline constexpr uint64_t kMaxAssetBundleBytes = uint64_t(1) << 31;

AssetBundle* LoadAssetBundleFromFile(const std::string& path);
AssetBundle* LoadAssetBundleFromMemory(const uint8_t* data, size_t size);

class AssetBundleCreateOperation : public PreloadManagerOperation
{
public:
    // A new operation with one reference, queued on the preload queue when
    // there is one (the queue retains it), else performed at once.
    static AssetBundleCreateOperation* FromFile(const std::string& path);
    static AssetBundleCreateOperation* FromMemory(const uint8_t* data, size_t size);

    bool IsDone() const override { return m_Done; }
    float GetProgress() const override { return m_Done ? 1.0f : 0.0f; }
    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() const override { return true; }

    // The bundle once done (null while loading, and after a failure).
    PPtr<AssetBundle> GetAssetBundle() const { return m_AssetBundle; }
    bool GetCompatibilityChecks() const { return m_CompatibilityChecks; }
    void DisableCompatibilityChecks() { m_CompatibilityChecks = false; }

private:
    AssetBundleCreateOperation() = default;
    ~AssetBundleCreateOperation() override = default;
    void Start();

    std::string m_Path; // empty for a bundle from memory
    std::vector<uint8_t> m_Bytes;
    bool m_ReadFailed = false;
    bool m_Done = false;
    bool m_CompatibilityChecks = true;
    PPtr<AssetBundle> m_AssetBundle;
};

// Loads an asset of a bundle on the main thread one step later than it was
// asked for; the request's asset is then found in memory.
class AssetBundleLoadAssetOperation : public PreloadManagerOperation
{
public:
    // The asset of that name whose engine class derives from classID; a new
    // operation with one reference, queued (or performed at once without a
    // queue).
    static AssetBundleLoadAssetOperation* Create(AssetBundle& bundle, const std::string& name, int32_t classID);

    bool IsDone() const override { return m_Done; }
    float GetProgress() const override { return m_Done ? 1.0f : 0.0f; }
    void Perform() override {}
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() const override { return true; }

    // The asset loaded (null while loading, or when the bundle has none).
    PPtr<Object> GetAsset() const { return m_Asset; }

private:
    AssetBundleLoadAssetOperation() = default;
    ~AssetBundleLoadAssetOperation() override = default;

    PPtr<AssetBundle> m_Bundle;
    std::string m_Name;
    int32_t m_ClassID = 0;
    bool m_Done = false;
    PPtr<Object> m_Asset;
};
