/*
 * Ties an engine object to its managed script instance: it finds the script, takes the shared
 * method cache, creates or adopts the instance, and transfers both. SetScript and SetScriptClass
 * lead to RecreateScriptInstance, which takes the object out of its managers, has
 * CreateScriptInstance replace cache and instance, and puts it back. Transfer uses SetScript when
 * it reads, so that the script's fields find an instance to fill. m_Cache holds one counted
 * reference and is set to null wherever it is released, so the clean-up steps can overlap.
 */
#include "Runtime/Scripting/ScriptBehaviour.h"

#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptAssetCache.h"
#include "Runtime/Scripting/ScriptBehaviourPropertyBinding.h"
#include "Runtime/Scripting/ScriptGUIBehaviour.h"
#include "Runtime/Scripting/ScriptInstanceCalls.h"
#include "Runtime/Scripting/ScriptSerialization/ScriptFieldTransfer.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/LoadAwakeQueue.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Managers/ScriptBehaviourUnloadHooks.h"
#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Transfer/TransferFunctions.h"

KELTO_IMPLEMENT_OBJECT(ScriptBehaviour)

namespace
{
void BindClonedScript(Object& clone, Object& source)
{
    static_cast<ScriptBehaviour&>(clone).CopyScriptFrom(static_cast<const ScriptBehaviour&>(source));
}

int32_t ScriptExecutionOrderOf(Object& behaviour)
{
    return static_cast<ScriptBehaviour&>(behaviour).GetExecutionOrder();
}

int32_t UnloadHookScriptInstanceID(Object& behaviour)
{
    return static_cast<ScriptBehaviour&>(behaviour).GetScript().GetInstanceID();
}

void UnloadHookForEachCoroutine(Object& behaviour, void (*visit)(ScriptingObjectPtr, void*), void* userData)
{
    static_cast<ScriptBehaviour&>(behaviour).ForEachCoroutineEnumerator(visit, userData);
}

bool UnloadHookNotify(Object& behaviour)
{
    return static_cast<ScriptBehaviour&>(behaviour).WillUnloadScriptableObject();
}
} // namespace

