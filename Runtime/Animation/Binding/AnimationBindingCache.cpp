/*
 * Turns animation bindings, which name a property by hashes, into direct pointers or handlers, and
 * then writes and reads values through them. BindFloat and BindReference choose a route by custom
 * type and class; ordinary and script fields are looked up in sorted tables of hash and byte
 * offset, built on first use from a type tree or by the script hooks. The resulting BoundCurve
 * goes to the value functions at the end, which work without the tables. One global cache owns the
 * tables, and script fields bind only once the hooks have been set. The path table functions map
 * path hashes to transforms in a hierarchy.
 */
#include "Runtime/Animation/Binding/AnimationBindingCache.h"

#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/Values/NameID.h"

#include "Runtime/Serialization/GenerateTypeTree.h"

#include "Runtime/Objects/CallbackArray6.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/StartupCallbackArrays.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// The after-load mode that tells an object its values were animated.
constexpr AwakeMode kAwakeValuesAnimated = AwakeMode(16);
// A float counts as true when it is further than this from zero: 0.0005 is false, -0.5 is true.
// NaN fails both comparisons and is false.
constexpr float kBoundBoolThreshold = 0.001f;

// Null before creation and after release, so callers of the getter have to expect null.
AnimationBindingCache* s_BindingCache = nullptr;
// Individual hooks may be unset, which is why they are tested before use.
ScriptBindingHooks s_ScriptBindingHooks;

// Decides by the type name in the tree. A UInt8 counts as a bool only with its meta flag;
// otherwise it is a plain number and can't be bound.
uint32_t AnimatableFieldKind(const TypeTree& node)
{
    if ((node.m_MetaFlag & kMetaNotAnimatable) != 0)
        return kUnbound;
    if (node.m_Type == "float")
        return kBoundFloat;
    if (node.m_Type == "bool" || (node.m_Type == "UInt8" && (node.m_MetaFlag & kMetaBoolByte) != 0))
        return kBoundBoolByte;
    return kUnbound;
}

// A script's reference field ("PPtr<$Class>") to an engine class: that
// class's ID; else -1.
int32_t ScriptReferenceClassID(const TypeTree& node)
{
    const std::string_view type(node.m_Type.data(), node.m_Type.size());
    constexpr std::string_view kPrefix = "PPtr<$";
    // The size test also turns down "PPtr<$>", which has no class name between the markers.
    if (type.size() <= kPrefix.size() + 1 || type.substr(0, kPrefix.size()) != kPrefix || type.back() != '>')
        return -1;
    // "PPtr<$Texture>" yields "Texture". A string is made because the lookup needs a terminated
    // name and the view has none.
    const std::string name(type.substr(kPrefix.size(), type.size() - kPrefix.size() - 1));
    return NameToClassID(name.c_str());
}

// Walks the tree depth first and carries the unfinished CRC of the dotted path, so a nested field
// doesn't hash its parents again. Field r inside top-level m_Color is hashed as "m_Color.r". The
// state is finished only when an entry is stored.
void CollectAnimatableNode(const TypeTree& node, uint32_t parentState, bool topLevel,
                 std::vector<AnimatablePropertyEntry>& entries)
{
    uint32_t state = topLevel ? parentState : Crc32Append(parentState, ".");
    state = Crc32Append(state, std::string_view(node.m_Name.data(), node.m_Name.size()));
    const uint32_t kind = AnimatableFieldKind(node);
    // An offset of -1 means the node has no place of its own in the object. It gets no entry, but
    // its children are still visited.
    if (kind != kUnbound && node.m_ByteOffset != -1)
        entries.push_back({Crc32Finish(state), node.m_ByteOffset, kind, -1});
    if (node.m_ByteOffset != -1 && (node.m_MetaFlag & kMetaNotAnimatable) == 0)
    {
        const int32_t referenced = ScriptReferenceClassID(node);
        if (referenced >= 0)
        {
            entries.push_back({Crc32Finish(state), node.m_ByteOffset, kBoundScriptReference, referenced});
            // A reference is bound as a whole, so the nodes that make it up get no entries.
            return;
        }
    }
    for (const TypeTree& child : node.m_Children)
        CollectAnimatableNode(child, state, false, entries);
}

