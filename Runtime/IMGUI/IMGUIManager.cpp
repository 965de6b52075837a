/*
 * Feeds input events and the repaint to OnGUI behaviours and GUI windows in depth order.
 * ProcessInputEvents and Repaint both go through DispatchEvent, which calls behaviours without
 * layout at once, runs a layout pass over the others to learn their depths, and hands the sorted
 * result to RunEventPass. Input travels front to back until something uses it, while a repaint
 * travels back to front so that nearer things cover farther ones. Windows and other lasting GUI
 * state are loaded from m_Persistent at the start of a dispatch and stored back at its end. Create
 * has to run before any dispatch, and ProcessInputEvents before Repaint if the repaint is to see
 * the newest event.
 */
#include "Runtime/IMGUI/IMGUIManager.h"

#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIBehaviour.h"
#include "Runtime/IMGUI/IMGUIDrawing_Local.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/IMGUI/ObjectGUIState.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/UserAuthorization.h"

#include <algorithm>
#include <set>

namespace
{
std::unique_ptr<IMGUIManager> s_IMGUIManager;
IMGUIScriptBehaviours s_ScriptBehaviours;

constexpr uint16_t kTabCharacter = 9;
constexpr uint16_t kBackTabCharacter = 25;

bool IsUsed(const InputEvent& event) { return event.type == kGUIUsed; }
} // namespace

// Starts at the manager's own event, and SetMasterEvent falls back to it on null, so the pointer
// always has a target.
IMGUIManager::IMGUIManager() : m_CurrentMasterEvent(&m_MasterEvent) {}

IMGUIManager::~IMGUIManager() = default;

void IMGUIManager::Create()
{
    CreateIMGUIState();
    CreateInputEventQueue();
    s_IMGUIManager = std::make_unique<IMGUIManager>();
}

void IMGUIManager::Destroy()
{
    s_IMGUIManager.reset();
    DestroyInputEventQueue();
    DestroyIMGUIState();
    ReleaseGUIDrawingResources();
}

IMGUIManager* GetIMGUIManager() { return s_IMGUIManager.get(); }

void SetIMGUIScriptBehaviours(const IMGUIScriptBehaviours* table)
{
    s_ScriptBehaviours = table ? *table : IMGUIScriptBehaviours{};
}

void IMGUIManager::AddBehaviour(IMGUIBehaviour& behaviour)
{
    // Adding twice keeps one entry, moved to the end, so a behaviour is not called twice per pass.
    // The pointers are borrowed: a behaviour must be removed before it is destroyed.
    RemoveBehaviour(behaviour);
    m_Native.push_back(&behaviour);
}

void IMGUIManager::RemoveBehaviour(IMGUIBehaviour& behaviour)
{
    m_Native.erase(std::remove(m_Native.begin(), m_Native.end(), &behaviour), m_Native.end());
}

void IMGUIManager::SetMasterEvent(InputEvent* event) { m_CurrentMasterEvent = event ? event : &m_MasterEvent; }

// Native behaviours come first, then scripts in the order collect reports them. That order decides
// between equal depths later, because the sort is stable.
void IMGUIManager::CollectBehaviours(std::vector<IMGUIBehaviour*>& behaviours)
{
    behaviours.assign(m_Native.begin(), m_Native.end());
    std::set<int32_t> live;
    std::vector<int32_t> scripts;
    if (s_ScriptBehaviours.collect && s_ScriptBehaviours.makeAdapter)
        s_ScriptBehaviours.collect(scripts);
    for (const int32_t id : scripts)
    {
        live.insert(id);
        std::unique_ptr<IMGUIBehaviour>& adapter = m_ScriptAdapters[id];
        if (!adapter)
            adapter = s_ScriptBehaviours.makeAdapter(id);
        behaviours.push_back(adapter.get());
    }
    // Adapters of behaviours that left the list go (their IDs restart).
    for (auto it = m_ScriptAdapters.begin(); it != m_ScriptAdapters.end();)
        it = live.count(it->first) ? std::next(it) : m_ScriptAdapters.erase(it);
}

IMGUIBehaviour* IMGUIManager::ScriptAdapter(int32_t instanceID)
{
    std::unique_ptr<IMGUIBehaviour>& adapter = m_ScriptAdapters[instanceID];
    if (!adapter && s_ScriptBehaviours.makeAdapter)
        adapter = s_ScriptBehaviours.makeAdapter(instanceID);
    if (adapter)
        return adapter.get();
    // The lookup above inserted an empty entry; it is taken out again so that no null adapter
    // stays in the map.
    m_ScriptAdapters.erase(instanceID);
    return nullptr;
}

