/*
 * Keeps static flags that stay set until code clears them. A held key sets anyInputSeen,
 * RequestRelease only marks it for clearing, and EndFrame does the clearing, so the flag can still
 * be read for the rest of the frame. The element, touch and pointer flags stand apart from this
 * cycle, and neither EndFrame nor Reset changes them.
 */
#include "Game/Toolkit/GuiInputState.h"

#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/Input/Input.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void GuiInputState::PollAnyInput()
{
    if (!KeltoEngine::Input::get_anyKey())
        return;
    Statics().anyInputSeen = true;
    Statics().releaseRequested = false;
}

void GuiInputState::EndFrame()
{
    // Without a request, anyInputSeen carries over into the next frame even if no key is held by
    // then.
    if (!Statics().releaseRequested)
        return;
    Statics().anyInputSeen = false;
    Statics().releaseRequested = false;
}

void GuiInputState::RequestRelease() { Statics().releaseRequested = true; }

void GuiInputState::Reset()
{
    Statics().anyInputSeen = false;
    Statics().releaseRequested = false;
}

bool GuiInputState::IsAnyInputSeen() { return Statics().anyInputSeen; }
bool GuiInputState::IsReleaseRequested() { return Statics().releaseRequested; }

void GuiInputState::SetElementActivated(bool value)
{
    Statics().elementActivated = value;
    if (value)
        Statics().touchOnElement = true;
}

bool GuiInputState::IsElementActivated() { return Statics().elementActivated; }
void GuiInputState::SetTouchOnElement(bool value) { Statics().touchOnElement = value; }
bool GuiInputState::IsTouchOnElement() { return Statics().touchOnElement; }

void GuiInputState::TestPointerOverRects(Ref<Array<KeltoEngine::Rect>> rects)
{
    // Cleared before the loop, so an empty array or a miss gives false instead of the previous
    // call's result.
    Statics().pointerOverGuiRect = false;
    for (int32_t i = 0; i < rects->get_Length(); ++i)
    {
        if (rects[i].Contains(KeltoEngine::Event::get_current()->get_mousePosition()))
        {
            Statics().pointerOverGuiRect = true;
            return;
        }
    }
}

bool GuiInputState::IsPointerOverGuiRect() { return Statics().pointerOverGuiRect; }
} // namespace Game

KELTO_REGISTER_CLASS(Game::GuiInputState, "Assembly-CSharp", "Game", "GuiInputState") {}
