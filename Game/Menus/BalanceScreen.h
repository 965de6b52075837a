#pragma once
// Game.BalanceScreen: the offer screen's simpler sibling: the balance and a
// back button, which leaves for the scene the screen was opened from (the
// title scene at once, any other through the 0.5 s fade; the title scene
// when none is known). No video, no keys, no navigator. Main thread only.

#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class BalanceScreen : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(BalanceScreen, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, backButtonTexture);
    KELTO_FIELD(public, Ref<System::String>, returnSceneName);
    KELTO_FIELD(public, Ref<TouchButton>, backButton);
    // Null when the screen's object has none.
    KELTO_FIELD(public, Ref<SoundPlayer>, soundPlayer);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, soundSource);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, balanceText);

    static constexpr int32_t kLeaveSound = 3;

    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t soundIndex));
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, Close, ());
    // As OfferScreen::AddToBalance.
    KELTO_METHOD(public_virtual, void, AddToBalance, (int32_t amount));
};
} // namespace Game