// The first component of the game object whose class derives from classID.
Object* FirstComponentDerivedFrom(Kelto::GameObject& gameObject, int32_t classID)
{
    // Goes by component order: if several components match, the first is taken.
    for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), classID))
            return gameObject.GetComponentPtrAtIndex(i);
    return nullptr;
}

bool IsScriptAssetObject(Object* object)
{
    return object != nullptr && IsDerivedFrom(object->GetClassID(), ClassID::ScriptAsset);
}

// The behaviour a script binding names, or null.
Object* FindBoundScriptBehaviour(const GenericBinding& binding, Kelto::GameObject& gameObject)
{
    // The reference may resolve to nothing; the test below accepts null and reports it as no
    // script asset.
    Object* script = binding.script.Dereference();
    if (!IsScriptAssetObject(script) || s_ScriptBindingHooks.findBehaviour == nullptr)
        return nullptr;
    return s_ScriptBindingHooks.findBehaviour(gameObject, *script);
}

void ClearBoundCurve(BoundCurve& bound) { bound = BoundCurve(); }
} // namespace

// Works on the raw running state, without the initial value or the final step. Appending "a" and
// then "b" therefore equals appending "ab", which lets the path walks extend a parent's state.
uint32_t Crc32Append(uint32_t state, std::string_view text)
{
    for (char c : text)
        state = vorlix::detail::kCrc32Table[(state ^ static_cast<uint8_t>(c)) & 0xFFu] ^ (state >> 8);
    return state;
}

// Replaces the whole set, so a hook left empty here is switched off. Script tables already built
// stay until they are cleared.
void SetScriptBindingHooks(const ScriptBindingHooks& hooks) { s_ScriptBindingHooks = hooks; }

// --- Property tables.

void CollectAnimatableFields(Object& object, std::vector<AnimatablePropertyEntry>& entries)
{
    // A temporary is enough, because the entries keep hashes, offsets and kinds and don't point
    // into the tree.
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    CollectAnimatableTree(tree, entries);
}

// Starts at the root's children: the root's own name isn't part of a property path, and top-level
// fields get no leading dot.
void CollectAnimatableTree(const TypeTree& root, std::vector<AnimatablePropertyEntry>& entries)
{
    for (const TypeTree& field : root.m_Children)
        CollectAnimatableNode(field, kCrc32Initial, true, entries);
}

// Puts header and entries in one block and sorts the caller's vector on the way. The order by hash
// is what LookupProperty's binary search relies on.
AnimatablePropertyTable* CreatePropertyTable(int32_t classID, const void* scriptClass,
                                             std::vector<AnimatablePropertyEntry>& entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const AnimatablePropertyEntry& a, const AnimatablePropertyEntry& b) {
                  return a.attributeHash < b.attributeHash;
              });
    // Rounds the header up to a multiple of 16 so the entries start aligned: 40 bytes would become
    // 48.
    const size_t header = (sizeof(AnimatablePropertyTable) + 15) & ~size_t(15);
    void* block = KELTO_MALLOC_ALIGNED(kMemAnimation, header + entries.size() * sizeof(AnimatablePropertyEntry), 16);
    auto* table = new (block) AnimatablePropertyTable();
    table->scriptClass = scriptClass;
    table->classID = classID;
    table->count = uint32_t(entries.size());
    table->entries = reinterpret_cast<AnimatablePropertyEntry*>(static_cast<uint8_t*>(block) + header);
    // An empty vector may have a null data pointer, which must not reach memcpy. The table is
    // still made, with a count of 0.
    if (!entries.empty())
        std::memcpy(table->entries, entries.data(), entries.size() * sizeof(AnimatablePropertyEntry));
    return table;
}

// One free releases header and entries, as they share a block. Null is accepted because class
// slots that were never needed hold null.
void DestroyPropertyTable(AnimatablePropertyTable* table)
{
    if (table != nullptr)
        KELTO_FREE(kMemAnimation, table);
}

