#pragma once
// ScriptAssetCache: what the engine knows of one script class, built once and
// shared by every script asset and script component of that class - the
// class, its classification, and the managed methods the engine calls: 21
// fixed slots (ScriptMethodSlot) and one slot per numbered engine message.
// Building the cache is where a script class is checked: a method with the
// wrong parameters, a coroutine where none may be, or a message method with
// the wrong signature is logged once as a "Script error" entry and left out,
// so the engine never calls it.
//
// Sharing: caches are registered by class key ("image:namespace:name") with
// the scripting manager's ScriptCacheRegistry. Every holder owns one
// reference (Retain/Release); the registry owns one more while the cache is
// registered. The cache is freed when no holder is left.
//
// Thread: built and read on the main thread; a script asset read on the
// loading thread builds and retains there (the reference count is atomic,
// the registry locks itself). The last Release of a cache happens on the main
// thread. The method table and kind never change after the build.

#include "Runtime/Scripting/ScriptClassKind.h"
#include "Runtime/Objects/ScriptingFwd.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Object;
class ScriptCacheRegistry;
class SerializationCommandCache;

// The fixed method slots, in table order.
enum class ScriptMethodSlot : int32_t
{
    Update = 0,
    LateUpdate,
    FixedUpdate,
    Awake,
    Start,                 // not a coroutine
    Main,                  // not a coroutine
    OnRenderObject,
    OnEnable,
    OnDisable,
    OnDisableInternal,     // "OnDisableINTERNAL"
    CoroutineStart,        // "Start", may return IEnumerator
    CoroutineMain,         // "Main", may return IEnumerator
    OnRenderImage,
    OnDrawGizmos,
    OnGUI,
    OnValidate,
    OnSerializeNetworkView,
    OnNetworkInstantiate,
    OnDestroy,
    OnAudioFilterRead,
    OnDidApplyAnimationProperties,
};
constexpr int32_t kScriptFixedMethodCount = 21;

// Lets the searched-method memo take a name without copying it.
struct StringViewHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

class ScriptAssetCache
{
public:
    ScriptAssetCache(const ScriptAssetCache&) = delete;
    ScriptAssetCache& operator=(const ScriptAssetCache&) = delete;

    // Adds a holder's reference, then registers the cache with the current
    // scripting manager's registry unless a cache with its key is there.
    void Retain();
    // Drops a holder's reference. When only the registry's reference is left
    // the cache leaves the registry and is freed; a cache that was never
    // registered is freed with its last holder. The caller must not use the
    // cache afterwards.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(); }

    // Null for a missing script class.
    ScriptingClass* GetClass() const { return m_Class; }
    ScriptClassKind GetKind() const { return m_Kind; }
    // The class key and its hash (MurmurHash2A, seed 0xd00dd00d).
    const std::string& GetKey() const { return m_Key; }
    uint32_t GetKeyHash() const { return m_KeyHash; }

    // The table: the fixed slots, then one per numbered message (21 + index).
    // Empty for an unusable class. Null method where the class has none.
    int32_t GetMethodCount() const { return static_cast<int32_t>(m_Methods.size()); }
    ScriptingMethod GetMethod(int32_t index) const
    {
        return static_cast<size_t>(index) < m_Methods.size() ? m_Methods[static_cast<size_t>(index)]
                                                               : ScriptingMethod{};
    }
    ScriptingMethod GetMethod(ScriptMethodSlot slot) const { return GetMethod(static_cast<int32_t>(slot)); }
    ScriptingMethod GetMessageMethod(int32_t messageIndex) const
    {
        return messageIndex < 0 ? ScriptingMethod{} : GetMethod(kScriptFixedMethodCount + messageIndex);
    }
    const ScriptingMethod* GetMethodTable() const { return m_Methods.data(); }
    // Every instance method of the class and its bases by name (own first).
    ScriptingMethod FindMethod(const char* name) const;
    // The runtime's search for the first callable instance method of that name
    // (what messages sent by name, events and coroutines by name call),
    // remembered per name, a missing one included: scripts send the same few
    // names every frame, and a class's methods never change once loaded.
    ScriptingMethod SearchMethod(const char* name) const;

    // The script-field serialization's command lists for this class, installed
    // by compare-and-swap (they may be built on the loading thread). Freed
    // with the cache.
    std::atomic<SerializationCommandCache*> serializationCommands{nullptr};

private:
    friend ScriptAssetCache* BuildScriptAssetCache(ScriptingClass* klass, const Object* context);
    friend class ScriptCacheRegistry;

    ScriptAssetCache() = default;
    ~ScriptAssetCache();

    std::atomic<int32_t> m_RefCount{1};
    ScriptingClass* m_Class = nullptr;
    std::vector<ScriptingMethod> m_Methods;
    std::map<std::string, ScriptingMethod, std::less<>> m_MethodMap;
    mutable std::mutex m_SearchedLock;
    mutable std::unordered_map<std::string, ScriptingMethod, StringViewHash, std::equal_to<>> m_Searched;
    ScriptClassKind m_Kind = ClassNotInitialized;
    uint32_t m_KeyHash = 0;
    std::string m_Key;
    // The registry holding the cache; null while it is not registered.
    std::atomic<ScriptCacheRegistry*> m_Registry{nullptr};
};

// The cache of klass (null: a missing script), with a reference for the
// caller (give it back with Release): the registered one for its key when
// there is one, else a new cache, registered unless another thread has just
// registered one for the key. Problems of the class are logged here, as
// "Script error" entries tagged with context's instance ID (0 without).
ScriptAssetCache* BuildScriptAssetCache(ScriptingClass* klass, const Object* context);

// The class key of klass: "<image>:<namespace>:<name>", "ClassNotFound" for null.
std::string MakeScriptClassKey(ScriptingClass* klass);
uint32_t HashScriptClassKey(const std::string& key);

// Checks a method's parameters against the expected classes: the count must
// match and each parameter must be System.Object or a base of (or equal to)
// the expected class. Logs the "Script error" text and answers false when not.
bool ValidateMethodParameters(ScriptingMethod method, ScriptingClass* klass, ScriptingClass* const* expected,
                              int32_t count, const Object* context);
