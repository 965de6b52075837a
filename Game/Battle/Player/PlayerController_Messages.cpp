// PlayerController's message line (text in the first language, a picture in
// the others) and the ammo labels with the special button's tint.
#include "Game/Battle/Player/PlayerController.h"

#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using System::String;

// Named, not anonymous: jumbo batches share one anonymous namespace.
namespace PlayerMessages
{
constexpr int32_t kMessageSound = 3;
// The slot whose label shows loaded rounds only, without a reserve.
constexpr int32_t kSpecialSlot = 2;
constexpr int32_t kUnequipped = -1;
} // namespace PlayerMessages

// Shows or hides the one message line. The index picks the same message from the texts or the
// picture paths, so both lists must keep the same order; it is ignored when hiding.
void PlayerController::ShowMessage(bool show, int32_t index)
{
    const bool textLanguage = GameState::Statics().languageIndex == 0;
    if (!show)
    {
        messageShown = false;
        if (textLanguage)
            messageText->set_text(String::Empty());
        else
            messageImage->set_enabled(false);
        return;
    }
    // The sound plays only when the line was hidden. HandleTouch repeats the call in every frame a
    // finger rests on a blocked special button, and this keeps it from sounding each time.
    if (!messageShown)
        AddWeaponSound(PlayerMessages::kMessageSound);
    messageShown = true;
    if (textLanguage)
    {
        messageText->set_text(GuiUtil::WrapText(messageTexts[index], messageWrapWidth, true));
    }
    else
    {
        messageImage->set_enabled(true);
        messageImage->set_texture(As<KeltoEngine::Texture>(
            KeltoEngine::Resources::Load(messageImagePaths[index], TypeObjectOf<KeltoEngine::Texture>())));
    }
    // Restarts the time Update counts towards messageDuration, so the line disappears that long
    // after the last call.
    messageTimer = 0;
}

// Has to follow any change to a slot's rounds, because the labels do not update themselves.
void PlayerController::UpdateAmmoLabel(int32_t slot)
{
    if (slot != PlayerMessages::kSpecialSlot)
    {
        ammoTexts[slot]->set_text(String::Empty() + profile->loadedRounds[slot] + String::New(kAmmoSeparator) +
                                  profile->reserveRounds[slot]);
        return;
    }
    ammoTexts[slot]->set_text(String::Empty() + profile->loadedRounds[slot]);
    const bool ready =
        specialWeaponEnabled && profile->equippedItems[slot] != PlayerMessages::kUnequipped &&
        profile->loadedRounds[slot] > 0;
    // Tinting along with the count makes the button look unavailable as soon as Fire spends the
    // last special round.
    hudButtons[Statics().SPECIAL_BUTTON]->set_color(ready ? GuiPalette::Statics().tint0 : GuiPalette::Statics().tint5);
}
} // namespace Game
