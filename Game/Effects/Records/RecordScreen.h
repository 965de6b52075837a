#pragma once
// Game.RecordScreen: the record system's status panel on a menu screen; it
// runs the record flows for its one owner screen. Declared here with the
// operations its callers use; their bodies land with the screen itself.
//
// Thread: main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class LevelMenuC;
class RecordLogic;
class TitleMenu;

class RecordScreen : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RecordScreen, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<TitleMenu>, titleScreen);
    KELTO_FIELD(public, Ref<LevelMenuC>, rankingScreen);
    KELTO_FIELD(public, Ref<KeltoEngine::Object>, otherOwner);
    KELTO_FIELD(public, Ref<RecordLogic>, requestQueue);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, busyIndicator);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, messagePicture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, closeButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, retryButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, panelBackground);
    KELTO_FIELD(public, Ref<TouchButton>, closeButton);
    KELTO_FIELD(public, Ref<TouchButton>, retryButton);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, messagePictures);

    // The own record's badge and icon indices (decimal texts) straight to
    // the record service; nothing is awaited.
    KELTO_METHOD(public_virtual, void, SubmitProfile, (Ref<System::String> badgeText, Ref<System::String> iconText));
};
} // namespace Game
