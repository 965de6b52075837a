#pragma once
// A test-kit probe of the rewarded video offer: it drives the VideoAdOffer
// on its object as an offer screen does (enables it, starts the service,
// offers 3 views with two panel texts, listens to the result event) and
// asks for a video when its own button is tapped. Logs "OfferProbe: ..."
// lines of what it sees, for the offer frame test.

#include "Game/SceneUtilities/Ads/VideoAdOffer.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

class OfferProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(OfferProbe, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, videoButtonTexture);
    KELTO_FIELD(private, Ref<Game::TouchButton>, videoButton);
    KELTO_FIELD(private, Ref<Game::VideoAdOffer>, offer);
    KELTO_FIELD(private, int32_t, frame);
    KELTO_FIELD(private, bool, readySeen);
    KELTO_FIELD(private, bool, panelSeen);

    KELTO_METHOD(public, void, OnResult, (int32_t result));

private:
    void Start();
    void Update();
    void OnDestroy();
};
} // namespace Game::Tests
