/*
 * Turns the touches of one frame into a button index, an outside release or no action. It keeps no
 * state itself: the caller owns outsideTouch and outsideFingerId and must pass the same two
 * variables in on each step. An outside touch, once followed, shuts the buttons out until a step
 * sees no touches at all.
 */
#include "Game/Menus/PopupPanelTouch.h"

#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Input/Input.h"

namespace Game::PopupPanel
{
int32_t Step(Aotrun::Ref<Aotrun::Array<TouchButton>> buttons, KeltoEngine::Rect panelRect, bool& outsideTouch,
             int32_t& outsideFingerId, const std::function<bool(int32_t)>& skip, const std::function<void(int32_t)>& held)
{
    using KeltoEngine::Input;
    using KeltoEngine::TouchPhase;
    if (!outsideTouch)
    {
        const GuiPalette::StaticFields& palette = GuiPalette::Statics();
        for (int32_t i = 0; i < buttons->Length(); ++i)
        {
            if ((skip && skip(i)) || !GuiUtil::IsButtonHeld(buttons[i], palette.tint0, palette.tint3))
                continue;
            if (held)
                held(i);
            // A held button ends the step even before its release, so touch 0 is not taken for an
            // outside touch in that frame.
            return GuiUtil::CheckButtonTouch(buttons[i], false, palette.tint3, palette.tint1) ? i : kNoAction;
        }
    }
    if (Input::get_touchCount() == 0)
    {
        outsideFingerId = -1;
        outsideTouch = false;
        return kNoAction;
    }
    const KeltoEngine::Touch touch = Input::GetTouch(0);
    if (outsideFingerId == -1 && !panelRect.Contains(touch.get_position()) && touch.get_phase() == TouchPhase::Began)
    {
        outsideFingerId = touch.get_fingerId();
        outsideTouch = true;
    }
    if (!outsideTouch || (touch.get_phase() != TouchPhase::Ended && touch.get_phase() != TouchPhase::Canceled))
        return kNoAction;
    // The outside state stays set here; the next step without touches clears it.
    return kOutsideRelease;
}
} // namespace Game::PopupPanel
