/*
 * Turns the text identifiers of legacy animation curves into records that can be written without
 * further lookups. Identifiers are hashed and numbered by the table, and binding walks that table
 * in index order, so record i belongs to identifier i. For each identifier it finds the transform
 * by path, picks a target object on it, and resolves the attribute to an address or a packed kind
 * word. Special attributes are matched by name, script fields go through the binding cache, and
 * other fields are located by byte offset in a type tree cached per class. Float writes later
 * unpack the same kind word, so packing and unpacking must change together.
 */
#include "Runtime/Animation/LegacyCurveBinding.h"

#include "Runtime/Animation/Binding/AnimationBindingCache.h"

#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Serialization/GenerateTypeTree.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cstdlib>
#include <unordered_set>

using Kelto::GameObject;

namespace
{

// With A and C as children of the root, B below A, and all three marked, the list becomes A, C:
// the return at A keeps B out. Siblings follow child index order.
void CollectAffected(Transform& transform, const std::unordered_set<Transform*>& marked,
                     std::vector<Transform*>& affected)
{
    if (marked.count(&transform) != 0)
    {
        affected.push_back(&transform);
        return;
    }
    for (int32_t i = 0; i < transform.GetChildCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectAffected(*child, marked, affected);
}

// Kinds 11-13: "[index]." prefix, then the property and its component.
bool BindMaterialAttribute(const char* attribute, void*& value, uint32_t& kind)
{
    // Example: "[2]._Color.g" gives material index 2, name "_Color" and component 1, with the
    // vector kind. Without a bracket the index stays 0; without a dot after the property the kind
    // is the plain float one.
    intptr_t materialIndex = 0;
    const char* property = attribute;
    if (attribute[0] == '[')
    {
        // strtol stops at the closing bracket. The index is not compared with the renderer's
        // material count here; SetLegacyBoundFloat does that at each write.
        materialIndex = std::strtol(attribute + 1, nullptr, 10);
        const char* dot = std::strchr(attribute, '.');
        if (dot == nullptr)
            return false;
        property = dot + 1;
    }
    const char* dot = std::strchr(property, '.');
    uint32_t bindKind = kBindMaterialFloat;
    uint32_t component = 0;
    std::string name(property);
    if (dot != nullptr)
    {
        name.assign(property, size_t(dot - property));
        const char letter = dot[1];
        const size_t length = std::strlen(attribute);
        const char last = length > 0 ? attribute[length - 1] : '\0';
        bindKind = kBindMaterialVector;
        switch (letter)
        {
        case 'x': component = 0; break;
        case 'r':
            // 'r' must be the final character, so "_Color.r" binds and "_Color.red" is refused.
            // The other colour and axis letters are decided by the first letter after the dot
            // alone.
            if (dot + 1 != attribute + length - 1)
                return false;
            component = 0;
            break;
        case 'y':
        case 'g': component = 1; break;
        case 'z':
        case 'b': component = 2; break;
        case 'w':
        case 'a': component = 3; break;
        case 's':
            bindKind = kBindMaterialScaleOffset;
            // Scale and offset share one four-part numbering: scale x and y are 0 and 1, offset x
            // and y are 2 and 3. The last character selects the axis, and anything but 'x' counts
            // as y, so "_MainTex.offset.y" gives 3.
            component = last == 'x' ? 0 : 1;
            break;
        case 'o':
            bindKind = kBindMaterialScaleOffset;
            component = last == 'x' ? 2 : 3;
            break;
        default:
            return false;
        }
    }
    const FastPropertyName propertyName(name.c_str());
    // The index itself is stored in the pointer, so this value must not be dereferenced for the
    // material kinds.
    value = reinterpret_cast<void*>(materialIndex);
    // The name ID is cut to 24 bits so that it cannot run into the component above it. Kind 12
    // with name ID 5 and component 1 packs to 0x1000005C.
    kind = bindKind | ((uint32_t(propertyName.index) & 0xFFFFFF) << 4) | (component << 28);
    return true;
}
} // namespace

uint32_t ElfHash(const char* text)
{
    uint32_t h = 0;
    for (const char* c = text; *c != '\0'; ++c)
    {
        // Sign extension makes bytes from 0x80 up subtract: 0xFF adds -1. Plain text simply
        // accumulates: "ab" goes from 97 to 97 * 16 + 98 = 1650.
        h = (h << 4) + uint32_t(int32_t(static_cast<signed char>(*c)));
        const uint32_t g = h & 0xF0000000u;
        // Folds the top four bits into bits 4-7 and clears them, so the next shift loses nothing
        // and the result stays below 2^28.
        h = h ^ (g >> 24) ^ g;
    }
    return h;
}

void CurveID::CalculateHash()
{
    // Path "a" and attribute "b" give 97 ^ 4 ^ 98 = 7. Class ID and script are not mixed in;
    // identifiers differing only there collide and are told apart by operator==. Run this before
    // Insert, which uses the stored hash as it is, and again after changing either text.
    hash = ElfHash(path) ^ 4u ^ ElfHash(attribute);
    if (hash < 2)
        hash = 2;
}

LegacyCurveTable::LegacyCurveTable() : m_Map(1024)
{
    // dense_hash_map needs its empty key before the first insert, and the deleted key must compare
    // unequal to it. These two differ in their hash alone, 0 against 1.
    m_Map.set_empty_key(CurveID("", -1, "", 0, 0));
    m_Map.set_deleted_key(CurveID("", -1, "", 0, 1));
    m_Order.reserve(1024);
}

int32_t LegacyCurveTable::Insert(const CurveID& id)
{
    // The current count is offered as the index and is kept only if the identifier is new, so
    // inserting A, B, A returns 0, 1, 0. The stored copy keeps the caller's text pointers, so
    // those strings must outlive the table.
    const auto inserted = m_Map.insert({id, int32_t(m_Order.size())});
    if (inserted.second)
        m_Order.push_back(id);
    return inserted.first->second;
}

LegacyTypeTreeCache& GetLegacyTypeTreeCache()
{
    static LegacyTypeTreeCache s_Cache;
    return s_Cache;
}

const TypeTree& LegacyTypeTreeCache::Get(Object& object)
{
    // The reference is to the map's own slot, so assigning the new tree below also caches it.
    TypeTree*& tree = m_Trees[object.GetClassID()];
    if (tree == nullptr)
    {
        tree = new TypeTree();
        GenerateTypeTree(object, *tree, 0);
    }
    return *tree;
}

void LegacyTypeTreeCache::Clear()
{
    // References handed out by Get dangle after this; the next Get for a class builds its tree
    // anew.
    for (auto& entry : m_Trees)
        delete entry.second;
    m_Trees.clear();
}

bool CalculateLegacyTarget(LegacyTypeTreeCache& cache, int32_t classID, Object& target, const char* attribute,
                           void*& value, uint32_t& kind)
{
    // Reset first, so every failing return leaves a null value and the unbound kind. The caller
    // must pass a target that matches classID, because the casts below are unchecked; for the
    // material class it passes a renderer instead.
    value = nullptr;
    kind = kBindUnbound;
    if (classID == ClassID::SkinnedMeshRenderer && StartsWith(attribute, "blendShape."))
    {
        auto& renderer = static_cast<SkinnedMeshRenderer&>(target);
        if (Mesh* mesh = renderer.GetMesh())
        {
            const int channel = mesh->GetBlendShapeData().GetChannelIndex(attribute + std::strlen("blendShape."));
            if (channel >= 0)
            {
                // Channel 3 packs to 0x37. The value stays null, since the write goes through the
                // renderer.
                kind = kBindBlendShape | (uint32_t(channel) << 4);
                return true;
            }
        }
    }
    else if (classID == ClassID::GameObject && std::strcmp(attribute, "m_IsActive") == 0)
    {
        kind = kBindGameObjectActive;
        return true;
    }
    else if (classID == ClassID::Transform)
    {
        Transform& transform = static_cast<Transform&>(target);
        if (std::strcmp(attribute, "m_LocalPosition") == 0)
        {
            // Points at the transform's own storage, so the address is good only while the
            // transform lives. SetLegacyBoundFloat returns false for the three transform kinds.
            value = const_cast<Vector3f*>(&transform.GetLocalPosition());
            kind = kBindTransformPosition;
            return true;
        }
        if (std::strcmp(attribute, "m_LocalScale") == 0)
        {
            value = const_cast<Vector3f*>(&transform.GetLocalScale());
            kind = kBindTransformScale;
            return true;
        }
        if (std::strcmp(attribute, "m_LocalRotation") == 0)
        {
            value = const_cast<Quaternionf*>(&transform.GetLocalRotation());
            kind = kBindTransformRotation;
            return true;
        }
    }
    else if (classID == ClassID::Material)
    {
        if (BindMaterialAttribute(attribute, value, kind))
            return true;
        value = nullptr;
        kind = kBindUnbound;
        // Ends here rather than falling through to the type tree, which would describe the
        // renderer's fields and not the material's.
        return false;
    }

    // A plain serialized field. Script fields bind through the binding cache
    // (BindLegacyScriptField).
    if (classID == ClassID::ScriptBehaviour)
        return false;
    const TypeTree* node = FindInTypeTreeByPath(cache.Get(target), attribute);
    // A negative offset gives no address inside the object to write to.
    if (node == nullptr || node->m_ByteOffset < 0)
        return false;
    // Field types not matched below stay unbound, including a UInt8 without the bool flag.
    uint32_t nodeKind = kBindUnbound;
    if (node->m_Type == "float")
        nodeKind = kBindFloat;
    else if (node->m_Type == "bool" || (node->m_Type == "UInt8" && (node->m_MetaFlag & kMetaBoolByte) != 0))
        nodeKind = kBindBool;
    else if (node->m_Type == "PPtr<Material>")
        nodeKind = kBindMaterialPPtr;
    else if (node->m_Type == "PPtr<Sprite>")
        nodeKind = kBindSpritePPtr;
    if (nodeKind == kBindUnbound)
        return false;
    value = reinterpret_cast<uint8_t*>(&target) + node->m_ByteOffset;
    kind = nodeKind;
    return true;
}

namespace
{
// A float or bool field of the script the curve names, found through the
// binding cache's script hooks (which the scripting bridge fills).
Object* BindLegacyScriptField(const CurveID& id, Transform& transform, void*& value, uint32_t& kind)
{
    AnimationBindingCache* bindings = GetAnimationBindingCache();
    if (bindings == nullptr || id.script == 0)
        return nullptr;
    GenericBinding binding;
    binding.attribute = Crc32(id.attribute);
    binding.script = PPtr<Object>(id.script);
    binding.classID = ClassID::ScriptBehaviour;
    BoundCurve bound;
    // The transform is already resolved from the path, so the binding carries just the attribute's
    // CRC, the script and the class.
    const int32_t code = bindings->BindFloat(binding, transform, bound);
    if (code != kBindingValueFloat && code != kBindingValueBool)
        return nullptr;
    value = bound.targetPtr;
    kind = code == kBindingValueFloat ? kBindFloat : kBindBool;
    // May be null even after a matching code; the caller then leaves the curve unbound.
    return bound.targetObject;
}
} // namespace

void BindLegacyCurves(LegacyTypeTreeCache& cache, const LegacyCurveTable& table, Transform& root,
                      std::vector<LegacyBoundCurve>& bound, std::vector<Transform*>& affected, int32_t& mask)
{
    // Every record starts unbound, so each continue below leaves slot i in place and later indices
    // still match the table.
    bound.assign(size_t(table.GetCount()), LegacyBoundCurve());
    affected.clear();
    mask = 0;
    std::unordered_set<Transform*> marked;
    for (int32_t i = 0; i < table.GetCount(); ++i)
    {
        const CurveID& id = table.GetID(i);
        Transform* transform = id.path[0] == '\0' ? &root : root.FindByPath(id.path);
        if (transform == nullptr)
            continue;
        GameObject* gameObject = transform->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        Object* target = nullptr;
        void* value = nullptr;
        uint32_t kind = 0;
        if (id.classID == ClassID::ScriptBehaviour)
        {
            target = BindLegacyScriptField(id, *transform, value, kind);
            if (target == nullptr)
                continue;
        }
        else
        {
            if (id.classID == ClassID::GameObject)
                target = gameObject;
            else if (id.classID == ClassID::Material)
                target = gameObject->QueryComponentDerivedFrom(ClassID::Renderer);
            else
                target = gameObject->QueryComponentDerivedFrom(id.classID);
            if (target == nullptr || !CalculateLegacyTarget(cache, id.classID, *target, id.attribute, value, kind))
                continue;
        }
        // Reached only by curves that did bind. Position and scale together give mask 9; another
        // transform attribute marks the transform without adding a bit.
        if (id.classID == ClassID::Transform)
        {
            marked.insert(static_cast<Transform*>(target));
            if (std::strcmp(id.attribute, "m_LocalRotation") == 0)
                mask |= 2;
            else if (std::strcmp(id.attribute, "m_LocalPosition") == 0)
                mask |= 1;
            else if (std::strcmp(id.attribute, "m_LocalScale") == 0)
                mask |= 8;
        }
        LegacyBoundCurve& record = bound[size_t(i)];
        record.targetInstanceID = target->GetInstanceID();
        record.value = value;
        record.kind = kind;
        record.target = target;
    }
    // Runs after the loop because a parent marked by a late curve must still hide children marked
    // earlier.
    CollectAffected(root, marked, affected);
}

bool SetLegacyBoundFloat(const LegacyBoundCurve& bound, float value)
{
    // Values from -0.001 to 0.001 count as false, so 0.0005 switches off and -0.5 switches on. The
    // bound pointers are followed without a liveness check, so records must not outlast their
    // targets.
    const bool truth = value > 0.001f || value < -0.001f;
    switch (bound.Kind())
    {
    case kBindFloat:
        *static_cast<float*>(bound.value) = value;
        return true;
    case kBindBool:
        *static_cast<uint8_t*>(bound.value) = truth ? 1 : 0;
        return true;
    case kBindBlendShape:
    {
        auto& renderer = *static_cast<SkinnedMeshRenderer*>(bound.target);
        const int index = int(bound.kind >> 4);
        Mesh* mesh = renderer.GetMesh();
        const int size = mesh ? int(mesh->GetBlendShapeData().channels.size()) : 0;
        // The channel was found at bind time, so it is checked against the mesh the renderer has
        // now. An index out of range is logged and still returns true, with no weight set.
        if (index >= size)
        {
            ErrorString(FormatString("Array index (%d) is out of bounds (size=%d)", index, size));
            return true;
        }
        renderer.SetBlendShapeWeight(index, value);
        return true;
    }
    case kBindGameObjectActive:
        static_cast<GameObject*>(bound.target)->SetActive(truth);
        return true;
    case kBindMaterialFloat:
    case kBindMaterialVector:
    case kBindMaterialScaleOffset:
    {
        auto& renderer = *static_cast<Renderer*>(bound.target);
        const int materialIndex = int(reinterpret_cast<intptr_t>(bound.value));
        if (materialIndex >= renderer.GetMaterialCount())
            return false;
        Kelto::Material* material = renderer.GetInstantiatedMaterial(materialIndex);
        if (material == nullptr)
            return false;
        // Reverses the packing of BindMaterialAttribute: 0x1000005C yields name ID 5 and component
        // 1.
        const int32_t name = int32_t((bound.kind >> 4) & 0xFFFFFF);
        const int component = int(bound.kind >> 28);
        if (bound.Kind() == kBindMaterialFloat)
            material->SetFloat(name, value);
        else if (bound.Kind() == kBindMaterialVector)
            material->SetColorIndexed(name, component, value);
        else
            material->SetTextureScaleOffsetComponent(name, component, value);
        return true;
    }
    // Unbound, transform and object-reference kinds end here with nothing changed.
    default:
        return false;
    }
}
