#pragma once
// ObjectGUIState: the control IDs one GUI behaviour or window handed out, in
// call order, so that every pass (layout, then the event) that asks for the
// same hints in the same order gets the same IDs; plus the keyboard-focus
// bookkeeping of the pass for Tab cycling. Main thread only.

#include "Runtime/Core/Math/Rectf.h"

#include <cstdint>
#include <vector>

struct GUIControlRecord
{
    int32_t hint = 0;
    int32_t id = 0;
    bool focusable = false;
    Rectf rect = Rectf(-1.0f, -1.0f, -1.0f, -1.0f); // (-1, -1, -1, -1) until known
};

struct ObjectGUIState
{
    int32_t tabState = 1; // 1 before the focused control, 2 just after it, 3 later
    int32_t firstID = -1; // first keyboard-focusable ID of the pass
    int32_t lastID = -1;  // last ID handed out during key-down
    int32_t prevID = -1;  // focusable ID before the focused one
    int32_t nextID = -1;  // focusable ID after the focused one
    bool hasFocus = false; // the keyboard control was met in this pass
    std::vector<GUIControlRecord> controls;
    int32_t cursor = 0; // next index to match

    // Start of a pass: the bookkeeping resets, the records stay.
    void ResetForPass()
    {
        tabState = 1;
        firstID = lastID = prevID = nextID = -1;
        hasFocus = false;
        cursor = 0;
    }
};
