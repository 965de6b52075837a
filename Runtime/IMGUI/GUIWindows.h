#pragma once
// GUI windows: rectangles with a style, a title and a function that draws
// their contents, opened by DoWindow from inside OnGUI. The list lives in
// IMGUIState across frames; a window lives only while something keeps
// showing it (a layout pass destroys the windows not shown since the
// previous one). Windows are ordered by depth (lower in front), one may have
// keyboard focus, one may be modal (it takes all input while shown), and the
// window under the mouse gets mouse input before the behaviours. Main thread
// only.

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/ObjectGUIState.h"

#include "Runtime/Text/UTF16String.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Rectf.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct GUIContent;
struct IMGUIState;

// Draws a window's contents; gets the window ID. Stands for the managed
// window delegate and its caller, which run it the same way.
using GUIWindowFunction = std::function<void(int32_t windowID)>;

struct GUIWindow
{
    int32_t id = 0;
    ObjectGUIState objectState;
    Rectf rect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    int32_t depth = -1; // lower is drawn later (in front)
    UTF16String title;
    UTF16String tooltip;
    int32_t image = 0;
    bool used = false;
    bool moved = false;
    bool forceRect = false;
    // Taken at every DoWindow, released after dispatch.
    GUIWindowFunction function;
    std::optional<GUIStyle> style;
    ColorRGBA color = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBA backgroundColor = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBA contentColor = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    Matrix4x4f matrix = Matrix4x4f::Identity();
    bool enabled = true;
    // The drag in progress: mouse offset from the window corner and size.
    float dragStart[2] = {0.0f, 0.0f};
    float dragSize[2] = {0.0f, 0.0f};

    void ReleaseHandles();
};

class GUIWindowList
{
public:
    std::vector<std::unique_ptr<GUIWindow>> windows;
    int32_t focusedWindow = -1;
    bool needsSort = false;
    GUIWindow* current = nullptr; // whose function runs now
    std::unique_ptr<GUIWindow> modal; // never in windows

    // In the vector, then the modal one.
    GUIWindow* Find(int32_t id) const;
    // By depth ascending, then depths renumbered 0, 1, 2...
    void Sort();
    void ReleaseHandles();
};

// Shows the window (creating it on first use) and returns its rect: the
// dragged or moved one when it moved since. style may be null (no
// background drawn).
Rectf DoWindow(IMGUIState& state, int32_t id, const Rectf& rect, GUIWindowFunction function, const GUIContent& content,
               const GUIStyle* style, bool forceRect, bool modal);
// Inside a window function: dragging in area (window coordinates) moves it.
void DragWindow(IMGUIState& state, const Rectf& area);
void BringWindowToFront(IMGUIState& state, int32_t id);
void FocusWindow(IMGUIState& state, int32_t id);
// (0, 0, 0, 0) for an unknown window.
Rectf GetWindowRect(const IMGUIState& state, int32_t id);
void MoveWindow(IMGUIState& state, int32_t id, const Rectf& rect);

// The window passes of the event dispatch.
void DispatchWindowsBefore(IMGUIState& state, bool clip, bool noModal);
void DispatchWindowsAfter(IMGUIState& state, bool noModal);
void RepaintModalWindow(IMGUIState& state);
void ReleaseWindowHandles(IMGUIState& state);
bool HasModalWindow(const IMGUIState& state);
// Draws the background and runs the window's function.
void CallWindowFunction(IMGUIState& state, GUIWindow& window);
