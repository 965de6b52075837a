#pragma once
// ScriptBehaviour (class 114): the engine object behind every script
// component and every scriptable object (a script behaviour without game
// object). Its behaviour is a managed class: the script instance is the
// object's own managed wrapper, the script asset ("m_Script") names the
// class, and the class's shared ScriptAssetCache holds the methods the engine
// calls by slot (Update, Start, OnEnable...) and by message.
//
// Lifecycle: created -> script set (instance made or not) -> loaded
// (AwakeAfterLoad) -> in its managers while enabled on an active game object
// (Awake once, OnEnable every time, the start methods pending until the first
// update or the scheduled start) -> out of its managers (OnDisable) ->
// destroy preparation (OnDestroy) -> clean-up -> deleted. After every call
// into script code the instance is tested again ("alive": the wrapper still
// points back here): a script that destroyed its own object ends the
// sequence.
//
// Serialized form: the Behaviour part, "m_Script" (PPtr<ScriptAsset>),
// "m_Name" (used only without game object), alignment, then the script
// instance's own fields (script-field serialization) when there is one.
//
// Thread: main thread, except SetScript's resolution of the script (any
// attached thread) and the destructor's release of the instance, which runs
// under the object registry lock.

#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/ScriptClassKind.h"
#include "Runtime/Objects/ScriptingFwd.h"

#include "Runtime/Objects/BaseBehaviourManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

#include <cstdint>
#include <string>

class AudioCustomFilter;
class ScriptAsset;
class ScriptAssetCache;
namespace AudioKit
{
class DSP;
}
struct MessageData;

class ScriptBehaviour : public Behaviour
{
    KELTO_DECLARE_OBJECT(ScriptBehaviour, Behaviour)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Enabled, no script, no instance, not in managers.
    ScriptBehaviour(MemLabel label, ObjectCreationMode mode);
    // Releases the instance and stops the coroutines under the registry lock.
    ~ScriptBehaviour() override;

    // Class hooks: the message handler of class 114, the former field names,
    // the enabled-property binding and the scripting layer's hooks into the
    // object model (clones, load order, unloading).
    static void InitializeClass();
    static void CleanupClass();

