#pragma once
// IMGUIState: the one global record the native immediate-mode GUI and the
// script-facing internal calls share during an event - GUI colours and flags,
// the current event, the clip stack, the hot control (owns the mouse), the
// keyboard control (has focus), tooltips, named controls and the behaviour's
// control-ID list. Created with the GUI manager at engine start; main thread
// only.

#include "Runtime/IMGUI/GUIClipState.h"

#include "Runtime/Managers/InputEvent.h"
#include "Runtime/Text/UTF16String.h"

#include "Runtime/Core/Math/ColorRGBA.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct ObjectGUIState;
class GUIWindowList;

// Shared by every state record: the control-ID counter, the hot control and
// whether the layer being drawn may hover.
struct GUIKeyboardState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
    bool hoverEnabled = true;
};

// Focus types of GetControlID.
enum GUIFocusType : int32_t
{
    kGUIFocusNative = 0,
    kGUIFocusKeyboard = 1,
    kGUIFocusPassive = 2
};

struct GUINamedControl
{
    int32_t controlID = 0;
    int32_t windowID = -1;
};

// The fields moved between the manager and the state around every event.
struct GUIPersistentState
{
    int32_t keyboardControl = 0;
    bool windowHasFocus = true;
    std::unique_ptr<GUIWindowList> windows;
    std::unique_ptr<std::map<std::string, GUINamedControl>> namedControls;

    GUIPersistentState();
    ~GUIPersistentState();
    GUIPersistentState(GUIPersistentState&&) noexcept;
    GUIPersistentState& operator=(GUIPersistentState&&) noexcept;
};

struct IMGUIState
{
    IMGUIState();
    ~IMGUIState();
    IMGUIState(const IMGUIState&) = delete;
    IMGUIState& operator=(const IMGUIState&) = delete;

    int32_t keyboardControl = 0;
    std::unique_ptr<std::map<std::string, GUINamedControl>> namedControls;
    std::unique_ptr<GUIWindowList> windows;
    ColorRGBA color = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBA backgroundColor = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBA contentColor = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    bool enabled = true;
    bool changed = false;
    int32_t layoutDepth = 0;
    bool windowHasFocus = true;
    bool hasPendingControlName = false;
    std::string pendingControlName;
    std::unique_ptr<UTF16String> mouseTooltip;
    std::unique_ptr<UTF16String> keyboardTooltip;
    ObjectGUIState* objectState = nullptr;
    GUIClipState clip;
    bool mouseUsed = false;
    GUIKeyboardState* shared = nullptr;
    // The event being processed: the state's own until a master event is set.
    InputEvent* currentEvent = nullptr;
    InputEvent ownEvent;
    int32_t depth = 0;

    InputEvent& GetEvent() { return *currentEvent; }
    const InputEvent& GetEvent() const { return *currentEvent; }

    // Start and end of one OnGUI call of a behaviour or window.
    void BeginOnGUI(ObjectGUIState& state);
    void EndOnGUI();
    // A control ID for the hint; -1 while the event is used; the shared
    // counter outside OnGUI. rect may be null.
    int32_t GetControlID(int32_t hint, int32_t focusType, const Rectf* rect = nullptr);
    void SetMouseTooltip(const UTF16String& tooltip);
    void SetKeyboardTooltip(const UTF16String& tooltip);
    // Event.type as scripts see it, and as the control id sees it.
    int32_t GetEventType(const InputEvent& event) const;
    int32_t GetEventTypeForControl(const InputEvent& event, int32_t controlID) const;
    // Tab handling over the lists of the pass.
    void CycleKeyboardFocus(const std::vector<ObjectGUIState*>& lists, bool forward);
    // Moves keyboard control, window focus, windows and named controls
    // between the state and the manager's persistent copy.
    void LoadPersistentState(GUIPersistentState& persistent);
    void StorePersistentState(GUIPersistentState& persistent);
    // The window whose function runs now, or -1.
    int32_t GetCurrentWindowID() const;
};

// The global record; null before the GUI manager is created.
IMGUIState* GetIMGUIStatePtr();
IMGUIState& GetIMGUIState();
void CreateIMGUIState();
void DestroyIMGUIState();
