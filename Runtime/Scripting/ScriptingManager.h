#pragma once
// ScriptingManager: the global manager (manager context slot 5) that knows
// the managed side as a whole -
// the loaded assemblies, the engine's own managed classes and methods (the
// class table), which managed class stands for each engine class ID and back,
// and the script assets of the build. It is loaded once at start-up, before
// any script runs (AotrunManager, the one concrete kind); loading opens the assemblies, registers the managed
// unhandled-exception catcher, fills the class table, builds the class-ID
// maps and installs the stack-trace hook into the log.
//
// Thread: built and changed on the main thread. The class table and the
// class-ID maps do not change after loading, so reads from any thread need no
// lock; the script set is main-thread only.

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Objects/ScriptingFwd.h"

#include "Runtime/Objects/GlobalGameManager.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class ScriptCacheRegistry;

class ScriptingManager : public GlobalGameManager
{
public:
    ScriptingManager(MemLabel label, ObjectCreationMode mode);
    // Uninstalls the stack-trace hook when this manager installed it; drops
    // the script-cache registry's references.
    ~ScriptingManager() override;

    // The load step, in order: opens the assemblies named by the assembly
    // names (a null image for an empty name or one the runtime does not
    // know), invokes KeltoEngine.UnhandledExceptionHandler.RegisterUECatcher
    // when it exists, fills the class table, rebuilds the class-ID maps and
    // installs the stack-trace hook. Missing entries are logged and left null;
    // nothing stops the load. Runs once, on the main thread.
    void LoadAssembliesAndClasses();

    // Lookups by name. The core library is searched first, then each opened
    // image in assembly-list order; the assembly name only appears in messages.
    // Null (the null method) when nothing matches; the Find forms never log.
    ScriptingClass* FindScriptingClass(const char* assemblyName, const char* nameSpace, const char* name) const;
    // As FindScriptingClass; logs "Unable to find type [%s]%s.%s" when missing.
    ScriptingClass* RequireScriptingClass(const char* assemblyName, const char* nameSpace, const char* name) const;
    // The class, then its method by name with any argument count and flags
    // (ScriptingMethodSearchFlags).
    ScriptingMethod FindScriptingMethodByName(const char* assemblyName, const char* nameSpace, const char* className,
                                              const char* methodName, int searchFlags) const;
    // As FindScriptingMethodByName with flags 0; logs "Unable to find method
    // %s in [%s]%s.%s" when missing.
    ScriptingMethod RequireScriptingMethod(const char* assemblyName, const char* nameSpace, const char* className,
                                           const char* methodName) const;
    // A class of the engine assembly (the first image) only. When missing and
    // not optional, logs "Script Class %s couldn't be found! This might lead to
    // random crashes later on!". Null when no image is open.
    ScriptingClass* GetEngineScriptingClass(const char* name, const char* nameSpace = "KeltoEngine",
                                            bool optional = false) const;

    // Index of image in the image list, -1 when absent; the image at index
    // (null outside the list or for an assembly that did not open).
    int GetScriptingImageIndex(ScriptingImage* image) const;
    ScriptingImage* GetScriptingImage(int index) const;
    const std::vector<ScriptingImage*>& GetScriptingImages() const { return m_AssemblyImages; }

    // The managed class standing for an engine class ID (its own, or its
    // nearest engine ancestor's); null for IDs without one or outside the map.
    ScriptingClass* ClassIDToScriptingClass(int32_t classID) const;
    // The engine class ID whose managed class is exactly klass; -1 for any
    // other class, script classes included.
    int32_t ScriptingClassToClassID(ScriptingClass* klass) const;
    // The engine class ID a managed class stands for, walking up its base
    // classes: a script behaviour or scriptable-object class (even one named
    // like an engine class) gives 114; a class not derived from
    // KeltoEngine.Object gives -1.
    int32_t GetClassIDFromScriptingClass(ScriptingClass* klass) const;
    // Rebuilds both class-ID maps from the registered engine classes.
    virtual void RebuildClassIDToScriptingClass();

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }

    // Instance IDs of the build's script assets (serialized as references).
    std::set<int32_t>& GetScripts() { return m_Scripts; }
    const std::set<int32_t>& GetScripts() const { return m_Scripts; }
    // File names of the managed assemblies to open, in order; the first must
    // be the engine assembly.
    std::vector<std::string>& GetAssemblyNames() { return m_AssemblyNames; }
    const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }

    // The shared script caches by class key (ScriptAssetCache.h).
    ScriptCacheRegistry& GetScriptCacheRegistry() const { return *m_ScriptCaches; }

protected:
    void OpenAssemblies();
    void RegisterUnhandledExceptionCatcher();
    void FillCommonClasses();

    std::set<int32_t> m_Scripts;
    CommonScriptingClasses m_CommonClasses;
    std::vector<ScriptingClass*> m_ClassIDToScriptingClass;
    std::vector<std::pair<ScriptingClass*, int32_t>> m_ScriptingClassToClassID; // sorted by class
    std::vector<std::string> m_AssemblyNames;
    std::vector<ScriptingImage*> m_AssemblyImages;
    std::unique_ptr<ScriptCacheRegistry> m_ScriptCaches;
    bool m_InstalledLogHook = false;
};

// The scripting manager in manager context slot 5; null before the global
// managers are loaded and after it is destroyed.
ScriptingManager* GetScriptingManager();

// ScriptingManager::FindScriptingClass of the current manager; without one,
// the core library alone is searched.
ScriptingClass* FindScriptingClass(const char* assemblyName, const char* nameSpace, const char* name);
