/*
 * Builds one method cache per script class and shares it between the scripts that name that class.
 * A text key made from image, namespace and name is hashed and looked up in the manager's
 * registry; only a miss builds a new cache. Building classifies the class, maps its instance
 * methods by name, then fills a slot table with the methods that pass the signature checks. Caches
 * are reference counted, and the registry takes part in deciding when one is dropped.
 */
#include "Runtime/Scripting/ScriptAssetCache.h"

#include "Runtime/Scripting/ScriptAssetCache_Local.h"
#include "Runtime/Scripting/ScriptCacheRegistry.h"
#include "Runtime/Scripting/ScriptSerialization/ScriptFieldTransfer.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Utilities/Hash.h"

#include <string_view>

namespace
{
constexpr uint32_t kScriptClassKeySeed = 0xd00dd00du;

// Pairs a method name with the signature rule for its slot. A name may occur twice: Start is at
// index 4 with coroutines skipped and at index 10 with coroutines allowed, so callers can tell the
// two forms apart by slot. Reordering the table would attach methods to the wrong slots.
struct FixedSlotRule
{
    const char* name;
    ScriptSlotRule rule;
};

// Indexed by ScriptMethodSlot.
constexpr FixedSlotRule kFixedSlots[kScriptFixedMethodCount] = {
    {"Update", ScriptSlotRule::NoCoroutine},
    {"LateUpdate", ScriptSlotRule::NoCoroutine},
    {"FixedUpdate", ScriptSlotRule::NoCoroutine},
    {"Awake", ScriptSlotRule::NoCoroutine},
    {"Start", ScriptSlotRule::CoroutineSkipped},
    {"Main", ScriptSlotRule::CoroutineSkipped},
    {"OnRenderObject", ScriptSlotRule::NoCoroutine},
    {"OnEnable", ScriptSlotRule::NoCoroutine},
    {"OnDisable", ScriptSlotRule::NoCoroutine},
    {"OnDisableINTERNAL", ScriptSlotRule::NoCoroutine},
    {"Start", ScriptSlotRule::CoroutineAllowed},
    {"Main", ScriptSlotRule::CoroutineAllowed},
    {"OnRenderImage", ScriptSlotRule::RenderImageParameters},
    {"OnDrawGizmos", ScriptSlotRule::NoCoroutine},
    {"OnGUI", ScriptSlotRule::NoCoroutine},
    {"OnValidate", ScriptSlotRule::NoCoroutine},
    {"OnSerializeNetworkView", ScriptSlotRule::SerializeNetworkViewParameters},
    {"OnNetworkInstantiate", ScriptSlotRule::NetworkInstantiateParameters},
    {"OnDestroy", ScriptSlotRule::NoCoroutine},
    {"OnAudioFilterRead", ScriptSlotRule::AudioFilterParameters},
    {"OnDidApplyAnimationProperties", ScriptSlotRule::NoCoroutine},
};

// The first test that matches decides, so an abstract class derived from the behaviour base counts
// as abstract, not as a behaviour. Without the common classes neither base can be tested, and a
// concrete class ends as ClassNotDerived.
ScriptClassKind ClassifyScriptClass(ScriptingClass* klass, const CommonScriptingClasses* common)
{
    if (!klass)
        return ScriptMissing;
    if (ScriptingClassIsAbstract(klass))
        return ClassIsAbstract;
    if (ScriptingClassIsGeneric(klass))
        return ClassIsGeneric;
    if (common && common->scriptBehaviour && ScriptingClassIsSubclassOf(klass, common->scriptBehaviour))
        return ScriptBehaviourClass;
    if (common && common->scriptableObject && ScriptingClassIsSubclassOf(klass, common->scriptableObject))
        return ScriptableObjectClass;
    return ClassNotDerived;
}
} // namespace

std::string MakeScriptClassKey(ScriptingClass* klass)
{
    // All missing classes share this key and so can share one cache. It has no colon, while the
    // keys built below contain at least two, so they cannot collide.
    if (!klass)
        return "ClassNotFound";
    const char* nameSpace = GetScriptingClassNamespace(klass);
    const char* name = GetScriptingClassName(klass);
    // Class Player in namespace Game of image "Main" gives "Main:Game:Player"; without a namespace
    // it is "Main::Player", where the empty part keeps its colon.
    return std::string(GetScriptingImageName(GetScriptingClassImage(klass))) + ":" + (nameSpace ? nameSpace : "") +
           ":" + (name ? name : "");
}

uint32_t HashScriptClassKey(const std::string& key)
{
    return MurmurHash2(key.data(), static_cast<int32_t>(key.size()), kScriptClassKeySeed);
}

ScriptAssetCache::~ScriptAssetCache() { DestroySerializationCommandCache(serializationCommands.exchange(nullptr)); }

void ScriptAssetCache::Retain()
{
    m_RefCount.fetch_add(1);
    // A cache that is not registered yet tries again at each Retain, so one built before the
    // manager existed can still be entered later.
    if (m_Registry.load())
        return;
    if (ScriptingManager* manager = GetScriptingManager())
        manager->GetScriptCacheRegistry().Register(this);
}

