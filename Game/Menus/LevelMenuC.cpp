/*
 * Lays out the record rows, fills them from the game state and switches between the list and one
 * record's card. Awake ties the rows to the board and places them, and Start then fills them,
 * which relies on that tie because a row asks its owner for its emblem picture. A tap comes back
 * from the row as SelectRow, which opens the card; the back key runs CloseCard, which writes
 * changed emblems back. The list, the card and the stored state share the recordBooks array, and
 * cardOpen decides what the back key does.
 */
#include "Game/Menus/LevelMenuC.h"

#include "Game/Effects/Audio/KeptSourceSound.h"
#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Menus/MenuSceneNames.h"
#include "Game/Menus/RecordMenuParts.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/YieldInstructions.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

void LevelMenuC::ctor() { rowSpacing = -45; }

void LevelMenuC::Awake() { LayoutRows(); }

void LevelMenuC::LayoutRows()
{
    for (int32_t i = 0; i < rows->Length(); ++i)
    {
        Ref<LevelMenuB> row = rows[i];
        if (!row)
            continue;
        row->owner = this;
        row->rowIndex = i;
        // Row 0 gets its owner and index like the others but keeps its place, as the offsets below
        // are measured from it.
        if (i == 0)
            continue;
        Ref<LevelMenuB> first = rows[0];
        // At a spacing of -45, row 3 lies 3 * -45 = -135 pixels from row 0. Offsets start from row
        // 0 each time, so running the layout again does not move rows further.
        const float d = float(i) * rowSpacing;
        row->primaryValueText->set_pixelOffset(first->primaryValueText->get_pixelOffset() + Vector2(0, d));
        row->primaryValueText->set_text(""_s + (i + 1) + System::String::New(kRowNumberSuffix));
        Rect emblem = first->emblemImage->get_pixelInset();
        row->emblemImage->set_pixelInset(Rect(emblem.get_x(), emblem.get_y() + d, emblem.get_width(), emblem.get_height()));
        row->nameText->set_pixelOffset(first->nameText->get_pixelOffset() + Vector2(0, d));
        row->secondaryValueText->set_pixelOffset(first->secondaryValueText->get_pixelOffset() + Vector2(0, d));
        Rect area = first->touchArea->get_pixelInset();
        row->touchArea->set_pixelInset(Rect(area.get_x(), area.get_y() + d, area.get_width(), area.get_height()));
        // FillRows sets the highlight of ranking rows only, so the one given to the own row here
        // lasts.
        if (i == RankingRows)
            row->SetHighlight(true);
    }
}

void LevelMenuC::Start()
{
    soundPlayer = As<SoundPlayer>(GetComponent(System::String::New(kSoundPlayerClassName)));
    backButton = New<TouchButton>(backButtonTexture);
    // The scene links the board to its status panel; the panel learns its
    // owner here, as the other record screens tell theirs.
    if (recordBook && !recordBook->rankingScreen)
        recordBook->rankingScreen = this;
    FillRows();
    ShowCard(false);
}

void LevelMenuC::Update()
{
    if (busy)
        return;
    if (GuiUtil::IsBackPressed())
    {
        if (cardOpen)
            StartCoroutine(CloseCard());
        else
            Leave();
        // The back key uses up the frame whether it closed the card or left the board.
        return;
    }
    if (ButtonFires(backButton))
        Leave();
}

void LevelMenuC::PlaySound(int32_t index) { soundSource = PlayOnKeptSource(soundPlayer, soundSource, index); }

bool LevelMenuC::IsBusy() { return busy; }

void LevelMenuC::SetBusy(bool value) { busy = value; }

void LevelMenuC::Leave()
{
    PlaySound(CloseSound);
    KeltoEngine::Application::LoadLevel(FadePanel::ResolveSceneName(System::String::New(kTitleSceneName)));
}

void LevelMenuC::ShowList(bool show)
{
    if (listGroup)
        listGroup->SetActiveRecursively(show);
}

void LevelMenuC::ShowCard(bool show)
{
    if (cardGroup)
        cardGroup->SetActiveRecursively(show);
}

