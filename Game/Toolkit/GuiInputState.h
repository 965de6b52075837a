#pragma once
// Game.GuiInputState: the per-frame flags through which the UI's touch
// tests tell the world input that a touch belongs to the UI (so a tap on a
// button does not also move the player). The world input polls at the start
// of its update, skips parts of it while a touch is on an element or the
// GUI pointer is over a control, and ends its frame with EndFrame.
//
// Static state only; main thread.

#include "ScriptingApi/Math/Rect.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class GuiInputState : public System::Object
{
    KELTO_MANAGED_CLASS(GuiInputState, System::Object)

    // Any key or mouse button held: input seen, and a pending release is
    // cancelled.
    KELTO_METHOD(public_static, void, PollAnyInput, ());
    KELTO_METHOD(public_static, void, EndFrame, ());
    KELTO_METHOD(public_static, void, RequestRelease, ());
    KELTO_METHOD(public_static, void, Reset, ());
    KELTO_METHOD(public_static, bool, IsAnyInputSeen, ());
    KELTO_METHOD(public_static, bool, IsReleaseRequested, ());
    // true also sets touchOnElement; false leaves it.
    KELTO_METHOD(public_static, void, SetElementActivated, (bool value));
    KELTO_METHOD(public_static, bool, IsElementActivated, ());
    KELTO_METHOD(public_static, void, SetTouchOnElement, (bool value));
    KELTO_METHOD(public_static, bool, IsTouchOnElement, ());
    // Whether the current GUI event's mouse position lies in one of rects
    // (inside a GUI pass: without a current event it raises).
    KELTO_METHOD(public_static, void, TestPointerOverRects, (Ref<Array<KeltoEngine::Rect>> rects));
    KELTO_METHOD(public_static, bool, IsPointerOverGuiRect, ());

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, bool, anyInputSeen);
        KELTO_FIELD(public, bool, releaseRequested);
        KELTO_FIELD(public, bool, elementActivated);
        KELTO_FIELD(public, bool, touchOnElement);
        KELTO_FIELD(public, bool, pointerOverGuiRect);
    };
    KELTO_STATICS(StaticFields)
};
} // namespace Game
