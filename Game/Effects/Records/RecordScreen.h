#pragma once
// Game.RecordScreen: the status panel that runs the record system's flows
// (batches of record-service requests) for one owner screen and calls it
// back. Declared here with its fields and what its owner screens call; the
// record screen's own work completes it.
//
// Thread: main thread only.

#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class LevelMenuA;
class LevelMenuC;
class LevelMenuE;
class RecordEntry;
class RecordLogic;
class TitleMenu;

class RecordScreen : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RecordScreen, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<TitleMenu>, titleScreen);
    KELTO_FIELD(public, Ref<LevelMenuE>, bonusPanel);
    KELTO_FIELD(public, Ref<LevelMenuC>, rankingScreen);
    KELTO_FIELD(public, Ref<LevelMenuA>, rewardScreen);
    KELTO_FIELD(public, Ref<KeltoEngine::Object>, otherOwner);
    KELTO_FIELD(public, int32_t, flow);
    KELTO_FIELD(public, Ref<RecordLogic>, requestQueue);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, busyIndicator);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, messagePicture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, closeButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, retryButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, panelBackground);
    KELTO_FIELD(public, Ref<TouchButton>, closeButton);
    KELTO_FIELD(public, Ref<TouchButton>, retryButton);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, messagePictures);
    KELTO_FIELD(public, int32_t, message);
    KELTO_FIELD(public, Ref<System::String>, noticeText);
    KELTO_FIELD(public, Ref<System::Object>, bonusCode);
    KELTO_FIELD(public, bool, finished);
    KELTO_FIELD(public, Ref<RecordEntry>, workingRecord);
    KELTO_FIELD(public, Ref<Array<RecordEntry>>, workingTable);

    // The flow that sends a code (the profile screen's name) to the service.
    KELTO_METHOD(public_virtual, void, ClaimBonus, (Ref<System::Object> code));
    // The flow that confirms the waiting rewards and grants them.
    KELTO_METHOD(public_virtual, void, ConfirmRewards, ());
    // Sends the own record's two picture indices, as decimal texts.
    KELTO_METHOD(public_virtual, void, SubmitProfile, (Ref<System::String> badgeText, Ref<System::String> iconText));
};
} // namespace Game
