#pragma once
// Resolving animated values against a hierarchy. A GenericBinding (hashes of
// the object path and of the property, a class ID) becomes a BoundCurve
// holding the value's address, or the custom binding that reaches it; per
// frame only bound curves are followed.
//
// The process-wide AnimationBindingCache memoises where each animatable
// property lives: one AnimatablePropertyTable per engine class, built from
// the type tree of the first component of that class met, and one per script
// class. Tables are keyed by the component's own class, not by the class ID
// a binding names: a binding under class 25 (Renderer) on a MeshRenderer and
// on a SkinnedMeshRenderer uses each renderer's own layout. Custom bindings
// come from the registry of Runtime/Objects/AnimationBinding.h.
//
// All hashes are zlib's CRC-32: object paths "/"-joined below the animated
// root (the root's empty path is 0), field paths "."-joined below a
// serialized object's root.
//
// Nothing here logs: whatever does not resolve is an unbound curve (bound
// type 0, result −1) that every write skips. Main thread only; no lock.

#include "Runtime/Objects/AnimationBinding.h"

#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class Transform;
class TypeTree;
namespace Kelto
{
class GameObject;
}
namespace vorlix
{
struct AvatarConstant;
}

// Bound types of plain properties (BoundCurve::targetType).
enum BoundType : uint32_t
{
    kUnbound = 0,
    kBoundFloat = 5,
    kBoundBoolByte = 6,
    kBoundGameObjectActive = 7,
    kBoundScriptReference = 9,
};

// --- CRC-32 with a running state, for paths built one name at a time.
inline constexpr uint32_t kCrc32Initial = 0xFFFFFFFFu;
uint32_t Crc32Append(uint32_t state, std::string_view text);
inline uint32_t Crc32Finish(uint32_t state) { return ~state; }
inline uint32_t Crc32(std::string_view text) { return Crc32Finish(Crc32Append(kCrc32Initial, text)); }
// A child's running path state from its parent's: "/" and the name, or the
// name alone below the root (whose state is the initial one).
inline uint32_t PathHashAppend(uint32_t state, std::string_view name)
{
    return Crc32Append(state == kCrc32Initial ? state : Crc32Append(state, "/"), name);
}

struct AnimatablePropertyEntry
{
    uint32_t attributeHash;
    int32_t byteOffset; // from the engine object, or from the script instance
    uint32_t boundType; // 5, 6 or 9
    int32_t referencedClassID; // type 9: the referenced engine class; else −1
};

// Header and entries in one block, entries sorted by hash (unsigned).
struct AnimatablePropertyTable
{
    const void* scriptClass; // null for engine classes
    int32_t classID;
    uint32_t count;
    AnimatablePropertyEntry* entries;
};

// The scripting bridge (above this area) resolves script fields and finds
// script components through these; unset, script fields stay unbound and
// custom bindings of class 114 take the first script component.
struct ScriptBindingHooks
{
    // The first script component of the game object whose script class is
    // script's class or derives from it; null when none (or script is no
    // script asset).
    Object* (*findBehaviour)(Kelto::GameObject& gameObject, Object& script) = nullptr;
    // The behaviour's script class, instance address and instance size;
    // false without an instance.
    bool (*getInstance)(Object& behaviour, const void*& scriptClass, void*& instance, size_t& size) = nullptr;
    // Property entries of the instance's fields (CollectAnimatableFields for
    // a script: float and bool fields inside the instance, and reference
    // fields of engine classes as type 9), unsorted.
    void (*collectFields)(Object& behaviour, std::vector<AnimatablePropertyEntry>& entries) = nullptr;
    // Type 9 fields: store the object's wrapper (true when it changed) and
    // read the instance ID held.
    bool (*setReference)(const BoundCurve& bound, int32_t instanceID) = nullptr;
    int32_t (*getReference)(const BoundCurve& bound) = nullptr;
};
void SetScriptBindingHooks(const ScriptBindingHooks& hooks);

class AnimationBindingCache
{
public:
    static constexpr int32_t kClassTableCount = 236;

    AnimationBindingCache();
    ~AnimationBindingCache();
    AnimationBindingCache(const AnimationBindingCache&) = delete;
    AnimationBindingCache& operator=(const AnimationBindingCache&) = delete;

