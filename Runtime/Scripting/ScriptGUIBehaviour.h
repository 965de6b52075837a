#pragma once
// ScriptGUIBehaviour: a script behaviour with OnGUI as the GUI manager sees
// it. Holds the behaviour by instance ID (OnGUI may destroy it) and its
// control-ID list. A script exception in OnGUI goes to the managed
// "KeltoEngine.GUIUtility::EndGUIFromException" when the engine's managed API
// has it, and is logged unless that reports it handled.

#include "Runtime/IMGUI/IMGUIBehaviour.h"
#include "Runtime/IMGUI/ObjectGUIState.h"

#include <cstdint>

class ScriptBehaviour;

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

// Hands the enabled script behaviours with OnGUI to the GUI manager
// (SetIMGUIScriptBehaviours); run with the script behaviour class's set-up
// and clean-up.
void InstallScriptGUIBehaviours();
void RemoveScriptGUIBehaviours();
