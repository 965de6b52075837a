#pragma once
// Game.VideoAdOffer: the rewarded video offer of an offer screen. It starts
// the video-ads service once per run, shows how many rewarded views remain,
// shows a ready indicator once a video can be played, plays it, shows a
// reward panel after a video watched to the end, and reports each outcome
// through VideoAdEvents' result event: 0 and 1 at once, 2 when the player
// taps the panel's button.
//
// Panel states: idle (panelIndex = idleIndex); requested (requestPending);
// reward pending (panelVisible, panelIndex = rewardTextIndex); panel closed
// (ClosePanel: hidden without the event). ShowVideo while a reward is
// pending raises that 2 first, so the reward is not lost, then asks for
// the new video with the panel left on screen.
//
// Log lines are written in development builds or with testMode set.
// Settings (area "ads"): labelOpening, labelClosing, rewardPlaceholder,
// rewardFontSize0 to rewardFontSize7.
//
// Thread: main thread only; the service's result arrives on it.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using namespace Aotrun;

class TouchButton;
using TextList = System::Collections::Generic::List<System::String>;

class VideoAdOffer : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(VideoAdOffer, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, bool, testMode);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, readyIndicator);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, offerLabel);
    KELTO_FIELD(public, int32_t, rewardAmount);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, rewardPanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, rewardButtonTexture);
    KELTO_FIELD(public, Ref<TouchButton>, rewardButton);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, rewardText);
    KELTO_FIELD(public, bool, labelUsesTemplate);
    KELTO_FIELD(public, Ref<System::String>, labelTemplate);
    // -1: not given yet.
    KELTO_FIELD(public, int32_t, remainingViews);
    KELTO_FIELD(public, int32_t, idleIndex);
    KELTO_FIELD(public, int32_t, rewardTextIndex);
    KELTO_FIELD(public, int32_t, panelIndex);
    KELTO_FIELD(public, bool, offerActive);
    KELTO_FIELD(public, bool, requestPending);
    KELTO_FIELD(public, bool, readyShown);
    KELTO_FIELD(public, bool, panelVisible);
    KELTO_FIELD(public, Ref<TextList>, panelTexts);
    KELTO_FIELD(public, int32_t, lastResult);
    // rewardText's font size per screen size class 0 to 7.
    KELTO_FIELD(public, Ref<Array<int32_t>>, fontSizes);

    void ctor();

    // Starts the service once per run (supported platforms); elsewhere the
    // ready indicator is hidden for good.
    KELTO_METHOD(public, void, InitAds, (Ref<System::String> gameId));
    KELTO_METHOD(public, void, RaiseResult, (int32_t result));
    KELTO_METHOD(public, int32_t, GetRewardAmount, ());
    // texts null: the earlier texts stay. The label changes only once the
    // start step has taken its template (an empty template waits for it).
    KELTO_METHOD(public, void, ShowOffer, (int32_t viewsLeft, Ref<TextList> texts));
    KELTO_METHOD(public, void, ShowVideo, ());
    KELTO_METHOD(public, void, ClosePanel, ());
    KELTO_METHOD(public, void, PlayVideo, ());
    KELTO_METHOD(public, void, SetPanel, (bool show, int32_t index));
    // The service's result callback.
    KELTO_METHOD(public, void, OnVideoResult, (int32_t result));

private:
    void Start();
    void Update();
    void Log(Ref<System::String> text);
    Ref<System::String> LabelText(int32_t viewsLeft);
};
} // namespace Game
