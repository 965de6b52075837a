/*
 * Ties a stored assembly, namespace and class name to a live scripting class and its shared method
 * cache. Loading reads the names, then an awake call runs Rebuild, which looks the class up and
 * passes it to SetClass to swap the cache reference. Scripts made in code take the same path after
 * Init has filled the names. The searches at the end walk a set of instance IDs owned by the
 * scripting manager and drop stale entries as they meet them.
 */
#include "Runtime/Scripting/ScriptAsset.h"

#include "Runtime/Scripting/ScriptAssetCache.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Objects/PPtr.h"

namespace
{
// The names and order of a script are not for editing by hand.
constexpr uint32_t kMetaScriptNotEditable = 0x10;
// The awake-mode bit of a read on the loading thread, whose threaded awake
// has rebuilt the cache already.
constexpr int32_t kAwakeRebuiltOnLoadingThread = 0x2;
} // namespace

KELTO_IMPLEMENT_OBJECT(ScriptAsset)

ScriptAsset::ScriptAsset(MemLabel label, ObjectCreationMode mode) : TextAsset(label, mode) {}

ScriptAsset::~ScriptAsset() { ReleaseCache(); }

// Clearing the pointer makes a second call harmless and keeps the getters from reading a cache
// that may be gone.
void ScriptAsset::ReleaseCache()
{
    if (m_Cache)
        m_Cache->Release();
    m_Cache = nullptr;
}

void ScriptAsset::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // Bit 0x2 means AwakeAfterThreadedLoad has already rebuilt: mode 0x2 or 0x3 skips the work,
    // mode 0x1 does it here.
    if ((mode & kAwakeRebuiltOnLoadingThread) == 0)
        Rebuild();
}

void ScriptAsset::AwakeAfterThreadedLoad() { Rebuild(); }

void ScriptAsset::Rebuild()
{
    SetClass(FindScriptingClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str()));
}

void ScriptAsset::SetClass(ScriptingClass* klass)
{
    // The old reference is given back before the pointer is overwritten, otherwise its count would
    // never drop.
    ReleaseCache();
    m_Cache = BuildScriptAssetCache(klass, this);
}

ScriptingClass* ScriptAsset::GetClass() const { return m_Cache ? m_Cache->GetClass() : nullptr; }

ScriptClassKind ScriptAsset::GetScriptClassKind() const { return m_Cache ? m_Cache->GetKind() : ClassNotInitialized; }

std::string ScriptAsset::GetScriptFullClassName() const
{
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

// Only fills in the names and registers the script. The cache is not touched, so GetClass does not
// reflect the new names until Rebuild or an awake call has run.
void ScriptAsset::Init(const std::string& scriptText, const std::string& className, const std::string& nameSpace,
                       const std::string& assemblyName, bool isEditorScript)
{
    SetScriptTextDirect(scriptText);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_PropertiesHash = 0;
    m_IsEditorScript = isEditorScript;
    // The set stores instance IDs, so the script must have been given its ID before Init is
    // called.
    AddScriptAssetToScriptSet(*this);
}

void ScriptAsset::InitFromClass(ScriptingClass* klass)
{
    const char* name = GetScriptingClassName(klass);
    const char* nameSpace = GetScriptingClassNamespace(klass);
    // Null names become empty strings because std::string must not be built from a null pointer.
    // An image named "Game" is stored as "Game.dll".
    Init(std::string(), name ? name : "", nameSpace ? nameSpace : "",
         std::string(GetScriptingImageName(GetScriptingClassImage(klass))) + ".dll", false);
}

template<class TransferFunction>
void ScriptAsset::Transfer(TransferFunction& transfer)
{
    // The text of the TextAsset part is not part of a script's data.
    NamedObject::Transfer(transfer);
    // The calls below fix the order of the fields in the data, so moving one changes the format.
    transfer.SetVersion(4);
    if constexpr (TransferFunction::IsRemapping())
        return; // no references beyond the NamedObject part
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kMetaScriptNotEditable);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kMetaScriptNotEditable);
    transfer.Transfer(m_ClassName, "m_ClassName", kMetaScriptNotEditable);
    transfer.Transfer(m_Namespace, "m_Namespace", kMetaScriptNotEditable);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kMetaScriptNotEditable);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kMetaHidden);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(ScriptAsset)

ScriptAsset* CreateScriptAssetForClass(ScriptingClass* klass)
{
    ScriptAsset* script = KELTO_NEW(ScriptAsset, kMemTextAsset)(kMemTextAsset, kRegisterNow);
    Object::AssignRuntimeInstanceID(script);
    script->ResetToDefaults();
    // Comes after the ID is assigned, because it enters that ID into the script set, and before
    // the awake call, which looks the class up by the names stored here.
    script->InitFromClass(klass);
    script->AwakeAfterLoad(kAwakeCloned);
    return script;
}

namespace
{
template<class Matches>
ScriptAsset* FindInScriptSet(std::set<int32_t>& scripts, Matches&& matches)
{
    for (auto it = scripts.begin(); it != scripts.end();)
    {
        ScriptAsset* script = PPtr<ScriptAsset>(*it).Dereference();
        if (!script)
        {
            // erase returns the following element, so the walk goes on without a separate step: in
            // {3, 7, 9} with 7 stale, 7 is removed and 9 is tested next.
            it = scripts.erase(it);
            continue;
        }
        if (matches(*script))
            return script;
        ++it;
    }
    return nullptr;
}
} // namespace

ScriptAsset* FindScriptAssetForClass(std::set<int32_t>& scripts, ScriptingClass* klass)
{
    // Scripts whose class is missing also return null from GetClass, so without this test a null
    // klass would match the first of them.
    if (!klass)
        return nullptr;
    return FindInScriptSet(scripts, [klass](const ScriptAsset& script) { return script.GetClass() == klass; });
}

ScriptAsset* FindScriptAssetByClassName(std::set<int32_t>& scripts, const std::string& name)
{
    return FindInScriptSet(scripts, [&name](const ScriptAsset& script) { return script.GetClassName() == name; });
}

ScriptAsset* FindRuntimeScriptByClassName(const std::string& name)
{
    ScriptingManager* manager = GetScriptingManager();
    // Without a manager the set search is skipped and only the built-in scripts are consulted.
    if (ScriptAsset* script = manager ? FindScriptAssetByClassName(manager->GetScripts(), name) : nullptr)
        return script;
    return dynamic_cast<ScriptAsset*>(GetBuiltinResource(ScriptAsset::kClassID, name));
}

void AddScriptAssetToScriptSet(ScriptAsset& script)
{
    if (ScriptingManager* manager = GetScriptingManager())
        manager->GetScripts().insert(script.GetInstanceID());
}