// Finds the attribute's hash and fills the curve. Offsets count from base, while target is the
// object told about changes; for scripts these are two different things. Returns a value code, the
// referenced class's ID for a reference field, or -1.
int32_t LookupProperty(const AnimatablePropertyTable& table, const GenericBinding& binding, void* base,
                       Object* target, BoundCurve& bound)
{
    const AnimatablePropertyEntry* begin = table.entries;
    const AnimatablePropertyEntry* end = begin + table.count;
    const AnimatablePropertyEntry* found =
        std::lower_bound(begin, end, binding.attribute,
                         [](const AnimatablePropertyEntry& entry, uint32_t hash) { return entry.attributeHash < hash; });
    // lower_bound returns the first entry not below the hash, which may be a different property,
    // so equality has to be tested as well.
    if (found == end || found->attributeHash != binding.attribute)
    {
        bound.targetType = kUnbound;
        return -1;
    }
    bound.targetPtr = static_cast<uint8_t*>(base) + found->byteOffset;
    bound.targetType = found->boundType;
    bound.targetObject = target;
    if (binding.isPPtrCurve == 0)
    {
        if (found->boundType == kBoundBoolByte)
            return kBindingValueBool;
        if (found->boundType == kBoundFloat)
            return kBindingValueFloat;
    }
    else if (found->boundType == kBoundScriptReference)
    {
        return found->referencedClassID;
    }
    // The property exists but doesn't fit the curve, such as a float curve on a reference field.
    // The curve was already filled above, so it is reset.
    ClearBoundCurve(bound);
    return -1;
}

// --- The cache.

AnimationBindingCache::AnimationBindingCache()
    : m_ClassTables(kMemDynamicArray), m_ScriptTables(kMemDynamicArray), m_IsActiveHash(Crc32("m_IsActive"))
{
    // One slot per class ID, null until a binding needs it, so a lookup is an index and not a
    // search.
    m_ClassTables.resize_initialized(kClassTableCount, nullptr);
}

AnimationBindingCache::~AnimationBindingCache()
{
    for (AnimatablePropertyTable* table : m_ClassTables)
        DestroyPropertyTable(table);
    ClearScriptTables();
}

// Forwards to the global registry that BindCustom reads; the cache itself keeps nothing.
void AnimationBindingCache::RegisterCustomBinding(int32_t classID, int32_t customType, IAnimationBinding* binding)
{
    RegisterCustomAnimationBinding(classID, customType, binding);
}

// Frees the script tables; the next script binding builds what it needs again. Curves already
// bound hold no pointer into a table.
void AnimationBindingCache::ClearScriptTables()
{
    for (AnimatablePropertyTable* table : m_ScriptTables)
        DestroyPropertyTable(table);
    m_ScriptTables.clear();
}

// Looks up without building: null means either an ID out of range or a table not made yet.
const AnimatablePropertyTable* AnimationBindingCache::GetClassTable(int32_t classID) const
{
    return classID >= 0 && classID < kClassTableCount ? m_ClassTables[size_t(classID)] : nullptr;
}

// Tries the routes from special to general; a custom type wins over whatever the class ID says.
// The return value tells the kind of value, with -1 for not bound.
int32_t AnimationBindingCache::BindFloat(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    if (binding.customType != 0)
        return BindCustom(binding, transform, bound);
    if (binding.classID == ClassID::ScriptBehaviour)
        return BindScriptField(binding, transform, bound);
    // Reports a float but leaves the curve untouched, so there is no target here to write through.
    if (binding.classID == ClassID::Animator)
        return kBindingValueFloat;
    if (binding.classID != ClassID::GameObject)
        return BindClassProperty(binding, transform, bound);
    // The animated root's own active state is never bound.
    if (binding.attribute != m_IsActiveHash || binding.path == 0)
        return -1;
    // No pointer is given, because the active state is changed through SetActive and not by a
    // write to memory.
    bound.targetPtr = nullptr;
    bound.targetType = kBoundGameObjectActive;
    bound.targetObject = transform.GetGameObjectPtr();
    return bound.targetObject != nullptr ? kBindingValueBool : (ClearBoundCurve(bound), -1);
}

