#pragma once
// Game.OnGuiDialog: the start-up notice as a full-screen dialog drawn in the
// GUI pass: a title, the notice text in a scroll view and a row of two
// buttons, each row centred between flexible spaces. Sizes follow the
// screen (integer thirds and quarters of it). The buttons are drawn and do
// nothing: no screen shows this dialog. No per-frame logic, no state kept
// beyond the scroll position and the text style.
//
// Main thread only, in the GUI pass.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class OnGuiDialog : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(OnGuiDialog, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<System::String>, titleText);
    KELTO_FIELD(public, Ref<System::String>, firstButtonText);
    KELTO_FIELD(public, Ref<System::String>, secondButtonText);
    KELTO_FIELD(public, Ref<System::String>, noticeText);
    KELTO_FIELD(public, KeltoEngine::Vector2, scrollPosition);
    // A word-wrapping copy of the skin's text field style, made at the first
    // draw and kept.
    KELTO_FIELD(public, Ref<KeltoEngine::GUIStyle>, textStyle);

    void ctor();
    KELTO_METHOD(public_virtual, void, OnGUI, ());
};
} // namespace Game