void ScriptAssetCache::Release()
{
    // fetch_sub returns the value before the subtraction, so 1 is taken off again to get what is
    // left. An unregistered cache starts at 1 and is raised to 2 when built; its user's Release
    // leaves 1, and the code below deletes it.
    const int32_t left = m_RefCount.fetch_sub(1) - 1;
    if (left == 0)
    {
        delete this;
        return;
    }
    // More than one reference left means that another user still holds the cache.
    if (left != 1)
        return;
    // One reference left: the registry's, or - for a cache that never got
    // registered - the initial one, which nobody holds.
    if (ScriptCacheRegistry* registry = m_Registry.load())
        registry->DropIfUnused(this);
    else
        delete this;
}

ScriptingMethod ScriptAssetCache::FindMethod(const char* name) const
{
    // A null name is looked up as an empty string, since string_view cannot be built from null.
    // Only methods collected while building are found; a miss returns an empty method, which tests
    // as false.
    const auto found = m_MethodMap.find(std::string_view(name ? name : ""));
    return found == m_MethodMap.end() ? ScriptingMethod{} : found->second;
}

ScriptingMethod ScriptAssetCache::SearchMethod(const char* name) const
{
    if (!name || !m_Class)
        return ScriptingMethod{};
    // The lock spans lookup, search and insertion, so two threads asking for the same name cannot
    // change the map at once.
    const std::lock_guard<std::mutex> lock(m_SearchedLock);
    const auto found = m_Searched.find(std::string_view(name));
    if (found != m_Searched.end())
        return found->second;
    const ScriptingMethod method = FindScriptingMethodWithFlags(m_Class, name, -1, kScriptingSearchInstanceOnly);
    // Failed searches are stored too, so asking repeatedly for a method the class lacks searches
    // the class only once.
    m_Searched.emplace(name, method);
    return method;
}

// Returns a cache on which the caller owns one reference, to be given back with Release. The
// context object serves only the method checks and is not part of the key.
ScriptAssetCache* BuildScriptAssetCache(ScriptingClass* klass, const Object* context)
{
    ScriptingManager* manager = GetScriptingManager();
    std::string key = MakeScriptClassKey(klass);
    const uint32_t keyHash = HashScriptClassKey(key);
    if (manager)
    {
        // FindRetained has already taken the caller's reference, so this path must not call Retain
        // again.
        if (ScriptAssetCache* registered = manager->GetScriptCacheRegistry().FindRetained(keyHash, key))
            return registered;
    }

    ScriptAssetCache* cache = new ScriptAssetCache();
    cache->m_Class = klass;
    cache->m_KeyHash = keyHash;
    cache->m_Key = std::move(key);
    cache->m_Kind = ClassifyScriptClass(klass, manager ? &manager->GetCommonClasses() : nullptr);
    // For a negative kind no methods are collected, so FindMethod finds nothing and the slot table
    // stays unfilled. The cache is still retained, so the caller's Release balances as usual.
    if (cache->m_Kind < 0)
    {
        cache->Retain();
        return cache;
    }

    std::vector<ScriptingMethod> methods;
    FindScriptingMethodsWithFlags(klass, methods, kScriptingSearchInstanceOnly);
    for (ScriptingMethod method : methods)
    {
        if (const char* name = GetScriptingMethodName(method))
            cache->m_MethodMap.emplace(name, method); // the first (most derived) stays
    }

    const MessageHandlerTable* messages = GetMessageHandlerTable();
    const int32_t messageCount = messages ? messages->GetMessageCount() : 0;
    // The fixed slots come first and the messages follow in table order: message 3 is at
    // kScriptFixedMethodCount + 3. Entries start out empty, and an empty one means there is no
    // usable method.
    cache->m_Methods.assign(static_cast<size_t>(kScriptFixedMethodCount + messageCount), ScriptingMethod{});

    const ScriptMethodCheck check{klass, manager, context, context ? context->GetInstanceID() : 0,
                                  manager ? manager->GetInstanceID() : 0};
    for (int32_t slot = 0; slot < kScriptFixedMethodCount; ++slot)
    {
        const ScriptingMethod method = cache->FindMethod(kFixedSlots[slot].name);
        // A method that exists but breaks its slot's rule leaves the slot empty, though FindMethod
        // still returns it by name.
        if (method && AcceptFixedSlotMethod(check, method, kFixedSlots[slot].rule))
            cache->m_Methods[static_cast<size_t>(slot)] = method;
    }
    for (int32_t index = 0; index < messageCount; ++index)
    {
        const MessageIdentifier& message = messages->GetMessageIdentifier(index);
        // Skipped messages keep their empty entry, so the later indexes do not shift.
        if ((message.options & MessageIdentifier::kSendToScripts) == 0 || !message.name)
            continue;
        const ScriptingMethod method = cache->FindMethod(message.name);
        if (method && AcceptMessageMethod(check, method, message))
            cache->m_Methods[static_cast<size_t>(kScriptFixedMethodCount + index)] = method;
    }
    // Retaining comes last because it may register the cache: a lookup through the registry then
    // finds a finished slot table, not a half-filled one.
    cache->Retain();
    return cache;
}
