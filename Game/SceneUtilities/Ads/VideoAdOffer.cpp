/*
 * Runs the offer from a few flags shared by Update, the public methods and the service's callback.
 * Update polls for readiness or, with the panel up, turns a tap into PlayVideo. PlayVideo does one
 * of two things: with panelIndex away from idleIndex it hides the panel and raises the stored
 * result, otherwise it asks for a video. OnVideoResult ends the request and puts up the panel or
 * raises the code at once. ShowOffer must have supplied the texts before a watched video returns,
 * since SetPanel reads them.
 */
#include "Game/SceneUtilities/Ads/VideoAdOffer.h"

#include "Game/Core/GameSettings.h"
#include "Game/Plugins/SafeEvents.h"
#include "Game/Plugins/VideoAdsBinding.h"
#include "Game/SceneUtilities/Ads/VideoAdEvents.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/ScreenScale.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace
{
// Indexed by screen size class and used where no setting exists: class 3 without rewardFontSize3
// gets 28.
constexpr int32_t kFontSizeDefaults[8] = {16, 20, 24, 28, 32, 36, 40, 48};

Ref<System::String> Setting(const char* key, const char* defaultValue)
{
    return GameSettings::GetText("ads"_s, System::String::New(key), System::String::New(defaultValue));
}
} // namespace

void VideoAdOffer::ctor()
{
    rewardAmount = 5;
    remainingViews = -1;
    idleIndex = 0;
    rewardTextIndex = 1;
    panelIndex = 0;
    offerActive = true;
    fontSizes = Array<int32_t>::New(8);
    for (int32_t i = 0; i < 8; ++i)
    {
        char key[32];
        std::snprintf(key, sizeof key, "rewardFontSize%d", i);
        fontSizes[i] = GameSettings::GetInt("ads"_s, System::String::New(key), kFontSizeDefaults[i]);
    }
}

void VideoAdOffer::Log(Ref<System::String> text)
{
    if (KeltoEngine::Debug::get_isDebugBuild() || testMode)
        KeltoEngine::Debug::Log(text);
}

// Builds on the stored template, so repeated calls do not pile up counts: "Free coins" and 3 give
// "Free coins (3 left)".
Ref<System::String> VideoAdOffer::LabelText(int32_t viewsLeft)
{
    return labelTemplate + Setting("labelOpening", " (") + viewsLeft + Setting("labelClosing", " left)");
}

void VideoAdOffer::Start()
{
    rewardButton = New<TouchButton>(rewardButtonTexture);
    rewardText->set_fontSize(fontSizes[ScreenScale::GetSizeClass()]);
    if (labelUsesTemplate)
    {
        // Taken before a count is written. If ShowOffer ran earlier, its count waited in
        // remainingViews and is added now.
        labelTemplate = offerLabel->get_text();
        if (remainingViews != -1)
            offerLabel->set_text(LabelText(remainingViews));
    }
}

void VideoAdOffer::InitAds(Ref<System::String> gameId)
{
    if (VideoAdsBinding::IsSupported())
    {
        if (VideoAdEvents::Statics().serviceInitialised)
            return;
        Log("Video ads: starting for game "_s + gameId);
        VideoAdsBinding::Initialize(gameId, testMode);
        // Set after Initialize returns, so a start that raises leaves the flag clear and a later
        // call can try again.
        VideoAdEvents::Statics().serviceInitialised = true;
        return;
    }
    Log("Video ads: not supported here"_s);
    if (readyIndicator)
        readyIndicator->SetActive(false);
}

void VideoAdOffer::Update()
{
    if (!offerActive)
        return;
    // While the panel is up only its button is served; readiness is not polled until it is hidden.
    if (panelVisible)
    {
        GuiPalette::StaticFields& palette = GuiPalette::Statics();
        if (GuiUtil::IsButtonHeld(rewardButton, palette.tint0, palette.tint3) &&
            GuiUtil::IsButtonTapped(rewardButton, palette.tint3, palette.tint1))
            PlayVideo();
        return;
    }
    // Once readyShown is set the service is no longer asked; a result or a failed show clears it
    // and polling resumes.
    if (readyIndicator && !readyShown && VideoAdsBinding::IsReady(VideoAdEvents::Statics().placementId))
    {
        readyShown = true;
        readyIndicator->SetActive(true);
    }
}

