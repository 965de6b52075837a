#pragma once
// ScriptAsset (class 115): the asset that names a script class - assembly,
// namespace and class name - with the execution order of its components, and
// holds one reference to the class's shared method cache (ScriptAssetCache).
// Script components refer to their script through "m_Script"; the scripting
// manager keeps the set of all scripts (m_Scripts) so a script can be found by
// class or by class name.
//
// Serialized form (version 4): the NamedObject part (the TextAsset text is not
// part of a script's data), "m_ExecutionOrder", "m_PropertiesHash",
// "m_ClassName", "m_Namespace", "m_AssemblyName" (with its ".dll"), and
// "m_IsEditorScript" (one byte, not aligned after). A script holds no
// references.
//
// Thread: main thread, except the rebuild of a script read on the loading
// thread (AwakeAfterThreadedLoad).

#include "Runtime/Scripting/ScriptClassKind.h"
#include "Runtime/Objects/ScriptingFwd.h"
#include "Runtime/Objects/TextAsset.h"

#include <cstdint>
#include <set>
#include <string>

class ScriptAssetCache;

class ScriptAsset : public TextAsset
{
    KELTO_DECLARE_OBJECT(ScriptAsset, TextAsset)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Execution order 0, empty names, no cache.
    ScriptAsset(MemLabel label, ObjectCreationMode mode);
    // Releases the cache reference.
    ~ScriptAsset() override;

    // Rebuilds the cache, except after a threaded load (which rebuilt it
    // already in AwakeAfterThreadedLoad).
    void AwakeAfterLoad(AwakeMode mode) override;
    void AwakeAfterThreadedLoad() override;
    bool IgnoreInDependencyScan() const override { return true; }
    std::string GetScriptClassName() const override { return m_ClassName; }

    // Finds the class by assembly, namespace and name (the core library, then
    // every opened assembly) and takes its cache; a class not found gives a
    // cache of kind ScriptMissing. Nothing is logged for a missing class.
    void Rebuild();
    // Releases the current cache and takes (builds or shares) the cache of
    // klass; null gives the ScriptMissing cache.
    void SetClass(ScriptingClass* klass);
    // The cache's class; null without cache or for a missing class.
    ScriptingClass* GetClass() const;
    // The cache's kind; ClassNotInitialized without cache.
    ScriptClassKind GetScriptClassKind() const;
    // Null until the first rebuild.
    ScriptAssetCache* GetCache() const { return m_Cache; }

    // "Namespace.Class", or the class name alone with an empty namespace.
    std::string GetScriptFullClassName() const;

    // Stores the text, the names, properties hash 0 and the editor flag, then
    // enters the script into the scripting manager's script set.
    void Init(const std::string& scriptText, const std::string& className, const std::string& nameSpace,
              const std::string& assemblyName, bool isEditorScript);
    // Init from a class: its name, namespace and image name + ".dll".
    void InitFromClass(ScriptingClass* klass);

    const std::string& GetClassName() const { return m_ClassName; }
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    bool IsEditorScript() const { return m_IsEditorScript; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void ReleaseCache();

    int32_t m_ExecutionOrder = 0;
    uint32_t m_PropertiesHash = 0;
    ScriptAssetCache* m_Cache = nullptr;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript = false;
};

// A script made at run time for klass (a component added from code for a
// class that has no script): runtime instance ID, defaults, InitFromClass,
// then AwakeAfterLoad(kAwakeCloned), which builds its cache. Main thread.
ScriptAsset* CreateScriptAssetForClass(ScriptingClass* klass);

// Searches of a script set (instance IDs, ascending). Each ID is resolved
// (loaded when needed); one that resolves to no script is erased from the set
// and the search goes on. The first script whose class is klass (null klass:
// null at once), or whose class name - without namespace - is name.
ScriptAsset* FindScriptAssetForClass(std::set<int32_t>& scripts, ScriptingClass* klass);
ScriptAsset* FindScriptAssetByClassName(std::set<int32_t>& scripts, const std::string& name);
// The script of a class name as the engine finds one at run time: the
// build's scripts, then the engine's built-in scripts (the default
// resources' script assets, such as the authorization dialog's); null when
// neither has one.
ScriptAsset* FindRuntimeScriptByClassName(const std::string& name);
// Enters script into the current scripting manager's script set (nothing
// without a manager).
void AddScriptAssetToScriptSet(ScriptAsset& script);