int32_t AnimationBindingCache::BindReference(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    if (binding.customType != 0)
        return BindCustom(binding, transform, bound);
    if (binding.classID == ClassID::ScriptBehaviour)
        return BindScriptField(binding, transform, bound);
    // References on ordinary engine classes bind solely through a custom type.
    return -1;
}

// Finds the component and lets the registered handler decide whether it can drive it.
int32_t AnimationBindingCache::BindCustom(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    Kelto::GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return -1;
    Object* target = nullptr;
    // Several script behaviours share one class ID, so the script asset has to tell them apart.
    // Without the hook, the first component of the class is used.
    if (binding.classID == ClassID::ScriptBehaviour && s_ScriptBindingHooks.findBehaviour != nullptr)
        target = FindBoundScriptBehaviour(binding, *gameObject);
    else
        target = FirstComponentDerivedFrom(*gameObject, binding.classID);
    IAnimationBinding* custom = GetCustomAnimationBindingOfType(binding.customType);
    if (custom == nullptr || target == nullptr)
        return -1;
    // Filled in separately so the caller's curve stays as it was if the handler declines with -1.
    // The custom type becomes the target type, so it must not equal a built-in kind, which the
    // value functions test first.
    BoundCurve prepared;
    prepared.targetType = binding.customType;
    prepared.customBinding = custom;
    prepared.targetObject = target;
    const int32_t code = custom->BindToTarget(*target, binding, prepared);
    if (code == -1)
        return -1;
    bound = prepared;
    return code;
}

// Binds a field inside the script's instance. The behaviour is found through the hooks, and the
// table is shared by the behaviours that have the same script class.
int32_t AnimationBindingCache::BindScriptField(const GenericBinding& binding, Transform& transform, BoundCurve& bound)
{
    Kelto::GameObject* gameObject = transform.GetGameObjectPtr();
    Object* behaviour = gameObject != nullptr ? FindBoundScriptBehaviour(binding, *gameObject) : nullptr;
    const void* scriptClass = nullptr;
    void* instance = nullptr;
    size_t size = 0;
    // The order matters: getInstance is called only with a behaviour and a hook at hand, and the
    // instance it fills in is tested after it succeeds.
    if (behaviour == nullptr || s_ScriptBindingHooks.getInstance == nullptr ||
        !s_ScriptBindingHooks.getInstance(*behaviour, scriptClass, instance, size) || instance == nullptr)
    {
        bound.targetType = kUnbound;
        return -1;
    }
    AnimatablePropertyTable* table = nullptr;
    for (AnimatablePropertyTable* candidate : m_ScriptTables)
        if (candidate->scriptClass == scriptClass)
        {
            table = candidate;
            break;
        }
    if (table == nullptr)
    {
        std::vector<AnimatablePropertyEntry> entries;
        // Without this hook the table stays empty but is kept all the same, so fields of this
        // class don't bind until the script tables are cleared.
        if (s_ScriptBindingHooks.collectFields != nullptr)
            s_ScriptBindingHooks.collectFields(*behaviour, entries);
        table = CreatePropertyTable(ClassID::ScriptBehaviour, scriptClass, entries);
        m_ScriptTables.push_back(table);
    }
    // Offsets are relative to the instance, but the behaviour is the object that gets notified.
    return LookupProperty(*table, binding, instance, behaviour, bound);
}

int32_t AnimationBindingCache::BindClassProperty(const GenericBinding& binding, Transform& transform,
                                                 BoundCurve& bound)
{
    Kelto::GameObject* gameObject = transform.GetGameObjectPtr();
    Object* component = gameObject != nullptr ? FirstComponentDerivedFrom(*gameObject, binding.classID) : nullptr;
    if (component == nullptr)
        return -1;
    // Keyed by the component's own class: derived classes differ in layout.
    const int32_t classID = component->GetClassID();
    if (classID < 0 || classID >= kClassTableCount)
        return -1;
    // A reference to the slot, so that assigning the new table below stores it in the cache.
    AnimatablePropertyTable*& table = m_ClassTables[size_t(classID)];
    if (table == nullptr)
    {
        std::vector<AnimatablePropertyEntry> entries;
        CollectAnimatableFields(*component, entries);
        table = CreatePropertyTable(classID, nullptr, entries);
    }
    // Here the component is both the base of the offsets and the object to notify.
    return LookupProperty(*table, binding, component, component, bound);
}