void VideoAdOffer::RaiseResult(int32_t result)
{
    Log("Video ads: result "_s + result);
    RaiseSafely(VideoAdEvents::Statics().resultEvent, "VideoAdEvents.resultEvent", result);
}

int32_t VideoAdOffer::GetRewardAmount() { return rewardAmount; }

void VideoAdOffer::ShowOffer(int32_t viewsLeft, Ref<TextList> texts)
{
    remainingViews = viewsLeft;
    // A template read from a scene is empty until the start step takes the
    // label's text: written now, the count would become the template itself
    // and show twice.
    if (labelUsesTemplate && labelTemplate && labelTemplate->get_Length() > 0)
        offerLabel->set_text(LabelText(viewsLeft));
    // Zero or fewer views stop Update, and with it the polling and the panel's button. ShowVideo
    // does not look at this flag.
    offerActive = viewsLeft > 0;
    if (texts)
    {
        // Copied, so later changes to the caller's list do not reach the panel.
        panelTexts = New<TextList>();
        for (int32_t i = 0; i < texts->get_Count(); ++i)
            panelTexts->Add(texts->get_Item(i));
    }
}

void VideoAdOffer::ShowVideo()
{
    Log("Video ads: video asked for"_s);
    // A reward still on its panel is handed out before the panel's state is
    // given up for the new video; it would be lost otherwise.
    if (panelVisible && panelIndex != idleIndex)
    {
        // Set before raising, so a handler that calls ShowVideo again does not hand out the same
        // reward twice.
        panelIndex = idleIndex;
        RaiseResult(lastResult);
    }
    // Also needed after ClosePanel, which keeps the index: PlayVideo would otherwise raise the
    // dropped reward instead of asking for a video.
    panelIndex = idleIndex;
    PlayVideo();
}

void VideoAdOffer::ClosePanel()
{
    if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::Log("Video ads: reward panel closed"_s);
    SetPanel(false, panelIndex);
}

void VideoAdOffer::PlayVideo()
{
    Log("Video ads: showing "_s + VideoAdsBinding::IsShowing());
    if (panelIndex != idleIndex)
    {
        Log("Video ads: reward handed out, showing "_s + VideoAdsBinding::IsShowing());
        SetPanel(false, panelIndex);
        RaiseResult(lastResult);
        return;
    }
    // requestPending covers the time from the ask to the result, even when the service does not
    // report a video as showing.
    if (VideoAdsBinding::IsShowing() || requestPending)
        return;
    // Set before Show, so a result arriving during that call can clear it and is not overwritten
    // afterwards.
    requestPending = true;
    if (readyIndicator)
        readyIndicator->SetActive(false);
    Ref<VideoShowOptions> options = New<VideoShowOptions>();
    options->resultCallback = System::Action<int32_t>::From<&VideoAdOffer::OnVideoResult>(this);
    TryCatch<System::Exception>([&] { VideoAdsBinding::Show(VideoAdEvents::Statics().placementId, options); },
                                [&](Ref<System::Exception> error) {
                                    KeltoEngine::Debug::LogError("Video ads: the video did not start: "_s +
                                                                 error->get_Message());
                                    requestPending = false;
                                    readyShown = false;
                                    SetPanel(false, panelIndex);
                                });
}

// Records the state and, when showing, fills in the text before the panel appears. The index must
// exist in panelTexts; hiding does not read the list.
void VideoAdOffer::SetPanel(bool show, int32_t index)
{
    panelVisible = show;
    panelIndex = index;
    if (show)
    {
        Ref<System::String> amount = System::String::New(std::to_string(rewardAmount));
        rewardText->set_text(panelTexts->get_Item(index)->Replace(Setting("rewardPlaceholder", "{amount}"), amount));
    }
    rewardPanel->SetActive(show);
}

void VideoAdOffer::OnVideoResult(int32_t result)
{
    requestPending = false;
    readyShown = false;
    // Kept because a 2 is raised only later, by the panel's tap or by the next ShowVideo.
    lastResult = result;
    if (result == 2)
        SetPanel(true, rewardTextIndex);
    else
        RaiseResult(result);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::VideoAdOffer, "Assembly-CSharp", "Game", "VideoAdOffer") {}
