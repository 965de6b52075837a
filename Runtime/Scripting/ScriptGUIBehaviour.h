#pragma once
// ScriptGUIBehaviour: a script behaviour with OnGUI as the GUI manager sees
// it. Holds the behaviour by instance ID (OnGUI may destroy it) and its
// control-ID list. Each pass runs the managed frame around OnGUI:
// "KeltoEngine.GUIUtility::BeginGUI" (skin mode, instance ID, layout type 1
// when the behaviour uses automatic layout, else 0), OnGUI, then
// "KeltoEngine.GUIUtility::EndGUI" (layout type); each is skipped while the
// managed API lacks it. A script exception in OnGUI goes to the managed
// "KeltoEngine.GUIUtility::EndGUIFromException" when the engine's managed API
// has it, and is logged unless that reports it handled.

#include "Runtime/IMGUI/IMGUIBehaviour.h"
#include "Runtime/IMGUI/ObjectGUIState.h"

#include "Runtime/Objects/ScriptingFwd.h"

#include <cstdint>

class ScriptBehaviour;

// The skin mode every pass asks for (the game's skin).
constexpr int32_t kGUISkinMode = 0;

class ScriptGUIBehaviour : public IMGUIBehaviour
{
public:
    explicit ScriptGUIBehaviour(int32_t instanceID) : m_InstanceID(instanceID) {}

    bool UsesGUILayout() const override;
    ObjectGUIState& GetObjectGUIState() override { return m_State; }
    bool InvokeOnGUI() override;

    // The behaviour, or null once it is gone.
    ScriptBehaviour* Resolve() const;

private:
    int32_t m_InstanceID;
    ObjectGUIState m_State;
};

// Hands exception (from a GUI pass of a behaviour or window) to the managed
// "KeltoEngine.GUIUtility::EndGUIFromException"; true when that reports it
// handled (the pass was abandoned on purpose), false otherwise or without the
// managed GUI.
bool EndManagedGUIFromException(ScriptingExceptionPtr exception);

// Around the managed calls of a GUI pass (behaviour or window): script
// exceptions are not handed on as unhandled while it lives, so that an exit
// exception stays silent; Report then hands on and logs, with the instance
// ID as context, an exception EndManagedGUIFromException declines.
class GUIPassExceptions
{
public:
    GUIPassExceptions();
    ~GUIPassExceptions();
    GUIPassExceptions(const GUIPassExceptions&) = delete;
    GUIPassExceptions& operator=(const GUIPassExceptions&) = delete;
    // False when there was no exception; true when there was one (handled or
    // reported).
    bool Report(ScriptingExceptionPtr exception, int32_t contextInstanceID);

private:
    bool m_HandOn;
    bool m_Restored = false;
};

// Hands the enabled script behaviours with OnGUI to the GUI manager
// (SetIMGUIScriptBehaviours); run with the script behaviour class's set-up
// and clean-up.
void InstallScriptGUIBehaviours();
void RemoveScriptGUIBehaviours();