// Returns whether the event is used after the call. The clip and OnGUI brackets nest, so they
// close in reverse order on both paths.
bool IMGUIManager::CallBehaviour(IMGUIState& state, IMGUIBehaviour& behaviour)
{
    InputEvent& event = state.GetEvent();
    state.clip.BeginEvent(event);
    state.BeginOnGUI(behaviour.GetObjectGUIState());
    const int32_t outerDepth = state.depth;
    if (!behaviour.InvokeOnGUI())
    {
        // The call ended early: whatever it pushed is dropped unchecked.
        state.depth = outerDepth;
        state.EndOnGUI();
        state.clip.AbortEvent(event);
        return IsUsed(event);
    }
    state.EndOnGUI();
    state.clip.EndEvent(event);
    return IsUsed(event);
}

void IMGUIManager::DispatchEvent(InputEvent& event, bool queued)
{
    IMGUIState& state = GetIMGUIState();
    // Runs before m_CurrentMasterEvent is read, so a switch made here through SetMasterEvent
    // already counts for this event.
    if (s_ScriptBehaviours.makeMasterEventCurrent)
        s_ScriptBehaviours.makeMasterEventCurrent();
    *m_CurrentMasterEvent = event;
    state.currentEvent = m_CurrentMasterEvent;
    InputEvent& ev = state.GetEvent();
    state.LoadPersistentState(m_Persistent);

    std::vector<IMGUIBehaviour*> behaviours;
    CollectBehaviours(behaviours);
    // While an authorization request is pending its dialog takes every event
    // alone; it goes once the request is answered.
    if (const Kelto::Component* dialog = UpdateUserAuthorizationDialog(GetUserAuthorizationState()))
    {
        behaviours.clear();
        if (IMGUIBehaviour* adapter = ScriptAdapter(dialog->GetInstanceID()))
            behaviours.push_back(adapter);
    }
    if (behaviours.empty())
    {
        // Nothing to call: this exit still stores the loaded state and reports the type, as the
        // normal end does.
        m_MouseUsed = false;
        state.StorePersistentState(m_Persistent);
        event.type = ev.type;
        return;
    }

    const int32_t originalType = ev.type;
    int32_t tab = 0;
    // The direction comes from the shift modifier, not from which of the two characters arrived.
    // It is worked out now because OnGUI may change the event.
    if (ev.type == kGUIKeyDown && (ev.character == kTabCharacter || ev.character == kBackTabCharacter))
        tab = (ev.modifiers & kGUIShiftModifier) ? -1 : 1;

    bool used = false;
    std::vector<IMGUIBehaviour*> collected;
    for (IMGUIBehaviour* behaviour : behaviours)
    {
        // Behaviours without layout run ahead of windows and depth order. Once one uses the event
        // the rest of them are skipped, but those with layout are still collected.
        if (behaviour->UsesGUILayout())
            collected.push_back(behaviour);
        else if (!used)
            used = CallBehaviour(state, *behaviour);
    }

    // Read before the layout pass, which can open or close a modal window.
    const bool modal = HasModalWindow(state);
    m_LayoutOrder.clear();
    if (!collected.empty())
    {
        // A layout call may change the type, so the real one is kept and put back afterwards. If
        // it is already used, the layout pass still runs, but RunEventPass then offers a queued
        // event to nobody.
        const int32_t type = ev.type;
        ev.type = kGUILayout;
        DispatchWindowsBefore(state, true, false);
        for (IMGUIBehaviour* behaviour : collected)
        {
            CallBehaviour(state, *behaviour);
            // The depth is taken right after the call, before the next behaviour's call can
            // replace it.
            m_LayoutOrder.push_back(LayoutNode{state.layoutDepth, behaviour});
        }
        state.clip.BeginEvent(ev);
        DispatchWindowsAfter(state, false);
        state.clip.EndEvent(ev);
        std::stable_sort(m_LayoutOrder.begin(), m_LayoutOrder.end(),
                         [](const LayoutNode& a, const LayoutNode& b) { return a.depth < b.depth; });
        ev.type = type;
    }

    RunEventPass(state, queued, modal, originalType);

    // Tab moves the keyboard focus only if no control used it. A focused window keeps the cycle to
    // itself; without one, or when its ID is no longer found, the cycle runs through all layout
    // behaviours from front to back.
    if (tab != 0 && !IsUsed(ev) && !m_LayoutOrder.empty())
    {
        std::vector<ObjectGUIState*> lists;
        const GUIWindow* focused =
            state.windows && state.windows->focusedWindow != -1 ? state.windows->Find(state.windows->focusedWindow)
                                                                : nullptr;
        if (focused)
        {
            lists.push_back(&const_cast<GUIWindow*>(focused)->objectState);
        }
        else
        {
            for (const LayoutNode& node : m_LayoutOrder)
                lists.push_back(&node.behaviour->GetObjectGUIState());
        }
        state.CycleKeyboardFocus(lists, tab > 0);
    }

    state.StorePersistentState(m_Persistent);
    if (m_Persistent.windows)
        m_Persistent.windows->ReleaseHandles();
    m_MouseUsed = state.mouseUsed;
    event.type = ev.type;
}

