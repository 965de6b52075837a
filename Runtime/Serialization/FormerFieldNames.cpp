/*
 * Keeps, in one process-wide registry, the names that renamed serialized fields were stored under
 * earlier. Creation allocates the registry and feeds the built-in rename table through the same
 * registration function that other code uses, so the registry pointer has to be set before that
 * loop. Lookups go from class and current name to a set of former names. While no registry exists,
 * registrations are dropped and lookups give null, so code that runs before creation or after
 * destruction leaves no trace.
 */
#include "Runtime/Serialization/FormerFieldNames.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <cstring>
#include <map>
#include <utility>

namespace
{
struct FieldKey
{
    const char* className;
    const char* currentName;
};

// Orders keys by the text of the strings, not by their addresses, so a lookup with a different
// pointer to the same characters still finds the entry. The class decides first: the m_Mesh of
// MeshFilter and that of SkinnedMeshRenderer are separate keys.
struct FieldKeyLess
{
    bool operator()(const FieldKey& a, const FieldKey& b) const
    {
        const int byClass = std::strcmp(a.className, b.className);
        return byClass != 0 ? byClass < 0 : std::strcmp(a.currentName, b.currentName) < 0;
    }
};

struct FormerFieldNameRegistry
{
    std::map<FieldKey, FormerNameSet, FieldKeyLess> fields;
    // Tells whether the names inside the sets are owned; registration and destruction must both
    // see the same value.
    bool copyStrings = false;
};

FormerFieldNameRegistry* s_Registry = nullptr;

// The renames of the engine's own classes: (class, former name, current name).
const char* const kEngineRenames[][3] = {
    {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
    {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
    {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
    {"AnimationClip", "m_UseCompression", "m_Compressed"},
    {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
    {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
    {"Camera", "is ortho graphic", "orthographic"},
    {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
    {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
    {"GUISkin", "customStyles", "m_CustomStyles"},
    {"MeshFilter", "m_LodMesh", "m_Mesh"},
    {"ScriptBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
    {"PhysicMaterial", "bouncyness", "bounciness"},
    {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
    {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
    {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"RectTransform", "m_Position", "m_AnchoredPosition"},
    {"RenderSettings", "m_Ambient", "m_AmbientLight"},
    {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
    {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
    {"StateConstant", "m_ID", "m_PathID"},
};

char* CopyString(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(KELTO_MALLOC(kMemSerialization, size));
    std::memcpy(copy, text, size);
    return copy;
}
} // namespace

bool FormerNameLess::operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }

void RegisterRenamedField(const char* className, const char* formerName, const char* currentName)
{
    if (!s_Registry || !className || !formerName || !currentName)
        return;
    // Keys of the map point at the caller's strings: the class and field
    // names are string literals of the registering code.
    FormerNameSet& names = s_Registry->fields[FieldKey{className, currentName}];
    // Tested before the insert because a copy made for a name already in the set would be refused
    // by the set and leak. A set just created by the lookup above is empty, so it always gains a
    // name and no empty set stays behind.
    if (names.count(formerName))
        return;
    names.insert(s_Registry->copyStrings ? CopyString(formerName) : formerName);
}

const FormerNameSet* GetFormerFieldNames(const char* className, const char* currentName)
{
    if (!s_Registry || !className || !currentName)
        return nullptr;
    // Uses find, since operator[] would add an empty set for each field asked about. With the
    // built-in table, ("Camera", "orthographic") gives the set {"is ortho graphic"}.
    const auto it = s_Registry->fields.find(FieldKey{className, currentName});
    return it != s_Registry->fields.end() ? &it->second : nullptr;
}

void CreateFormerFieldNames(bool copyStrings)
{
    if (s_Registry)
        return;
    s_Registry = KELTO_NEW(FormerFieldNameRegistry, kMemSerialization)();
    // Must precede the loop, as each registration reads it to choose between copying and keeping
    // the pointer.
    s_Registry->copyStrings = copyStrings;
    for (const auto& rename : kEngineRenames)
        RegisterRenamedField(rename[0], rename[1], rename[2]);
}

void DestroyFormerFieldNames()
{
    if (!s_Registry)
        return;
    if (s_Registry->copyStrings)
    {
        for (auto& field : s_Registry->fields)
        {
            // The sets still hold these pointers after the free, which works because neither
            // stepping through a set nor destroying it calls the comparator.
            for (const char* name : field.second)
                KELTO_FREE(kMemSerialization, const_cast<char*>(name));
        }
    }
    KELTO_DELETE(s_Registry, kMemSerialization);
    // Back to null so that a later create call builds a new registry.
    s_Registry = nullptr;
}

void RegisterFormerFieldNamesInitCleanup()
{
    static bool s_Registered = false;
    if (s_Registered)
        return;
    s_Registered = true;
    GetInitCleanupRegistry().Register([] { CreateFormerFieldNames(false); }, &DestroyFormerFieldNames, 0);
}