ScriptBehaviour::ScriptBehaviour(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

ScriptBehaviour::~ScriptBehaviour()
{
    // Before the registry lock: the release waits for a callback that may
    // be running script code on the mixing thread.
    ReleaseAudioFilter();
    LockObjectRegistry();
    ReleaseScriptInstance();
    StopAllCoroutines();
    UnlockObjectRegistry();
    UnlinkListNodes();
    if (m_Cache)
        m_Cache->Release();
    m_Cache = nullptr;
}

void ScriptBehaviour::InitializeClass()
{
    RegisterAllMessagesHandler(kClassID, &ScriptBehaviour::HandleMessage, &ScriptBehaviour::CanHandleMessage);
    RegisterRenamedField("GUISkin", "customStyles", "m_CustomStyles");
    RegisterRenamedField("ScriptBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    CreateScriptBehaviourPropertyBinding();
    SetCloneScriptBindingFunction(&BindClonedScript);
    SetScriptExecutionOrderFunction(&ScriptExecutionOrderOf);
    ScriptBehaviourUnloadHooks hooks{};
    hooks.getScriptInstanceID = &UnloadHookScriptInstanceID;
    hooks.forEachCoroutineEnumerator = &UnloadHookForEachCoroutine;
    hooks.notifyScriptBeforeUnload = &UnloadHookNotify;
    SetScriptBehaviourUnloadHooks(&hooks);
    InstallScriptGUIBehaviours();
}

// Undoes the hooks of InitializeClass in reverse order. The null pointers leave the object model
// with no callback into this class after the clean-up.
void ScriptBehaviour::CleanupClass()
{
    RemoveScriptGUIBehaviours();
    SetScriptBehaviourUnloadHooks(nullptr);
    SetScriptExecutionOrderFunction(nullptr);
    SetCloneScriptBindingFunction(nullptr);
    DestroyScriptBehaviourPropertyBinding();
}

bool ScriptBehaviour::CleanupBeforeDestroy()
{
    // The filter's callback reads the method cache released below.
    ReleaseAudioFilter();
    UnlinkListNodes();
    // The cache is given back here already, so GetMethod answers null from now on. The null
    // pointer keeps the destructor from releasing the same reference twice.
    if (m_Cache)
        m_Cache->Release();
    m_Cache = nullptr;
    return Super::CleanupBeforeDestroy();
}

void ScriptBehaviour::ResetFromContext()
{
    if (GetInstance() && !GetIsPlaying())
        CallScriptMethodByName(*this, "Reset");
}

const char* ScriptBehaviour::GetName() const
{
    if (GetGameObjectPtr())
        return Super::GetName();
    return m_Name.c_str();
}

void ScriptBehaviour::SetName(const char* name)
{
    if (GetGameObjectPtr())
        Super::SetName(name);
    else
        m_Name = name ? name : "";
}

// ---- the script ----

ScriptAsset* ScriptBehaviour::ResolveScript() const
{
    if (m_Script.GetInstanceID() == 0)
        return nullptr;
    Object* object = Object::FindOrLoadByInstanceIDAnyThread(m_Script.GetInstanceID());
    return object && object->GetClassID() == ClassID::ScriptAsset ? static_cast<ScriptAsset*>(object) : nullptr;
}

ScriptAsset* ScriptBehaviour::FindLoadedScript() const
{
    Object* object = Object::FindByInstanceID(m_Script.GetInstanceID());
    return object && object->GetClassID() == ClassID::ScriptAsset ? static_cast<ScriptAsset*>(object) : nullptr;
}

void ScriptBehaviour::SetScript(PPtr<ScriptAsset> script, ScriptingObjectPtr existingInstance)
{
    // The comparison is by instance ID, and an equal ID leaves the instance, its field values and
    // existingInstance untouched. Code that wants a new instance must therefore not change
    // m_Script beforehand.
    if (script.GetInstanceID() == m_Script.GetInstanceID())
    {
        CheckScriptMissing();
        return;
    }
    m_Script = script;
    ScriptAsset* asset = ResolveScript();
    RecreateScriptInstance(asset ? asset->GetClass() : nullptr, existingInstance);
}

void ScriptBehaviour::SetScriptClass(ScriptingClass* klass, ScriptingObjectPtr existingInstance)
{
    if (!klass)
    {
        CheckScriptMissing();
        return;
    }
    ScriptingManager* manager = GetScriptingManager();
    ScriptAsset* script = manager ? FindScriptAssetForClass(manager->GetScripts(), klass) : nullptr;
    if (script)
    {
        const int32_t kind = script->GetScriptClassKind();
        const std::string name = GetScriptingClassName(klass);
        if ((kind == ScriptBehaviourClass || kind == ScriptableObjectClass) && script->GetClass())
        {
            // Going through the asset also records it in m_Script, which is what gets serialized;
            // the direct path below leaves m_Script as it was.
            SetScript(PPtr<ScriptAsset>(script), existingInstance);
            return;
        }
        if (kind == ScriptBehaviourClass || kind == ScriptableObjectClass)
            ErrorString("Instance of " + name + " couldn't be created. All script needs to successfully compile first!");
        else
            ErrorString("Instance of " + name +
                        " couldn't be created. The the script class needs to derive from ScriptableObject.");
    }
    RecreateScriptInstance(klass, existingInstance);
}

void ScriptBehaviour::CopyScriptFrom(const ScriptBehaviour& source)
{
    if (source.ResolveScript())
        SetScript(source.m_Script);
    else
        SetScriptClass(source.GetScriptClass());
}

void ScriptBehaviour::ResetAndAwake()
{
    // The defaults come first so that the script's own Reset can change them, and both are done
    // before AwakeAfterLoad, which may call Awake.
    ResetToDefaults();
    ResetFromContext();
    AwakeAfterLoad(kAwakeCloned);
}

void ScriptBehaviour::RecreateScriptInstance(ScriptingClass* klass, ScriptingObjectPtr existingInstance)
{
    // The class decides which methods the object has, so it leaves its managers under the old
    // cache and enters again under the new one. The flag is read before RemoveFromManager can
    // change it; an object outside its managers stays outside.
    const bool wasInManagers = m_IsInManagers;
    if (wasInManagers)
        RemoveFromManager();
    CreateScriptInstance(klass, existingInstance);
    if (wasInManagers)
        AddToManager();
}

void ScriptBehaviour::ReleaseScriptInstance()
{
    if (GetCachedScriptingObject())
        SetCachedScriptingObject(nullptr);
    if (m_Cache)
        m_Cache->Release();
    m_Cache = nullptr;
}

// The class of a resolved script wins over klass, even when it is null; klass counts only without
// a script. m_Cache is overwritten without a release, so ReleaseScriptInstance must have run
// before, as in CreateScriptInstance. The reference BuildScriptAssetCache returns belongs to this
// object.
void ScriptBehaviour::EnsureScriptCache(ScriptingClass* klass)
{
    ScriptAsset* script = ResolveScript();
    ScriptingClass* cacheClass = script ? script->GetClass() : klass;
    m_Cache = BuildScriptAssetCache(cacheClass, this);
}

void ScriptBehaviour::CreateScriptInstance(ScriptingClass* klass, ScriptingObjectPtr existingInstance)
{
    ReleaseScriptInstance();
    EnsureScriptCache(klass);
    const ScriptClassKind kind = m_Cache->GetKind();
    if (!IsValidScriptClassKind(kind))
    {
        if (GetIsPlaying())
            WarningStringObject(GetScriptClassKindMessage(kind, GetScriptFullClassName()), GetInstanceID());
        return;
    }
    if (existingInstance)
    {
        ConnectScriptingWrapper(existingInstance, this);
        return;
    }
    ScriptingObjectPtr instance = CreateScriptingObject(m_Cache->GetClass());
    if (!instance)
    {
        if (GetIsPlaying())
            WarningStringObject("The script behaviour '" + GetScriptFullClassName() + "' could not be instantiated!",
                                GetInstanceID());
        return;
    }
    // Connected before the constructor runs, so that constructor code can already reach this
    // object through its wrapper. When the constructor throws, the exception is logged and the
    // instance stays connected.
    ConnectScriptingWrapper(instance, this);
    ScriptingExceptionPtr exception = nullptr;
    RunScriptingDefaultConstructor(instance, &exception);
    if (exception)
        LogScriptingException(exception, GetInstanceID(), nullptr);
}

void ScriptBehaviour::CheckScriptMissing()
{
    if ((!m_Cache || !m_Cache->GetClass()) && GetIsPlaying())
        WarningStringObject("The referenced script on this Behaviour is missing!", GetInstanceID());
}

ScriptingClass* ScriptBehaviour::GetScriptClass() const { return m_Cache ? m_Cache->GetClass() : nullptr; }

ScriptClassKind ScriptBehaviour::GetScriptClassKind() const
{
    return m_Cache ? m_Cache->GetKind() : ClassNotInitialized;
}

std::string ScriptBehaviour::GetScriptClassName() const
{
    // FindLoadedScript only looks in memory, so asking for a name does not start a load. Without
    // the asset the name comes from the cached class, and it is empty when there is neither.
    if (const ScriptAsset* script = FindLoadedScript())
        return script->GetClassName();
    if (ScriptingClass* klass = GetScriptClass())
        return GetScriptingClassName(klass);
    return std::string();
}

std::string ScriptBehaviour::GetScriptFullClassName() const
{
    if (const ScriptAsset* script = FindLoadedScript())
        return script->GetScriptFullClassName();
    ScriptingClass* klass = GetScriptClass();
    if (!klass)
        return std::string();
    const std::string nameSpace = GetScriptingClassNamespace(klass);
    const std::string name = GetScriptingClassName(klass);
    // Namespace Game and class Player give Game.Player; without a namespace the result is Player,
    // with no leading dot.
    return nameSpace.empty() ? name : nameSpace + "." + name;
}

int32_t ScriptBehaviour::GetExecutionOrder() const
{
    const ScriptAsset* script = ResolveScript();
    return script ? script->GetExecutionOrder() : 0;
}

bool ScriptBehaviour::IsInstanceAlive() const
{
    ScriptingObjectPtr instance = GetCachedScriptingObject();
    return instance && GetCachedPtrFromScriptingObject(instance) == this;
}

ScriptingMethod ScriptBehaviour::GetMethod(int32_t slot) const
{
    if (!m_Cache || !GetCachedScriptingObject())
        return ScriptingMethod{};
    // The slot covers both ranges of the table: message 3 is slot 21 + 3 = 24. An index outside
    // the table, negative ones included, gives a null method, so callers need no range test.
    return m_Cache->GetMethod(slot);
}

// ---- serialization ----

template<class TransferFunction>
void ScriptBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsReading())
    {
        // Read into a local because SetScript compares with m_Script: reading straight into the
        // member would make both equal, and no instance would be made.
        PPtr<ScriptAsset> script;
        transfer.Transfer(script, "m_Script");
        transfer.Transfer(m_Name, "m_Name", kMetaHidden);
        transfer.Align();
        // Must come before the instance is transferred below: the script's fields follow in the
        // data and need an instance of the new class to be read into.
        SetScript(script);
    }
    else if constexpr (TransferFunction::IsRemapping())
    {
        PPtr<ScriptAsset> script = m_Script;
        transfer.Transfer(script, "m_Script");
        // Without store-back the remapped reference is dropped, and the script and its instance
        // stay as they are.
        if (transfer.GetStoreBack())
            SetScript(script);
    }
    else
    {
        transfer.Transfer(m_Script, "m_Script");
        transfer.Transfer(m_Name, "m_Name", kMetaHidden);
        transfer.Align();
    }
    // Fetched only now because SetScript may have replaced or removed the instance. Without one
    // the script's own fields are not transferred.
    if (ScriptingObjectPtr instance = GetCachedScriptingObject())
        TransferScriptInstance(transfer, instance, GetScriptClass(), m_Cache);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(ScriptBehaviour)

BehaviourList& ScriptBehaviour::GetGUIBehaviours()
{
    // Built on the first call and then shared by every behaviour, so it exists for any caller,
    // whatever the order of static initialization.
    static BehaviourList s_GUIBehaviours;
    return s_GUIBehaviours;
}

BehaviourList& ScriptBehaviour::GetRenderObjectBehaviours()
{
    static BehaviourList s_RenderObjectBehaviours;
    return s_RenderObjectBehaviours;
}