// --- Lifetime.

void CreateAnimationBindingCache()
{
    // Repeated calls must not make a second cache or register the callback twice.
    if (s_BindingCache != nullptr)
        return;
    s_BindingCache = KELTO_NEW(AnimationBindingCache, kMemAnimation)();
    GetStartupCallbackArray()[1].Register(&ClearScriptPropertyTables);
}

void ReleaseAnimationBindingCache()
{
    if (s_BindingCache == nullptr)
        return;
    KELTO_DELETE(s_BindingCache, kMemAnimation);
    // Cleared so that a later create works, and so that the callback finds null instead of a
    // deleted cache.
    s_BindingCache = nullptr;
    GetStartupCallbackArray()[1].Unregister(&ClearScriptPropertyTables);
}

AnimationBindingCache* GetAnimationBindingCache() { return s_BindingCache; }

namespace
{
// Made with the engine's start-up callbacks, before any class hook runs.
const InitCleanupRegistration s_BindingCacheRegistration(&CreateAnimationBindingCache, &ReleaseAnimationBindingCache);
} // namespace

// A free function because the callback array needs a plain function pointer. It tolerates a
// missing cache.
void ClearScriptPropertyTables()
{
    if (s_BindingCache != nullptr)
        s_BindingCache->ClearScriptTables();
}

// --- Path tables.

void BuildTransformPathTable(Transform& transform, uint32_t state, TransformPathTable& entries,
                             const vorlix::AvatarConstant* avatar, bool skeletonMode)
{
    // The incoming state already covers this transform's own path, so the value passed by the
    // outermost caller becomes the root's hash once finished.
    const uint32_t pathHash = Crc32Finish(state);
    int32_t skeletonIndex = -1;
    if (avatar != nullptr)
    {
        // The two modes give indices in different numberings: nodes of the avatar's skeleton, or
        // positions in its name ID array. -1 stands for no match in either, or no avatar.
        if (skeletonMode)
        {
            if (const vorlix::Skeleton* skeleton = avatar->m_AvatarSkeleton.Get())
                skeletonIndex = vorlix::SkeletonFindNode(*skeleton, pathHash);
        }
        else if (const uint32_t* ids = avatar->m_SkeletonNameIDArray.Get())
        {
            for (uint32_t i = 0; i < avatar->m_SkeletonNameIDCount; ++i)
                if (ids[i] == pathHash)
                {
                    skeletonIndex = int32_t(i);
                    break;
                }
        }
    }
    // Added before the children, so a parent precedes its descendants in the table. The entry
    // keeps a bare pointer to the transform.
    entries.push_back({pathHash, &transform, skeletonIndex});
    for (int32_t i = 0; i < transform.GetChildCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        Kelto::GameObject* gameObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        // Skipping a child without a game object also leaves out everything below it, as there is
        // no name to hash.
        if (gameObject == nullptr)
            continue;
        // Extends the parent's unfinished state by the child's name, so siblings start from the
        // same state.
        const uint32_t childState = PathHashAppend(state, gameObject->GetName());
        BuildTransformPathTable(*child, childState, entries, avatar, skeletonMode);
    }
}

// Linear search in table order. If two transforms share a path, such as siblings of the same name,
// the first one visited wins. The result points into the table and is no longer valid once the
// table reallocates.
const TransformPathEntry* FindPathEntry(const TransformPathTable& entries, uint32_t pathHash)
{
    for (const TransformPathEntry& entry : entries)
        if (entry.pathHash == pathHash)
            return &entry;
    return nullptr;
}

// --- Values.

