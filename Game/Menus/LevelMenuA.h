#pragma once
// Game.LevelMenuA: the inbox list of the record edition: the player's
// waiting rewards ten rows to a page (pages wrap at both ends), a label
// "last shown of total", a claim button that asks the record screen to
// confirm and grant them all, and a back button to the title scene. Input
// is blocked while the record screen works (busy). The count of waiting
// rewards is GameState's recordIntB (save section 11).
//
// Main thread only.

#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class RecordScreen;

class LevelMenuA : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LevelMenuA, KeltoEngine::ScriptBehaviour)

public:
    KELTO_CONSTANT(public, int32_t, rowsPerPage, 10);
    // The row-number suffix and the label's separator.
    static constexpr const char* kRowSuffix = ".";
    static constexpr const char* kLabelSeparator = " of ";

    // One page's rows; each row's own GUIText is its number, the GUITexts
    // below it show the entry's text.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, rows);
    KELTO_FIELD(public, int32_t, entryCount);
    KELTO_FIELD(public, int32_t, page);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, backButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, prevButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, nextButtonTexture);
    // Enabled only while there are entries.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, claimButtonTexture);
    KELTO_FIELD(public, Ref<TouchButton>, backButton);
    KELTO_FIELD(public, Ref<TouchButton>, prevButton);
    KELTO_FIELD(public, Ref<TouchButton>, nextButton);
    KELTO_FIELD(public, Ref<TouchButton>, claimButton);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, pageLabel);
    KELTO_FIELD(public, bool, busy);
    KELTO_FIELD(public, Ref<RecordScreen>, recordBook);
    KELTO_FIELD(public, Ref<SoundPlayer>, soundPlayer);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, soundSource);
    // Each row's entry texts as the scene gave them, taken at start: a row
    // whose entry has nothing to show gets them back, not the texts of the
    // entry it showed on another page.
    KELTO_FIELD(private, Ref<Array<Array<System::String>>>, sceneTexts, NonSerialized);

    void ctor();

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    // 0 page turn and claim, 3 leaving; silent without a sound player.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t clip));
    KELTO_METHOD(public_virtual, bool, IsBusy, ());
    // The record screen clears it when its request has ended.
    KELTO_METHOD(public_virtual, void, SetBusy, (bool value));
    KELTO_METHOD(public_virtual, void, Leave, ());
    KELTO_METHOD(public_virtual, void, RefreshPage, ());
    KELTO_METHOD(public_virtual, void, OnClaim, ());
    KELTO_METHOD(public_virtual, void, TurnPage, (bool forward));
    KELTO_METHOD(public_virtual, int32_t, GetPageCount, ());
    KELTO_METHOD(public_virtual, void, SetEntryCount, (int32_t count));
    // After a granted claim: the list empties and the claim button goes off.
    KELTO_METHOD(public_virtual, void, ClearRewards, ());

private:
    // The GUITexts of row's hierarchy but its own, inactive ones included.
    static Ref<Array<KeltoEngine::GUIText>> EntryTexts(const Ref<KeltoEngine::GameObject>& row);
};
} // namespace Game