bool LevelMenuC::IsOwnEntry(const Ref<RecordEntry>& entry)
{
    return System::String::Equals(entry->playerId, GameState::Statics().recordName);
}

void LevelMenuC::SelectRow(int32_t index)
{
    PlaySound(SelectSound);
    selectedIndex = index;
    ShowList(false);
    ShowCard(true);
    if (card)
    {
        Ref<RecordEntry> record;
        // Stays true for index 10, which skips the ranking lookup and loads the player's own
        // record; for 0 to 9 the id comparison decides.
        bool own = true;
        if (index < RankingRows)
        {
            record = GameState::Statics().recordBooks[index];
            own = IsOwnEntry(record);
        }
        else
            record = GameState::LoadOwnRecord();
        card->SetRecord(record);
        card->SetEditable(own);
    }
    cardOpen = true;
}

Enumerator LevelMenuC::CloseCard()
{
    PlaySound(CloseSound);
    // The list returns before the checks below, so an unchanged or dropped edit still closes the
    // card.
    ShowList(true);
    ShowCard(false);
    cardOpen = false;
    if (!card || !card->IsChanged())
        co_return;
    if (System::String::IsNullOrEmpty(GameState::Statics().recordName))
    {
        LogInDevelopment("LevelMenuC: no record id yet, emblem change dropped"_s);
        co_return;
    }
    // Changes only the two emblem indices on a freshly built own record, leaving its other values
    // as the game state gives them.
    Ref<RecordEntry> own = GameState::LoadOwnRecord();
    own->iconIndex = card->firstIndex;
    own->badgeIndex = card->secondIndex;
    // Has to precede RefreshOwnRows, which reads the own record back through LoadOwnRecord; the
    // section sync in turn comes before the flush of the save store.
    GameState::StoreOwnRecord(own);
    RefreshOwnRows();
    GameState::SyncSection(11, true);
    GameState::FlushSaveStore();
    // The badge index goes first and the icon index second, the reverse of the order in which they
    // are stored above.
    recordBook->SubmitProfile(""_s + card->secondIndex, ""_s + card->firstIndex);
    // The work is finished by now, and the wait itself does not set busy.
    co_yield New<KeltoEngine::WaitForSeconds>(kSendPause);
}

void LevelMenuC::RefreshOwnRows()
{
    Ref<Array<RecordEntry>> books = GameState::Statics().recordBooks;
    for (int32_t i = 0; i < rows->Length(); ++i)
    {
        if (i < RankingRows)
        {
            // Writes into the game state's own array, so a later SelectRow on this row opens the
            // updated record. Visibility and highlight stay as FillRows left them.
            if (IsOwnEntry(books[i]))
                books[i] = GameState::LoadOwnRecord();
            rows[i]->SetRecord(books[i]);
        }
        else
            rows[i]->SetRecord(GameState::LoadOwnRecord());
    }
}

void LevelMenuC::FillRows()
{
    Ref<Array<RecordEntry>> books = GameState::Statics().recordBooks;
    for (int32_t i = 0; i < rows->Length(); ++i)
    {
        Ref<LevelMenuB> row = rows[i];
        if (i < RankingRows)
        {
            Ref<RecordEntry> entry = books[i];
            // Set anew on each fill, because a refreshed ranking can put an empty slot or the
            // player's entry in a different row.
            row->SetVisible(entry->stat5 != 0);
            row->SetHighlight(IsOwnEntry(entry));
            row->SetRecord(entry);
        }
        else
            row->SetRecord(GameState::LoadOwnRecord());
    }
}

void LevelMenuC::RefreshRows() { FillRows(); }

Ref<KeltoEngine::Texture> LevelMenuC::GetEmblemTexture(int32_t index)
{
    // A badge the list lacks (a ranking entry from the service) shows no
    // picture rather than stopping the board's fill.
    if (index < 0 || index >= emblemTextures->Length())
        return nullptr;
    // The index is within bounds here, but a slot may itself hold no texture.
    return emblemTextures[index];
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LevelMenuC, "Assembly-CSharp", "Game", "LevelMenuC") {}
