#pragma once
// BuiltinResourceManager: finds the engine's own assets (error and GUI
// shaders, the default font with its material and texture, primitive meshes,
// the default GUI skin...) by (file name, class) in the default resources
// file, which the persistent manager knows as kBuiltinResourceFilePath. One
// name can stand in several classes ("Arial.ttf" is a font, a material and a
// texture): the pair is the key, and the class must match exactly.
//
// Lifecycle: emptied when the runtime starts and cleans up
// (RegisterBuiltinResourcesInitCleanup); filled by InitializeBuiltinResources
// (once, at graphics start-up); before that every look-up answers null
// silently.
// Objects are read from the file only when first asked for.
//
// Thread: main thread only.

#include <cstdint>
#include <string>
#include <vector>

class Object;

inline constexpr const char* kBuiltinResourceFilePath = "Library/kelto default resources";

struct BuiltinResourceEntry
{
    const char* name = nullptr; // static text
    int32_t classID = 0;
    int32_t localID = 0;
    int32_t instanceID = 0;
};

class BuiltinResourceManager
{
public:
    // The table of the default resources file, sorted by (name, class ID).
    void InitializeResources();
    // Appends one entry: the class by name from the class registry, the
    // instance ID the persistent manager gives (resource file, local ID).
    // Answers the instance ID (0 when there is no persistent manager).
    int32_t RegisterResource(int32_t localID, const char* name, const char* className);
    // The object of exactly (classID, name), loaded when needed; null without
    // a message when there is no such entry. An entry that cannot be loaded,
    // or loads as an unrelated class, logs "The resource <name> could not be
    // loaded from the resource file!" and answers null.
    Object* GetResource(int32_t classID, const std::string& name);
    // Empties the table (clean-up).
    void Clear();

    const std::vector<BuiltinResourceEntry>& GetEntries() const { return m_Entries; }
    const std::string& GetResourceFile() const { return m_ResourceFile; }
    // When false, only five names may resolve; initialisation sets it true.
    void SetAllowAllResources(bool allow) { m_AllowAllResources = allow; }

private:
    std::vector<BuiltinResourceEntry> m_Entries;
    std::string m_ResourceFile;
    bool m_AllowAllResources = false;
};

BuiltinResourceManager& GetBuiltinResourceManager();
// Fills the single instance; the player's graphics start-up calls it once.
void InitializeBuiltinResources();
// Empties the single instance (runtime clean-up).
void CleanupBuiltinResources();
// Enters an empty table at runtime start and CleanupBuiltinResources at its
// clean-up with the initialise and clean-up registry. Runs once.
void RegisterBuiltinResourcesInitCleanup();

// The built-in resource of a class (engine code): GetResource on the single
// instance, cast by the caller.
Object* GetBuiltinResource(int32_t classID, const std::string& name);
// The same for tables of areas below the player that take a C string (the
// shader assets' error and clear shaders); null name answers null.
Object* GetBuiltinResourceByName(int32_t classID, const char* name);
