#pragma once
// Game.OfferScreen: the menu screen that shows the player's balance and
// offers a rewarded video through the VideoAdOffer on the same screen: a
// video watched to the end adds the offer's reward to the balance (saved
// and written at once) and uses up one of GameState's videoOffersLeft. The
// back button or the confirm key leave for the scene the screen was opened
// from (the part of previousSceneName before the separator); the title
// scene loads at once, the dialog scene (or, with no dialog pending, the
// current chapter's scene) and any other through the 0.5 s fade.
//
// Two states: idle, and video playing from the tap on the video button
// until any video result arrives, during which Update does nothing. The
// result handler is subscribed from OnEnable to OnDisable while video
// offers are enabled. With no return scene known the screen goes back to
// the title scene. Main thread only.

#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/SceneUtilities/Ads/VideoAdOffer.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class OfferScreen : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(OfferScreen, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, backButtonTexture);
    KELTO_FIELD(public, Ref<TouchButton>, backButton);
    KELTO_FIELD(public, Ref<System::String>, returnSceneName);
    // Null when the screen's object has none.
    KELTO_FIELD(public, Ref<SoundPlayer>, soundPlayer);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, soundSource);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, balanceText);
    KELTO_FIELD(public, bool, videoPlaying);
    // Null when key input or key navigation is switched off.
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    // Optional; deactivated at awake.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, startHiddenObject);
    KELTO_FIELD(public, Ref<VideoAdOffer>, videoOffer);
    // Its object is the offer's ready indicator, shown and hidden by it.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, videoButtonTexture);
    // Made at start only while video offers are enabled.
    KELTO_FIELD(public, Ref<TouchButton>, videoButton);

    static constexpr int32_t kTapSound = 0;
    static constexpr int32_t kLeaveSound = 3;
    // The video result of a video watched to the end.
    static constexpr int32_t kVideoCompleted = 2;

    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    // The VideoAdEvents handler: 2 pays the reward; any kind ends the
    // video-playing state.
    KELTO_METHOD(public_virtual, void, OnVideoResult, (int32_t resultKind));
    KELTO_METHOD(public_virtual, void, OnEnable, ());
    KELTO_METHOD(public_virtual, void, OnDisable, ());
    // 0 the video tap, 3 leaving and a completed video; silent without a
    // sound player.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t soundIndex));
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, Close, ());
    // Changes the balance without saving it, redraws the label and hands
    // the currency section to the save store; 0 only redraws.
    KELTO_METHOD(public_virtual, void, AddToBalance, (int32_t amount));
};
} // namespace Game
