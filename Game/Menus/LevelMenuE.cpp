/*
 * Drives a profile screen that switches between a name page and an emblem card, and writes changed
 * emblems back when the player leaves. Start links the record screen, loads the own record into
 * the card and hides the card; Update then polls the back key and three buttons. Names travel from
 * the name entry through OnNameEntered to the record screen, with busy set meanwhile, while emblem
 * changes stay in the card until SaveAndLeave reads them.
 */
#include "Game/Menus/LevelMenuE.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Effects/Audio/KeptSourceSound.h"
#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Effects/Records/RecordScreen.h"
#include "Game/Menus/LevelMenuD.h"
#include "Game/Menus/MenuSceneNames.h"
#include "Game/Menus/RecordMenuParts.h"
#include "Game/Menus/TextInputPanel.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/YieldInstructions.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using System::String;

namespace
{
constexpr int32_t kProfileAcceptSound = 0;
constexpr int32_t kProfileLeaveSound = 3;
constexpr int32_t kRecordSection = 11;
} // namespace

// Only the value 1 counts as registered; with any other value the name entry is opened.
bool LevelMenuE::NameRegistered() { return GameState::Statics().recordIntD == 1; }

void LevelMenuE::LoadTitleScene()
{
    KeltoEngine::Application::LoadLevel(FadePanel::ResolveSceneName(String::New(kTitleSceneName)));
}

void LevelMenuE::Start()
{
    soundPlayer = As<SoundPlayer>(GetComponent(String::New(kSoundPlayerClassName)));
    // The scene links the screen to its record panel only: a panel without
    // this screen's kind of owner answers to this screen.
    if (recordBook && !recordBook->bonusPanel)
        recordBook->bonusPanel = this;
    doneButton = New<TouchButton>(doneButtonTexture);
    nameTabButton = New<TouchButton>(nameTabTexture);
    emblemTabButton = New<TouchButton>(emblemTabTexture);
    if (nameEntry)
        nameEntry->SetOpen(!NameRegistered());
    if (card)
    {
        // Written to the field only: the card's own Start reads it when it enables the arrow
        // textures.
        card->editable = true;
        card->SetRecord(GameState::LoadOwnRecord());
    }
    // The card is filled before it is hidden, so the emblem page already has its record when its
    // tab is first pressed.
    ShowCard(false);
}

void LevelMenuE::Update()
{
    if (busy)
        return;
    if (GuiUtil::IsBackPressed())
    {
        StartCoroutine_Auto(SaveAndLeave());
        // Returning here keeps a done press in the same frame from starting the leaving sequence a
        // second time.
        return;
    }
    if (ButtonFires(doneButton))
        StartCoroutine_Auto(SaveAndLeave());
    if (ButtonFires(nameTabButton))
        ShowNameTab();
    if (ButtonFires(emblemTabButton))
        ShowEmblemTab();
}

void LevelMenuE::SetBusy(bool value)
{
    busy = value;
    if (nameEntry)
        nameEntry->SetLocked(value);
}

void LevelMenuE::PlaySound(int32_t clip) { soundSource = PlayOnKeptSource(soundPlayer, soundSource, clip); }

Enumerator LevelMenuE::SaveAndLeave()
{
    PlaySound(kProfileLeaveSound);
    // Without a card nothing can have changed; the screen must still let
    // the player leave.
    if (!card || !card->IsChanged())
    {
        LoadTitleScene();
        co_return;
    }
    // The service takes the badge (second picture) before the icon.
    if (recordBook)
        recordBook->SubmitProfile(System::Int32::ToString(card->secondIndex),
                                  System::Int32::ToString(card->firstIndex));
    // The rest runs a second later, when the coroutine resumes. The steps below also run without a
    // record screen, so the change is then still stored locally.
    co_yield New<KeltoEngine::WaitForSeconds>(kSendPause);
    // Read after the pause, so the two indices are put into the record as it stands now and its
    // other fields keep their current values.
    Ref<RecordEntry> own = GameState::LoadOwnRecord();
    own->iconIndex = card->firstIndex;
    own->badgeIndex = card->secondIndex;
    GameState::StoreOwnRecord(own);
    GameState::SyncSection(kRecordSection, true);
    // Storing, syncing and flushing all come before the scene load, which ends this screen.
    GameState::FlushSaveStore();
    LoadTitleScene();
}

void LevelMenuE::ShowNameTab()
{
    PlaySound(kProfileAcceptSound);
    ShowCard(false);
    ShowNameEntry(true);
    // Showing the page again does not reopen the entry for a player whose name is already
    // registered.
    SetClaimButtonVisible(!NameRegistered());
}

void LevelMenuE::ShowEmblemTab()
{
    PlaySound(kProfileAcceptSound);
    ShowCard(true);
    ShowNameEntry(false);
}

void LevelMenuE::ShowNameEntry(bool show)
{
    if (nameEntry)
        nameEntry->get_gameObject()->SetActiveRecursively(show);
}

void LevelMenuE::ShowCard(bool show)
{
    if (card)
        card->get_gameObject()->SetActiveRecursively(show);
}

void LevelMenuE::OnNameEntered(Ref<String> name)
{
    // Only the record screen's reply clears busy: without one the screen
    // would stay blocked for good, so it stays free.
    if (!recordBook)
    {
        SetBusy(false);
        return;
    }
    // Set before the request goes out, so that a reply arriving during the call could still clear
    // it.
    SetBusy(true);
    recordBook->ClaimBonus(name);
}

void LevelMenuE::SetClaimButtonVisible(bool show)
{
    if (nameEntry)
        nameEntry->SetOpen(show);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LevelMenuE, "Assembly-CSharp", "Game", "LevelMenuE") {}
