#pragma once
// What style drawing sent to the device, for tests of this area and of the
// script bindings: while a recorder is set, every background, text and image
// draw is appended to it with the clip rectangle in force. Main thread only.

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Rectf.h"

#include <vector>

struct GUIDrawRecord
{
    enum Kind
    {
        kBackground,
        kText,
        kImage
    };
    Kind kind;
    Rectf rect;
    int instanceID; // texture; 0 for text
    ColorRGBA color;
    Rectf clipRect;
};

// recorder null: none.
void SetGUIDrawRecorder(std::vector<GUIDrawRecord>* recorder);
std::vector<GUIDrawRecord>* GetGUIDrawRecorder();
