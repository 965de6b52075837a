#pragma once
// IMGUIManager: runs immediate-mode GUI events through the behaviours that
// have an OnGUI method. Twice per frame: the player loop delivers the events
// queued since the last frame (ProcessInputEvents), and after the cameras the
// render step sends the repaint (Repaint). Every event goes first as a
// layout event to the behaviours using automatic layout, then as itself, with
// the windows between the behaviours; whether it ended used decides whether
// later behaviours still see it, whether the mouse counts as used by the GUI
// and whether Tab moves the keyboard focus.
//
// The behaviours are those added here (in order) followed by every enabled
// script behaviour with OnGUI, in the order they were enabled; the scripting
// bridge above hands those over through IMGUIScriptBehaviours. Created at
// engine start with the GUI state, destroyed at shutdown; main thread only.

#include "Runtime/IMGUI/IMGUIState.h"

#include "Runtime/Managers/InputEvent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class IMGUIBehaviour;

// The script behaviours with OnGUI, from the scripting bridge (which installs
// the table while its behaviour class is set up); absent, there are none.
struct IMGUIScriptBehaviours
{
    // The instance IDs of the enabled script behaviours with OnGUI, in the
    // order they were enabled.
    void (*collect)(std::vector<int32_t>& instanceIDs) = nullptr;
    // The manager's adapter for one of them, kept while it stays listed.
    std::unique_ptr<IMGUIBehaviour> (*makeAdapter)(int32_t instanceID) = nullptr;
    // Makes the scripts' master event the current one, before each event's
    // passes (the event is then copied into it); may be null.
    void (*makeMasterEventCurrent)() = nullptr;
};
// null removes the table.
void SetIMGUIScriptBehaviours(const IMGUIScriptBehaviours* table);

class IMGUIManager
{
public:
    IMGUIManager();
    ~IMGUIManager();
    IMGUIManager(const IMGUIManager&) = delete;
    IMGUIManager& operator=(const IMGUIManager&) = delete;

    // Creates the manager, the GUI state and the input event queue (engine
    // start, without graphics); Destroy frees them and the drawing resources.
    static void Create();
    static void Destroy();

    // Appends a native behaviour (a behaviour added again moves to the end).
    // It must be removed before it is destroyed.
    void AddBehaviour(IMGUIBehaviour& behaviour);
    void RemoveBehaviour(IMGUIBehaviour& behaviour);

    void ProcessInputEvents();
    void Repaint();
    // Sends event through the behaviours; afterwards event.type tells whether
    // it ended used (12).
    void DispatchEvent(InputEvent& event, bool queued);

    // Whether the GUI used the mouse in the last event pass.
    bool GetMouseUsed() const { return m_MouseUsed; }
    const InputEvent& GetLastEvent() const { return m_LastEvent; }
    // The event scripts see as current: the manager's own until set (null
    // restores it).
    void SetMasterEvent(InputEvent* event);
    // Keyboard control, window focus, windows and named controls between
    // events (the state holds them only during one).
    GUIPersistentState& GetPersistentState() { return m_Persistent; }

private:
    struct LayoutNode
    {
        int32_t depth;
        IMGUIBehaviour* behaviour;
    };

    void CollectBehaviours(std::vector<IMGUIBehaviour*>& behaviours);
    // The kept adapter of a script behaviour, made when missing; null
    // without the scripting bridge's table.
    IMGUIBehaviour* ScriptAdapter(int32_t instanceID);
    // One OnGUI call bracketed by the clip stack and the state; true when the
    // event ended used.
    bool CallBehaviour(IMGUIState& state, IMGUIBehaviour& behaviour);
    void RunEventPass(IMGUIState& state, bool queued, bool modal, int32_t originalType);

    std::vector<IMGUIBehaviour*> m_Native;
    std::map<int32_t, std::unique_ptr<IMGUIBehaviour>> m_ScriptAdapters;
    std::vector<LayoutNode> m_LayoutOrder;
    bool m_MouseUsed = false;
    InputEvent m_LastEvent;
    InputEvent m_MasterEvent;
    InputEvent* m_CurrentMasterEvent = nullptr;
    GUIPersistentState m_Persistent;
};

// Null outside Create/Destroy.
IMGUIManager* GetIMGUIManager();