    // ---- Object ----
    bool CleanupBeforeDestroy() override;
    // Recomputes the game object's message mask, calls Awake for a behaviour
    // that will not enter its managers (and OnEnable for a scriptable
    // object), then Behaviour's registration.
    void AwakeAfterLoad(AwakeMode mode) override;
    // Calls the script's parameterless "Reset" while the world is not playing.
    void ResetFromContext() override;
    // The game object's name when attached, else the stored name.
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool HasInstanceSpecificLayout() const override { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // ---- Component and Behaviour ----
    uint32_t GetSupportedMessages() override;
    // OnDisable (scriptable objects) and OnDestroy, once: destroying again
    // from OnDestroy logs an error and calls nothing.
    void WillDestroyComponent() override;
    // Stops every coroutine, then leaves the managers.
    void Deactivate(int32_t deactivateMode) override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- the script ----
    // Sets the script reference and (re)creates the instance for its class;
    // the same reference again only checks that the script is there.
    // existingInstance: a managed object whose constructor already ran.
    void SetScript(PPtr<ScriptAsset> script, ScriptingObjectPtr existingInstance = nullptr);
    // For objects made from code: through the class's script asset when the
    // scripting manager has one, else with the class directly.
    void SetScriptClass(ScriptingClass* klass, ScriptingObjectPtr existingInstance = nullptr);
    // For clones: the source's script, else its class.
    void CopyScriptFrom(const ScriptBehaviour& source);
    // ResetToDefaults, ResetFromContext, AwakeAfterLoad(kAwakeCloned).
    void ResetAndAwake();
    PPtr<ScriptAsset> GetScript() const { return m_Script; }

    ScriptAssetCache* GetCache() const { return m_Cache; }
    ScriptingClass* GetScriptClass() const;
    // The cache's kind; ClassNotInitialized (-1) without cache.
    ScriptClassKind GetScriptClassKind() const;
    std::string GetScriptClassName() const;
    // True once the destroy preparation (OnDestroy) has begun.
    bool IsDestroying() const { return m_Destroying; }
    std::string GetScriptFullClassName() const;
    // The script's execution order; 0 without script.
    int32_t GetExecutionOrder() const;

    // The script instance; null when there is none.
    ScriptingObjectPtr GetInstance() const { return GetCachedScriptingObject(); }
    // The instance exists and still points back to this object.
    bool IsInstanceAlive() const;
    // The method of a fixed slot (ScriptMethodSlot) or message slot; null
    // without instance.
    ScriptingMethod GetMethod(int32_t slot) const;

    // ---- the per-frame path ----
    // The pending start, then the slot's method on an active game object.
    void CallUpdateMethod(int32_t slot);
    void CallOnRenderObject();
    // The image-filter step: pending start, then "OnRenderImage" (source,
    // destination) with their wrappers.
    void RenderImageFilter(Object* source, Object* destination);
    // Scheduled by AddToManager; runs the pending start once.
    void CallPendingStart();
    bool IsAwakeCalled() const { return m_AwakeCalled; }
    bool IsStarted() const { return m_Started; }
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
    // Called before the unloading of unused assets for a scriptable object:
    // OnDisable and OnDisableINTERNAL; answers whether the instance lives on.
    bool WillUnloadScriptableObject();

    // ---- audio filter ("OnAudioFilterRead"), through the audio module ----
    // The filter's unit (created when missing); without a filter, with create,
    // a new filter when the class has the method and the game object is
    // active. Null without the audio module.
    AudioKit::DSP* GetAudioFilterUnit(bool create);
    AudioCustomFilter* GetAudioCustomFilter() const { return m_AudioCustomFilter; }
    // Frees the filter and its unit (waiting for a running callback).
    void ReleaseAudioFilter();

    // ---- calls and messages ----
    // Calls method with at most one argument (a boxed value, string or
    // object; null: none), converting numbers to the parameter's type. A
    // thrown exception goes to *exception and is not logged.
    ScriptingObjectPtr CallMethod(ScriptingMethod method, ScriptingObjectPtr argument,
                                  ScriptingExceptionPtr* exception);
    // CallMethod, logging the exception; an enumerator returned by a method
    // declared to return IEnumerator starts a coroutine (returned).
    Coroutine* CallMethodOrCoroutine(ScriptingMethod method, ScriptingObjectPtr argument);
    // The coroutine of result when method is declared to return IEnumerator.
    Coroutine* TryStartCoroutine(ScriptingMethod method, ScriptingObjectPtr result);
    // Invokes without arguments, logging exceptions; true when nothing threw.
    bool CallMethodNoArgs(ScriptingMethod method);
    // The first instance method of that name in the class or its bases.
    ScriptingMethod FindMethod(const char* name) const;
    // The message handler of class 114.
    static void HandleMessage(Object* receiver, int32_t messageIndex, MessageData& data);
    static bool CanHandleMessage(Object* receiver, int32_t messageIndex, MessageData& data);

    // ---- coroutines ----
    // Records the enumerator, runs its first step; null when nothing
    // continues it (it ended, or failed to start).
    Coroutine* CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethod method);
    // The managed Coroutine of a started enumerator, or null (inactive game
    // object: logged).
    ScriptingObjectPtr StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    ScriptingObjectPtr StartCoroutineByName(const char* name, ScriptingObjectPtr argument);
    // Every record started by a method of that name (none started from an
    // enumerator) stops.
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutine(Coroutine* coroutine);
    void StopAllCoroutines();
    // Visits each running coroutine's enumerator (the liveness walk).
    void ForEachCoroutineEnumerator(void (*visit)(ScriptingObjectPtr enumerator, void* userData), void* userData);
    int32_t GetCoroutineCount() const;

    // The behaviours whose class has OnGUI / OnRenderObject, in the order
    // they entered their managers (for the GUI pass and the render manager).
    static BehaviourList& GetGUIBehaviours();
    static BehaviourList& GetRenderObjectBehaviours();

private:
    friend class Coroutine;

    void RecreateScriptInstance(ScriptingClass* klass, ScriptingObjectPtr existingInstance);
    void CreateScriptInstance(ScriptingClass* klass, ScriptingObjectPtr existingInstance);
    void ReleaseScriptInstance();
    void EnsureScriptCache(ScriptingClass* klass);
    void CheckScriptMissing();
    // Main then Start, each when present; false when the instance died.
    bool RunPendingStart();
    // On and off the game object's camera as an image filter ("OnRenderImage").
    void AttachImageFilter();
    void DetachImageFilter();
    // The audio filter's unit off (enabled) or on (disabled) bypass.
    void SetAudioFilterBypass(bool bypass);
    // Sets the flag and calls Awake; false when the instance died in it.
    bool CallAwake();
    void AddToBehaviourLists();
    void UnlinkListNodes();
    ScriptAsset* ResolveScript() const;
    // The script only when it is in memory (no load).
    ScriptAsset* FindLoadedScript() const;
    bool IsGameObjectActive() const;
    bool HasStartMethod() const;

    PPtr<ScriptAsset> m_Script;
    std::string m_Name;
    ScriptAssetCache* m_Cache = nullptr;
    CoroutineList m_Coroutines;
    BehaviourListNode m_UpdateNode{this};
    BehaviourListNode m_FixedUpdateNode{this};
    BehaviourListNode m_LateUpdateNode{this};
    BehaviourListNode m_GUINode{this};
    BehaviourListNode m_RenderObjectNode{this};
    bool m_AwakeCalled = false;
    bool m_Started = false;
    bool m_UseGUILayout = true;
    bool m_Destroying = false;
    AudioCustomFilter* m_AudioCustomFilter = nullptr;
};