    // Into the registry's slot customType (a later one replaces it).
    void RegisterCustomBinding(int32_t classID, int32_t customType, IAnimationBinding* binding);

    // The caller zeroed bound's type and target object. A value-type code
    // (kBindingValueBool / kBindingValueFloat) or −1.
    int32_t BindFloat(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    // The referenced class ID or −1.
    int32_t BindReference(const GenericBinding& binding, Transform& transform, BoundCurve& bound);

    // Frees every script table; class tables stay.
    void ClearScriptTables();

    // For tests: the table built for an engine class (null until used).
    const AnimatablePropertyTable* GetClassTable(int32_t classID) const;
    size_t GetScriptTableCount() const { return m_ScriptTables.size(); }
    uint32_t GetIsActiveHash() const { return m_IsActiveHash; }

private:
    int32_t BindCustom(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    int32_t BindScriptField(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    int32_t BindClassProperty(const GenericBinding& binding, Transform& transform, BoundCurve& bound);

    DynamicArray<AnimatablePropertyTable*> m_ClassTables;
    DynamicArray<AnimatablePropertyTable*> m_ScriptTables;
    uint32_t m_IsActiveHash;
};

// Entries of an engine object's own type tree (float, bool and flagged UInt8
// fields at a known offset, none flagged not animatable), unsorted.
void CollectAnimatableFields(Object& object, std::vector<AnimatablePropertyEntry>& entries);
// The same for a type tree whose byte offsets are from the animated
// instance; a script's reference field to an engine class ("PPtr<$Class>")
// gives a type 9 entry.
void CollectAnimatableTree(const TypeTree& root, std::vector<AnimatablePropertyEntry>& entries);
// A table (one block, label "Animation") of the entries sorted by hash.
AnimatablePropertyTable* CreatePropertyTable(int32_t classID, const void* scriptClass,
                                             std::vector<AnimatablePropertyEntry>& entries);
void DestroyPropertyTable(AnimatablePropertyTable* table);
// Fills bound from the entry of the binding's attribute (binary search);
// −1 and bound cleared when absent or of the wrong kind (a float binding on
// a reference field or the reverse).
int32_t LookupProperty(const AnimatablePropertyTable& table, const GenericBinding& binding, void* base,
                       Object* target, BoundCurve& bound);

// The process-wide cache: created at start-up (before the class initialise
// hooks), released at shutdown.
void CreateAnimationBindingCache();
void ReleaseAnimationBindingCache();
AnimationBindingCache* GetAnimationBindingCache();
// Frees the script tables when a cache exists (script classes changed).
void ClearScriptPropertyTables();

// --- Hierarchy path tables.

struct TransformPathEntry
{
    uint32_t pathHash;
    Transform* transform;
    int32_t skeletonIndex; // −1 none
};
using TransformPathTable = std::vector<TransformPathEntry>;

// Appends the transform and, depth first in child order, all of its
// descendants. state: the running CRC of the transform's path (kCrc32Initial
// for the root). skeletonMode: the skeleton index is the avatar skeleton's
// node with the path hash; otherwise the position of the path hash in the
// avatar's skeleton name-ID list. No avatar: −1.
void BuildTransformPathTable(Transform& transform, uint32_t state, TransformPathTable& entries,
                             const vorlix::AvatarConstant* avatar, bool skeletonMode);
// The first entry with the hash, or null.
const TransformPathEntry* FindPathEntry(const TransformPathTable& entries, uint32_t pathHash);

// --- Values through bound curves (the curve must be bound).

// Floats read as booleans are true above 0.001 or below −0.001. True when
// the stored value changed (custom bindings and activation: false).
bool SetBoundFloat(const BoundCurve& bound, float value);
float GetBoundFloat(const BoundCurve& bound);
bool SetBoundReference(const BoundCurve& bound, int32_t instanceID);
int32_t GetBoundReference(const BoundCurve& bound);
// Value i through curve i, unbound curves skipped; each object whose values
// changed is told once per run of its curves (AwakeAfterLoad, mode 16).
void WriteFloatValues(const BoundCurve* curves, size_t count, const float* values);
void WriteReferenceValues(const BoundCurve* curves, size_t count, const int32_t* values);
