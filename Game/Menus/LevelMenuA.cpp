/*
 * Pages through the waiting rewards and hands a claim to the record screen. Start creates the
 * buttons, keeps the rows' scene texts, copies the stored count into entryCount and draws the
 * page. Later, TurnPage, SetEntryCount and ClearRewards change page or entryCount and redraw
 * through RefreshPage, which derives the visible rows and the label from those two fields. A claim
 * sets busy, and Update then ignores input until SetBusy(false) arrives.
 */
#include "Game/Menus/LevelMenuA.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Effects/Audio/KeptSourceSound.h"
#include "Game/Effects/Records/RecordScreen.h"
#include "Game/Effects/Records/RewardEntry.h"
#include "Game/Menus/MenuSceneNames.h"
#include "Game/Menus/RecordMenuParts.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Application.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GUIText;
using System::String;

namespace
{
constexpr int32_t kInboxTurnSound = 0;
constexpr int32_t kInboxLeaveSound = 3;
// An entry of this kind has nothing to show.
constexpr int32_t kNoReward = -1;
} // namespace

void LevelMenuA::ctor()
{
    rows = Array<KeltoEngine::GameObject>::New(rowsPerPage);
    // Start replaces this with the stored count.
    entryCount = 5;
}

void LevelMenuA::Start()
{
    soundPlayer = As<SoundPlayer>(GetComponent(String::New(kSoundPlayerClassName)));
    // The scene links the screen to its record panel only: a panel without
    // this screen's kind of owner answers to this screen.
    if (recordBook && !recordBook->rewardScreen)
        recordBook->rewardScreen = this;
    backButton = New<TouchButton>(backButtonTexture);
    prevButton = New<TouchButton>(prevButtonTexture);
    nextButton = New<TouchButton>(nextButtonTexture);
    claimButton = New<TouchButton>(claimButtonTexture);
    // Must be taken before the RefreshPage call below, which overwrites these texts with entry
    // labels.
    sceneTexts = Array<Array<String>>::New(rows->Length());
    for (int32_t i = 0; i < rows->Length(); ++i)
    {
        Ref<Array<GUIText>> texts = EntryTexts(rows[i]);
        sceneTexts[i] = Array<String>::New(texts->Length());
        for (int32_t k = 0; k < texts->Length(); ++k)
            sceneTexts[i][k] = texts[k]->get_text();
    }
    const int32_t waiting = GameState::Statics().recordIntB;
    claimButtonTexture->set_enabled(waiting > 0);
    entryCount = waiting;
    RefreshPage();
}

void LevelMenuA::Update()
{
    if (busy)
        return;
    if (GuiUtil::IsBackPressed())
    {
        Leave();
        // Leaving by the back key ends the frame's input, so no button can also fire while the
        // load is pending.
        return;
    }
    if (ButtonFires(claimButton))
        OnClaim();
    if (ButtonFires(prevButton))
        TurnPage(false);
    if (ButtonFires(nextButton))
        TurnPage(true);
    if (ButtonFires(backButton))
        Leave();
}

void LevelMenuA::PlaySound(int32_t clip) { soundSource = PlayOnKeptSource(soundPlayer, soundSource, clip); }

bool LevelMenuA::IsBusy() { return busy; }

void LevelMenuA::SetBusy(bool value) { busy = value; }

void LevelMenuA::Leave()
{
    PlaySound(kInboxLeaveSound);
    KeltoEngine::Application::LoadLevel(FadePanel::ResolveSceneName(String::New(kTitleSceneName)));
}

