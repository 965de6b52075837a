/*
 * Polls the offer screen once per frame and logs the steps of a video offer, one line for each,
 * while the real content runs. Update compares the screen's fields with four flags: three latch
 * for good, so their lines appear once, while the playing flag follows the video and is cleared
 * when it ends.
 */
#include "Game/Menus/Tests/OfferRunProbe.h"

#include "Game/DataIO/SaveStore.h"
#include "Game/Menus/OfferScreen.h"
#include "Game/SceneUtilities/Ads/VideoAdOffer.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/StringConcat.h"

namespace Game::Tests
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;

namespace
{
void OfferLog(const Ref<System::String>& text)
{
    Debug::Log("OfferRunProbe: "_s + text + " in frame "_s + KeltoEngine::Time::get_frameCount());
}

// The label's text and its material's colour.
Ref<System::String> Balance(const Ref<KeltoEngine::GUIText>& label)
{
    const KeltoEngine::Color c = label->get_material()->get_color();
    // Exact comparison, alpha included: a tint only close to white or red is reported as other.
    const char* name = c == KeltoEngine::Color(1, 1, 1, 1) ? "white" : c == KeltoEngine::Color(1, 0, 0, 1) ? "red"
                                                                                                           : "other";
    return label->get_text() + " "_s + System::String::New(name);
}
} // namespace

// Keeps the probe alive through level loads, so that its flags outlast the scene it started in.
void OfferRunProbe::Awake() { Object::DontDestroyOnLoad(get_gameObject()); }

void OfferRunProbe::Update()
{
    Ref<GameObject> screenObject = GameObject::Find("Offer Screen"_s);
    // Scenes without that object are passed over with the flags untouched.
    if (!screenObject)
        return;
    Ref<OfferScreen> screen = screenObject->GetComponent<OfferScreen>();
    Ref<VideoAdOffer> offer = screen->videoOffer;
    if (!arrived)
    {
        arrived = true;
        OfferLog("balance "_s + Balance(screen->balanceText) + ", "_s + offer->offerLabel->get_text());
    }
    if (!buttonSeen && screen->videoButtonTexture->get_gameObject()->get_activeSelf())
    {
        buttonSeen = true;
        OfferLog("video button shown"_s);
    }
    if (!playing && screen->videoPlaying)
    {
        playing = true;
        OfferLog("video playing"_s);
    }
    // Set once and never cleared, so a second reward panel is not logged, though a second video
    // is.
    if (!panelSeen && offer->rewardPanel->get_activeSelf())
    {
        panelSeen = true;
        OfferLog("reward panel shown: "_s + offer->rewardText->get_text());
    }
    if (playing && !screen->videoPlaying)
    {
        playing = false;
        // Load comes first so that the value is the file's; -1 stands for a failed load as well as
        // for a missing key.
        const int32_t saved = SaveStore::Load() ? SaveStore::GetInt("currency"_s, -1) : -1;
        OfferLog("video over: balance "_s + Balance(screen->balanceText) + ", videos left "_s +
                 GameState::Statics().videoOffersLeft + ", saved currency "_s + saved + ", video button "_s +
                 screen->videoButtonTexture->get_gameObject()->get_activeSelf());
    }
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::OfferRunProbe, "Assembly-CSharp", "Game.Tests", "OfferRunProbe") {}
