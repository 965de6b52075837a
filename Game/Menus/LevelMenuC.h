#pragma once
// Game.LevelMenuC: the record board of the language-4 edition. Rows 0-9
// show the game state's ten ranking entries (a row whose entry has stat5 0
// is an empty slot, hidden; the player's own entries highlighted), row 10
// the player's own record, built afresh from the game state. A tapped row
// opens its record card, editable for the player's own record only; closing
// a changed card stores the two emblems in the own record (and every
// ranking entry under the player's id), saves section 11 and sends the
// emblems to the record service. Back (the button, or the back key in the
// list) loads the title scene at once; the back key on an open card closes
// it. While busy (a record request running) nothing reacts.
//
// Main thread only.

#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Effects/Records/RecordScreen.h"
#include "Game/Menus/LevelMenuB.h"
#include "Game/Menus/LevelMenuD.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class LevelMenuC : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LevelMenuC, KeltoEngine::ScriptBehaviour)

public:
    // Pixels from one row to the next (negative: downwards); not scaled.
    KELTO_FIELD(public, float, rowSpacing);
    // Eleven rows: 0-9 the ranking, 10 the player's own. Row 0 is the
    // template the others are placed from.
    KELTO_FIELD(public, Ref<Array<LevelMenuB>>, rows);
    KELTO_FIELD(public, int32_t, selectedIndex);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, listGroup);
    KELTO_FIELD(public, Ref<LevelMenuD>, card);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, cardGroup);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, backButtonTexture);
    KELTO_FIELD(public, Ref<TouchButton>, backButton);
    KELTO_FIELD(public, Ref<SoundPlayer>, soundPlayer);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, soundSource);
    // The rows' badge pictures, by badgeIndex.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, emblemTextures);
    KELTO_FIELD(public, bool, cardOpen);
    KELTO_FIELD(public, bool, busy);
    KELTO_FIELD(public, Ref<RecordScreen>, recordBook);

    // Sounds of the board's sound player.
    KELTO_CONSTANT(public, int32_t, SelectSound, 0);
    KELTO_CONSTANT(public, int32_t, CloseSound, 3);
    // The rows beyond the ranking show the player's own record.
    KELTO_CONSTANT(public, int32_t, RankingRows, 10);
    // Follows a row's number in its rank text.
    static constexpr const char* kRowNumberSuffix = ".";
    // How long a sent change holds the close sequence.
    static constexpr float kSendPause = 1.0f;

    void ctor();
    KELTO_METHOD(public_virtual, void, Start, ());
    // Places rows 1 and on below row 0 (rowSpacing apart), numbers them and
    // ties every row to the board; row 10 highlighted. Runs on waking,
    // before Start. A missing row is skipped.
    KELTO_METHOD(public_virtual, void, LayoutRows, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    // Silent without a sound player.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t index));
    KELTO_METHOD(public_virtual, bool, IsBusy, ());
    KELTO_METHOD(public_virtual, void, SetBusy, (bool value));
    KELTO_METHOD(public_virtual, void, Leave, ());
    KELTO_METHOD(public_virtual, void, ShowList, (bool show));
    KELTO_METHOD(public_virtual, void, ShowCard, (bool show));
    KELTO_METHOD(public_virtual, void, SelectRow, (int32_t index));
    // Closes the card; a changed card's emblems are stored, saved and sent
    // in the first step, then the sequence holds kSendPause seconds. An
    // unregistered player's change is dropped.
    KELTO_METHOD(public_virtual, Enumerator, CloseCard, ());
    // Ranking entries under the player's id become the own record afresh;
    // every row is given its entry again.
    KELTO_METHOD(public_virtual, void, RefreshOwnRows, ());
    // Every row from the game state: visibility (stat5 not 0) and highlight
    // (the player's id) for the ranking rows, the own record for the rest.
    KELTO_METHOD(public_virtual, void, FillRows, ());
    // FillRows, under the name the record screen calls after a reply.
    KELTO_METHOD(public_virtual, void, RefreshRows, ());
    KELTO_METHOD(public_virtual, Ref<KeltoEngine::Texture>, GetEmblemTexture, (int32_t index));

    void Awake();

private:
    static bool IsOwnEntry(const Ref<RecordEntry>& entry);
};
} // namespace Game