void IMGUIManager::RunEventPass(IMGUIState& state, bool queued, bool modal, int32_t originalType)
{
    InputEvent& ev = state.GetEvent();
    if (!queued)
    {
        state.mouseUsed = false;
        m_MouseUsed = false;
        DispatchWindowsBefore(state, false, false);
        bool windowsDrawn = false;
        // Draws from the highest depth down. Windows come once, just before the first remaining
        // behaviour with depth below 1, or last if there is none. Depths -1, 0, 5 draw as 5,
        // windows, 0, -1.
        for (size_t i = m_LayoutOrder.size(); i-- > 0;)
        {
            CallBehaviour(state, *m_LayoutOrder[i].behaviour);
            const bool nextInFront = i > 0 && m_LayoutOrder[i - 1].depth < 1;
            if (!windowsDrawn && (nextInFront || i == 0))
            {
                state.clip.BeginEvent(ev);
                DispatchWindowsAfter(state, false);
                state.clip.EndEvent(ev);
                windowsDrawn = true;
            }
        }
        // Drawn last, so a modal window covers everything else.
        if (modal)
        {
            state.clip.BeginEvent(ev);
            RepaintModalWindow(state);
            state.clip.EndEvent(ev);
        }
        return;
    }

    state.mouseUsed = m_MouseUsed;
    bool windowsDone = false;
    for (size_t i = 0; i < m_LayoutOrder.size() && !IsUsed(ev); ++i)
    {
        // Mirrors the repaint order: windows get their turn around the first behaviour with depth
        // above 0, or around the last one. Depths -1, 0, 5 are asked as -1, 0, windows, 5. A modal
        // window moves that turn to the very front.
        const bool windowsNow = !windowsDone && (m_LayoutOrder[i].depth > 0 || i + 1 == m_LayoutOrder.size() ||
                                                 (modal && i == 0));
        if (windowsNow)
            DispatchWindowsBefore(state, true, false);
        // A window may just have used the event, in which case the behaviour behind it must not
        // see it.
        if (!IsUsed(ev))
            CallBehaviour(state, *m_LayoutOrder[i].behaviour);
        if (windowsNow)
        {
            DispatchWindowsAfter(state, false);
            windowsDone = true;
        }
    }
    const bool used = IsUsed(ev);
    // A click that nothing used takes the keyboard focus away.
    if (originalType == kGUIMouseDown && !used)
        state.keyboardControl = 0;
    // Sticky: once a press or release is used, the flag carries over to later queued events until
    // the repaint resets it.
    if (originalType == kGUIMouseDown || originalType == kGUIMouseUp)
        state.mouseUsed = state.mouseUsed || used;
}

void IMGUIManager::ProcessInputEvents()
{
    InputEventQueue* queue = GetInputEventQueue();
    if (!queue)
        return;
    // Taken before mouse moves are skipped, so Repaint knows the newest event even if it is only a
    // move.
    if (queue->Count() > 0)
        m_LastEvent = queue->Get(queue->Count() - 1);
    std::vector<size_t> usedIndices;
    for (size_t i = 0; i < queue->Count(); ++i)
    {
        // Works on a copy; the queue learns of a use only through the removal below. Unused events
        // and mouse moves stay queued.
        InputEvent event(queue->Get(i));
        if (event.type == kGUIMouseMove)
            continue;
        DispatchEvent(event, true);
        if (event.type == kGUIUsed)
            usedIndices.push_back(i);
    }
    // Removes from the back so the remaining indices stay valid. With 1 and 3 used, removing 1
    // first would shift event 3 to index 2.
    for (size_t i = usedIndices.size(); i-- > 0;)
        queue->Remove(usedIndices[i]);
}

void IMGUIManager::Repaint()
{
    // Cleared before OnGUI runs; clearing it afterwards would lose a request made during the
    // repaint.
    if (InputManager* input = GetInputManager())
        input->SetClearInputRequest(false);
    InputEvent event(m_LastEvent);
    event.type = kGUIRepaint;
    DispatchEvent(event, false);
}
