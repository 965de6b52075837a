/*
 * Connects the player's service table to the GUI manager, the GUI state and the input event queue.
 * Each adapter looks its target up at call time, so the table can be filled before those objects
 * exist; until then, and after their destruction, the calls do nothing or return a plain fallback.
 */
#include "Runtime/IMGUI/IMGUIServices.h"

#include "Runtime/IMGUI/GUIStyleFonts.h"
#include "Runtime/IMGUI/GUITextServices.h"
#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/IMGUI/InputEventQueue.h"

#include "Runtime/Managers/PlayerServices.h"

namespace
{
void ProcessGUIInputEvents()
{
    if (IMGUIManager* manager = GetIMGUIManager())
        manager->ProcessInputEvents();
}

bool WasGUIEventConsumed()
{
    const IMGUIManager* manager = GetIMGUIManager();
    return manager && manager->GetMouseUsed();
}

void RepaintGUI()
{
    if (IMGUIManager* manager = GetIMGUIManager())
        manager->Repaint();
}

void DropInputEvents()
{
    if (InputEventQueue* queue = GetInputEventQueue())
        queue->Clear();
}

void EnqueueInputEvent(const InputEvent& event)
{
    if (InputEventQueue* queue = GetInputEventQueue())
        queue->Enqueue(event);
}

bool PopInputEvent(InputEvent& out)
{
    InputEventQueue* queue = GetInputEventQueue();
    return queue && queue->Pop(out);
}

// Only the pointer is kept in the state, so the caller's event has to stay alive until another
// one, or null, is set. Manager and state are switched together or not at all.
void SetCurrentGUIEvent(InputEvent* event)
{
    IMGUIManager* manager = GetIMGUIManager();
    IMGUIState* state = GetIMGUIStatePtr();
    if (!manager || !state)
        return;
    manager->SetMasterEvent(event);
    state->currentEvent = event ? event : &state->ownEvent;
}

// An ID of -1 asks for the type without regard to a control; without a GUI state the raw type
// comes back unfiltered.
int32_t GUIEventTypeFor(const InputEvent& event, int32_t controlID)
{
    const IMGUIState* state = GetIMGUIStatePtr();
    if (!state)
        return event.type;
    return controlID == -1 ? state->GetEventType(event) : state->GetEventTypeForControl(event, controlID);
}

void SetDefaultGUIFont() { SetGUIDefaultFont(nullptr); }
} // namespace

void InstallIMGUIServices()
{
    // Starts from the current table so that entries set by others survive the write back.
    PlayerServices services = GetPlayerServices();
    services.createIMGUIManager = &IMGUIManager::Create;
    services.destroyIMGUIManager = &IMGUIManager::Destroy;
    services.processGUIInputEvents = &ProcessGUIInputEvents;
    services.wasGUIEventConsumed = &WasGUIEventConsumed;
    services.repaintGUI = &RepaintGUI;
    services.dropInputEvents = &DropInputEvents;
    services.enqueueInputEvent = &EnqueueInputEvent;
    services.popInputEvent = &PopInputEvent;
    services.setCurrentGUIEvent = &SetCurrentGUIEvent;
    services.guiEventTypeFor = &GUIEventTypeFor;
    services.setDefaultGUIFont = &SetDefaultGUIFont;
    SetPlayerServices(services);
    InstallGUITextDrawing();
}