void LevelMenuA::RefreshPage()
{
    // With 23 entries on page 2, first is 20 and remaining 3: rows 0 to 2 show "21." to "23.",
    // rows 3 to 9 are hidden and the label reads "23 of 23".
    const int32_t first = page * rowsPerPage;
    const int32_t remaining = entryCount - first;
    Ref<Array<RewardEntry>> entries = GameState::Statics().recordHelpers;
    for (int32_t i = 0; i < rows->Length(); ++i)
    {
        Ref<KeltoEngine::GameObject> row = rows[i];
        if (i >= remaining)
        {
            row->SetActiveRecursively(false);
            continue;
        }
        row->GetComponent<GUIText>()->set_text(String::New("") + (first + i + 1) + String::New(kRowSuffix));
        row->SetActiveRecursively(true);
        const int32_t e = first + i;
        // The entry array may be missing or shorter than entryCount, so the index is checked
        // before the entry is read; such a row stays visible with its number and its scene texts.
        const bool shown = entries && e < entries->Length() && entries[e]->rewardKind != kNoReward;
        Ref<Array<GUIText>> texts = EntryTexts(row);
        for (int32_t k = 0; k < texts->Length(); ++k)
        {
            if (shown)
                texts[k]->set_text(entries[e]->label);
            else if (sceneTexts && i < sceneTexts->Length() && k < sceneTexts[i]->Length())
                texts[k]->set_text(sceneTexts[i][k]);
        }
    }
    const int32_t last = rowsPerPage < remaining ? first + rowsPerPage : entryCount;
    pageLabel->set_text(String::New("") + last + String::New(kLabelSeparator) + entryCount);
}

Ref<Array<GUIText>> LevelMenuA::EntryTexts(const Ref<KeltoEngine::GameObject>& row)
{
    Ref<GUIText> own = row->GetComponent<GUIText>();
    Ref<Array<GUIText>> all = row->FindComponentsInChildren<GUIText>(true);
    // The search result includes the row's own text, hence one slot less when it has one; the
    // bound on n below keeps the copy inside the array.
    Ref<Array<GUIText>> texts = Array<GUIText>::New(all->Length() - (own ? 1 : 0));
    int32_t n = 0;
    for (Ref<GUIText> text : *all)
        if (text != own && n < texts->Length())
            texts[n++] = text;
    return texts;
}

void LevelMenuA::OnClaim()
{
    PlaySound(kInboxTurnSound);
    // Returning before busy is set matters: without a record screen there would be nobody to clear
    // it, and the menu would stay locked.
    if (!recordBook)
        return;
    // Set before the call, so that a SetBusy(false) made during ConfirmRewards is not overwritten
    // afterwards.
    SetBusy(true);
    recordBook->ConfirmRewards();
}

void LevelMenuA::TurnPage(bool forward)
{
    PlaySound(kInboxTurnSound);
    if (forward)
    {
        page = page + 1;
        if (page >= GetPageCount())
            page = 0;
    }
    else
    {
        page = page - 1;
        if (page < 0)
            page = GetPageCount() - 1;
        // With no entries the page count is 0 and the wrap above gives -1, which would make
        // RefreshPage start at a negative index.
        if (page < 0)
            page = 0;
    }
    RefreshPage();
}

int32_t LevelMenuA::GetPageCount()
{
    // Rounds up: 20 entries give 2 pages, 23 give 2 + 1 = 3, and 0 give none.
    return Div(entryCount, rowsPerPage) + (Rem(entryCount, rowsPerPage) > 0 ? 1 : 0);
}

void LevelMenuA::SetEntryCount(int32_t count)
{
    if (count > 0)
    {
        claimButtonTexture->set_enabled(true);
        GameState::Statics().recordIntB = count;
    }
    // Back to the first page, since the old page may lie past the end of a shorter list.
    page = 0;
    entryCount = count;
    RefreshPage();
}

void LevelMenuA::ClearRewards()
{
    GameState::Statics().recordIntB = 0;
    page = 0;
    entryCount = 0;
    // With entryCount 0 this hides each row and sets the label to "0 of 0".
    RefreshPage();
    claimButtonTexture->set_enabled(false);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LevelMenuA, "Assembly-CSharp", "Game", "LevelMenuA") {}