bool SetBoundFloat(const BoundCurve& bound, float value)
{
    const bool flag = value > kBoundBoolThreshold || value < -kBoundBoolThreshold;
    switch (bound.targetType)
    {
        case kBoundGameObjectActive:
            if (auto* gameObject = static_cast<Kelto::GameObject*>(bound.targetObject))
                gameObject->SetActive(flag);
            // Returns false even if the state changed, so WriteValues sends no after-load call for
            // it.
            return false;
        case kBoundBoolByte:
        {
            uint8_t& byte = *static_cast<uint8_t*>(bound.targetPtr);
            const uint8_t stored = flag ? 1 : 0;
            // Compares the raw byte: a stored 2 becomes 1 and counts as a change, although both
            // mean true.
            const bool changed = byte != stored;
            byte = stored;
            return changed;
        }
        case kBoundFloat:
        {
            float& field = *static_cast<float*>(bound.targetPtr);
            // A NaN on either side counts as a change.
            const bool changed = !(field == value);
            field = value;
            return changed;
        }
        default:
            // Custom types land here, as does an unbound curve, which has no handler and is
            // ignored. The handler deals with its own notification, since false is returned.
            if (bound.customBinding != nullptr)
                bound.customBinding->WriteFloat(bound, value);
            return false;
    }
}

// The counterpart of SetBoundFloat: bools and active states read back as exactly 1 or 0, and a
// curve without a target as 0.
float GetBoundFloat(const BoundCurve& bound)
{
    switch (bound.targetType)
    {
        case kBoundFloat:
            return *static_cast<const float*>(bound.targetPtr);
        case kBoundBoolByte:
            return *static_cast<const uint8_t*>(bound.targetPtr) != 0 ? 1.0f : 0.0f;
        case kBoundGameObjectActive:
        {
            const auto* gameObject = static_cast<const Kelto::GameObject*>(bound.targetObject);
            return gameObject != nullptr && gameObject->IsActive() ? 1.0f : 0.0f;
        }
        default:
            return bound.customBinding != nullptr ? bound.customBinding->ReadFloat(bound) : 0.0f;
    }
}

// Script references report a change if the hook says so; custom handlers report none, as with
// floats.
bool SetBoundReference(const BoundCurve& bound, int32_t instanceID)
{
    if (bound.targetType == kBoundScriptReference)
        return s_ScriptBindingHooks.setReference != nullptr && s_ScriptBindingHooks.setReference(bound, instanceID);
    if (bound.customBinding != nullptr)
        bound.customBinding->WriteReference(bound, instanceID);
    return false;
}

int32_t GetBoundReference(const BoundCurve& bound)
{
    // Without a hook or a handler the answer is 0.
    if (bound.targetType == kBoundScriptReference)
        return s_ScriptBindingHooks.getReference != nullptr ? s_ScriptBindingHooks.getReference(bound) : 0;
    return bound.customBinding != nullptr ? bound.customBinding->ReadReference(bound) : 0;
}

namespace
{
// Writes the values and gathers notifications: the after-load call for an object is held back
// until a changed curve of another object appears. Changes on A, A, B, A make three calls, to A, B
// and A, so keeping an object's curves together saves calls.
template<class Value, class Setter>
void WriteValues(const BoundCurve* curves, size_t count, const Value* values, Setter set)
{
    Object* pending = nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        const BoundCurve& curve = curves[i];
        // Skips the curve but not its place: values[i] belongs to curves[i], so the value arrays
        // have a gap here.
        if (curve.targetType == kUnbound)
            continue;
        // The setter has to stand first. With the operands swapped, a second curve on the pending
        // object would not be written at all.
        if (set(curve, values[i]) && curve.targetObject != pending)
        {
            if (pending != nullptr)
                pending->AwakeAfterLoad(kAwakeValuesAnimated);
            pending = curve.targetObject;
        }
    }
    // The last changed object has no successor to trigger its call, so it is made here.
    if (pending != nullptr)
        pending->AwakeAfterLoad(kAwakeValuesAnimated);
}
} // namespace

void WriteFloatValues(const BoundCurve* curves, size_t count, const float* values)
{
    // Both arrays must hold count elements, in the same order.
    WriteValues(curves, count, values, &SetBoundFloat);
}

void WriteReferenceValues(const BoundCurve* curves, size_t count, const int32_t* values)
{
    WriteValues(curves, count, values, &SetBoundReference);
}
