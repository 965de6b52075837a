/*
 * Turns a fixed table of rows into entries that hold an instance ID each, then answers look-ups by
 * name and class with a binary search. InitializeResources sends every row through
 * RegisterResource and sorts the result; GetResource searches it and dereferences the instance ID
 * it finds, so loading waits for the first request. The sort and the search share CompareEntry and
 * must go on agreeing on its order. The free functions all work on one static manager, which has
 * no entries until InitializeResources runs and again after Clear.
 */
#include "Runtime/Managers/BuiltinResourceManager.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{
// The class is kept as text because its numeric ID is looked up in RegisterResource at run time;
// this lets the table be constexpr.
struct BuiltinResourceRow
{
    int32_t localID;
    const char* name;
    const char* className;
};

// The default resources file's table: (local ID, file name, class name).
constexpr BuiltinResourceRow kBuiltinResourceRows[] = {
    {17, "Internal-ErrorShader.shader", "Shader"},
    {60, "Shadow-ScreenBlur.shader", "Shader"},
    {61, "Camera-DepthTexture.shader", "Shader"},
    {62, "Camera-DepthNormalTexture.shader", "Shader"},
    {63, "Internal-PrePassLighting.shader", "Shader"},
    {64, "Internal-PrePassCollectShadows.shader", "Shader"},
    {65, "Internal-CombineDepthNormals.shader", "Shader"},
    {66, "Internal-BlitCopy.shader", "Shader"},
    {67, "Shadow-ScreenBlurRotated.shader", "Shader"},
    {68, "Internal-Clear.shader", "Shader"},
    {102, "Internal-Flare.shader", "Shader"},
    {105, "Internal-Halo.shader", "Shader"},
    {9000, "Internal-GUITextureClip.shader", "Shader"},
    {9001, "Internal-GUITextureClipText.shader", "Shader"},
    {9002, "Internal-GUITexture.shader", "Shader"},
    {9003, "Internal-GUITextureBlit.shader", "Shader"},
    {10101, "Font.shader", "Shader"},
    {10753, "Sprites-Default.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {10103, "Arial.ttf", "Texture2D"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},
    {10411, "WarningSign.psd", "Texture2D"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {10100, "Arial.ttf", "Material"},
    {10754, "Sprites-Default.mat", "Material"},
    {10102, "Arial.ttf", "Font"},
    {10200, "Sphere.fbx", "Mesh"},
    {10202, "Cube.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10210, "Quad.fbx", "Mesh"},
    {10211, "icosphere.fbx", "Mesh"},
    {10212, "icosahedron.fbx", "Mesh"},
    {10213, "pyramid.fbx", "Mesh"},
    {11000, "GameSkin/GameSkin.guiskin", "ScriptBehaviour"},
    {11998, "DeveloperConsole", "ScriptAsset"},
    {11999, "UserAuthorizationDialog", "ScriptAsset"},
    {12000, "Terrain", "ScriptAsset"},
    {12001, "GUISkin", "ScriptAsset"},
    {12002, "Font.mat", "Material"},
    {11990, "UserAuthorizationDialog/box.png", "Texture2D"},
    {11991, "UserAuthorizationDialog/button.png", "Texture2D"},
    {11992, "UserAuthorizationDialog/button hover.png", "Texture2D"},
    {11993, "UserAuthorizationDialog/button active.png", "Texture2D"},
    {11994, "UserAuthorizationDialog/window.png", "Texture2D"},
};

// The names that may resolve while not every resource is allowed.
constexpr std::string_view kAlwaysAllowedNames[] = {"Internal-Halo.shader", "Internal-GUITexture.shader",
                                                     "UI/UI-Default.shader", "UI/UI-DefaultFont.shader",
                                                     "Normal-Diffuse.shader"};

// Orders by name first and by class ID only between equal names, with a negative, zero or positive
// result as strcmp gives. The three "Arial.ttf" rows therefore end up side by side, separated by
// their class IDs. Names compare byte by byte, so case matters.
int CompareEntry(const BuiltinResourceEntry& entry, const char* name, int32_t classID)
{
    const int byName = std::strcmp(entry.name, name);
    if (byName != 0)
        return byName;
    // Compared rather than subtracted, since the difference of two int32_t values can overflow.
    return entry.classID < classID ? -1 : (entry.classID > classID ? 1 : 0);
}
} // namespace

BuiltinResourceManager& GetBuiltinResourceManager()
{
    static BuiltinResourceManager s_Manager;
    return s_Manager;
}

void InitializeBuiltinResources() { GetBuiltinResourceManager().InitializeResources(); }

void CleanupBuiltinResources() { GetBuiltinResourceManager().Clear(); }

void RegisterBuiltinResourcesInitCleanup()
{
    static bool s_Registered = false;
    if (s_Registered)
        return;
    // Later calls return above, so the callbacks enter the registry once however often this
    // function is called.
    s_Registered = true;
    // The same function serves both ends: emptying at start gives the runtime a known blank state,
    // and filling is left to InitializeBuiltinResources.
    GetInitCleanupRegistry().Register(&CleanupBuiltinResources, &CleanupBuiltinResources, 0);
}

Object* GetBuiltinResource(int32_t classID, const std::string& name)
{
    return GetBuiltinResourceManager().GetResource(classID, name);
}

Object* GetBuiltinResourceByName(int32_t classID, const char* name)
{
    // A std::string must not be built from a null pointer, so null is answered before the
    // conversion.
    return name ? GetBuiltinResource(classID, name) : nullptr;
}

// Can be called again: the old entries are dropped first, so a second call rebuilds the table
// instead of doubling it.
void BuiltinResourceManager::InitializeResources()
{
    m_Entries.clear();
    // Must be set before the loop, because RegisterResource passes this path to the persistent
    // manager to get each instance ID.
    m_ResourceFile = kBuiltinResourceFilePath;
    m_AllowAllResources = true;
    m_Entries.reserve(std::size(kBuiltinResourceRows));
    for (const BuiltinResourceRow& row : kBuiltinResourceRows)
        RegisterResource(row.localID, row.name, row.className);
    // RegisterResource only appends, so the order that the binary search in GetResource depends on
    // is made here, after the last row. Whoever appends entries later has to restore that order.
    std::sort(m_Entries.begin(), m_Entries.end(), [](const BuiltinResourceEntry& a, const BuiltinResourceEntry& b) {
        return CompareEntry(a, b.name, b.classID) < 0;
    });
}

// The entry keeps the name pointer and not a copy, so the text must outlive the table; the string
// literals of the rows do.
int32_t BuiltinResourceManager::RegisterResource(int32_t localID, const char* name, const char* className)
{
    BuiltinResourceEntry entry;
    entry.name = name;
    entry.classID = Object::CStringToClassID(className);
    entry.localID = localID;
    // Without a persistent manager the entry is still added, but its instance ID stays 0.
    if (PersistentManager* manager = GetPersistentManager())
        entry.instanceID = manager->GetInstanceIDFromPathAndFileID(m_ResourceFile, localID);
    m_Entries.push_back(entry);
    return entry.instanceID;
}

Object* BuiltinResourceManager::GetResource(int32_t classID, const std::string& name)
{
    // The name filter comes before the search: with the flag off, "Cube.fbx" gives null although
    // the table has it, while "Internal-Halo.shader" goes on to the look-up.
    if (!m_AllowAllResources &&
        std::find(std::begin(kAlwaysAllowedNames), std::end(kAlwaysAllowedNames), name) ==
            std::end(kAlwaysAllowedNames))
        return nullptr;
    // Finds the first entry that is not less than (name, classID). For "Arial.ttf" the class ID
    // picks among the three neighbours of that name.
    const auto it = std::lower_bound(
        m_Entries.begin(), m_Entries.end(), name,
        [classID](const BuiltinResourceEntry& entry, const std::string& key) {
            return CompareEntry(entry, key.c_str(), classID) < 0;
        });
    // The search gives a position even when nothing matches: "Cube" lands on "Cube.fbx", and only
    // this equality test turns it away.
    if (it == m_Entries.end() || CompareEntry(*it, name.c_str(), classID) != 0)
        return nullptr;
    Object* object = PPtr<Object>(it->instanceID).Dereference();
    // The entry's class had to equal classID, but the loaded object may also be of a class derived
    // from it. A null object and an unrelated class both fall through to the error.
    if (object && IsDerivedFrom(object->GetClassID(), classID))
        return object;
    ErrorString("The resource " + name + " could not be loaded from the resource file!");
    return nullptr;
}

// Drops the entries only; objects already loaded through them are not touched. The flag goes back
// to false, so the name filter applies again until InitializeResources sets it.
void BuiltinResourceManager::Clear()
{
    m_Entries.clear();
    m_ResourceFile.clear();
    m_AllowAllResources = false;
}
