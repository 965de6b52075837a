// The upgrade panel's set-up, showing and hiding, saving and the way to the
// next stage.
#include "Game/State/GameGlobals.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using KeltoEngine::Application;
using KeltoEngine::Color;
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using KeltoEngine::GUITexture;
using KeltoEngine::Vector2;
using System::String;

// Runs the upgrade panel from its set-up to the moment it is left. Awake gathers the controller,
// stage screen, buttons, profile and input helpers that ShowPanel relies on, so SetUpPanel has to
// run before the first show. ShowPanel turns the equipped slots into entries and refills the
// navigator's grid. The panel is left through ClosePanel, whose coroutine returns to the stage
// screen, or through GoToNextStage, which loads a scene when there is a next stage; both block
// input, clear the navigator and save. Input starts blocked, so UpdatePanel does nothing until a
// show or SetInputBlocked(false).
void GameGlobals::ctor()
{
    entryObjects = Array<GameObject>::New(3);
    entryButtons = Array<ShopItemButton>::New(3);
    inputBlocked = true;
}

void GameGlobals::Awake() { SetUpPanel(); }
void GameGlobals::Start() { FindPlayerController(); }
void GameGlobals::Update() { UpdatePanel(); }

void GameGlobals::SetUpPanel()
{
    battleController = battleControllerObject->GetComponent<BattleController>();
    if (Ref<GameObject> tagged = GameObject::FindWithTag(String::New(kStageScreenTag)))
        stageScreen = tagged->GetComponent<ResultScreen>();
    else if (Debug::get_isDebugBuild())
        Debug::LogError("GameGlobals: no object tagged "_s + String::New(kStageScreenTag) + " holds the stage screen"_s);
    backButton = New<TouchButton>(backTexture);
    nextButton = New<TouchButton>(nextTexture);
    // These three are taken once and kept. A null navigator is a normal state: the panel then
    // works by touch alone, and the methods here test for it before use.
    profile = GameState::GetPlayerProfile();
    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
}

void GameGlobals::FindPlayerController()
{
    playerController = PlayerController::FindTagged("GameGlobals: no player controller; the panel plays no sounds");
}

void GameGlobals::PlayPanelSound(int32_t index)
{
    if (playerController)
        playerController->AddWeaponSound(index);
}

// Returns the first match, or null, in which case ShowPanel adds no cell for that row.
Ref<GameObject> GameGlobals::FindHighlight(const Ref<GameObject>& entry)
{
    // Inactive entries are searched too, so a hidden entry still gets its
    // (disabled) cell.
    Ref<Array<GUITexture>> textures = entry->FindComponentsInChildren<GUITexture>(true);
    for (int32_t i = 0; i < textures->Length(); ++i)
    {
        Ref<GameObject> object = textures[i]->get_gameObject();
        // The flag tested is the object's own, so an enabled highlight inside a hidden entry still
        // counts. The entry object itself is accepted even when inactive.
        if (object->get_name() == String::New(kHighlightName) && (object == entry || object->get_activeSelf()))
            return object;
    }
    return nullptr;
}

void GameGlobals::ShowPanel(bool active)
{
    inputBlocked = !active;
    panelRoot->SetActive(active);
    if (!active)
        return;

    const bool nextStage = stageScreen->hasNextStage;
    if (nextStage)
        nextStageLabel->set_text(GameState::GetNextStageLabel());
    else
        nextTexture->get_gameObject()->SetActive(false);

    // Slot 1 never has an entry here; empty slots are skipped.
    Ref<Array<int32_t>> equipped = profile->equippedItems;
    // The next free entry, which trails the slot number once a slot is skipped. With equipped
    // items {4, -1, -1, 7}, slot 0 fills entry 0, slot 3 fills entry 1, and entry 2 is hidden
    // below. At most three slots besides slot 1 may be filled, one for each entry object.
    int32_t filled = 0;
    for (int32_t slot = 0; slot < equipped->Length(); ++slot)
    {
        if (slot == 1 || equipped[slot] == -1)
            continue;
        Ref<ShopItemButton> entry = entryObjects[filled]->GetComponent<ShopItemButton>();
        entryButtons[filled] = entry;
        entry->category = slot;
        entry->itemIndex = equipped[slot];
        entry->Refresh();
        ++filled;
    }
    // Only the objects are hidden; entryButtons may still hold a button from an earlier show. Code
    // reading that array therefore also checks that the entry object is active.
    for (int32_t i = filled; i < entryObjects->Length(); ++i)
        entryObjects[i]->SetActive(false);
    RefreshCurrencyLabel();

    if (!navigator)
        return;
    navigator->Reset();
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    // Pressed or highlighted tints left from before go; dimmed ones stay.
    for (int32_t i = 0; i < entryObjects->Length(); ++i)
    {
        if (!entryObjects[i]->get_activeSelf())
            continue;
        Ref<Array<GUITexture>> textures = entryObjects[i]->FindComponentsInChildren<GUITexture>(false);
        for (int32_t k = 0; k < textures->Length(); ++k)
            if (textures[k]->get_color() != palette.tint5)
                textures[k]->set_color(palette.tint0);
    }
    for (int32_t row = 0; row < 3; ++row)
    {
        Ref<GameObject> highlight = FindHighlight(entryObjects[row]);
        if (!highlight)
            continue;
        if (row < 2)
            navigator->AddEntry(highlight, 0, row);
        else
            navigator->AddEntryWithState(highlight, 0, row, entryObjects[row]->get_activeSelf());
    }
    navigator->AddEntry(backTexture->get_gameObject(), 1, 0);
    navigator->AddEntryWithState(nextTexture->get_gameObject(), 1, 1, nextStage);
    navigator->RecountColumns();
    navigator->RecountRows(0);
    navigator->Select(0, 0);
}

Enumerator GameGlobals::CloseRoutine()
{
    // Saving precedes the yield, so the progress is written before the panel goes away. ClosePanel
    // has already blocked input, which keeps the panel from reacting during the frame in between.
    SaveProgress();
    backButton->ResetColor(GuiPalette::Statics().tint0);
    co_yield nullptr;
    ShowPanel(false);
    stageScreen->Show(true);
}

// A plain flag, not a count: one call with false lifts the block whoever set it, and ShowPanel
// overwrites it.
void GameGlobals::SetInputBlocked(bool blocked) { inputBlocked = blocked; }

void GameGlobals::RefreshCurrencyLabel()
{
    shownCurrency = GameState::GetCurrency();
    currencyLabel->set_text(System::Int32::ToString(shownCurrency));
    currencyLabel->get_material()->set_color(shownCurrency == 0 ? Color(1, 0, 0, 1) : Color(1, 1, 1, 1));
}

void GameGlobals::SaveProgress()
{
    // The flush comes last so that the file takes in both sections just synced.
    GameState::SyncSection(5, true);
    GameState::SyncSection(4, true);
    GameState::FlushSaveStore();
}

void GameGlobals::GoToNextStage()
{
    // Without a next stage the zero position would make the first stage of
    // the first chapter current and send the player back there.
    const Vector2 next = GameState::FindNextStage();
    // A zero position means that no next stage was found. This test stays ahead of the block, the
    // sound and the save, so the panel remains usable after a refusal.
    if (!(next != Vector2::get_zero()))
    {
        if (Debug::get_isDebugBuild())
            Debug::LogError("GameGlobals: there is no next stage; the current stage stays and the panel open"_s);
        return;
    }
    inputBlocked = true;
    PlayPanelSound(kMoveSound);
    if (navigator)
        navigator->Clear();
    stageScreen->SetBannerVisible(BoxValue(false));
    battleController->RestoreTimeScale();
    // Saved before SetCurrentStage, so this flush does not include changes made by that call.
    SaveProgress();
    GameState::SetCurrentStage(next.x, next.y);
    GameState::StaticFields& s = GameState::Statics();
    // Looked up after SetCurrentStage, so it uses the mode and chapter in force from then on. Mode
    // 0 with chapter 2, for example, gives "Chapter3", as chapters count from 0.
    Ref<String> scene = s.sceneNamesByMode[s.currentMode][s.chapterByMode[s.currentMode]];
    // The plain name: a tablet variant loaded differs and takes the fade,
    // which resolves it to the same scene.
    if (scene == Application::get_loadedLevelName())
        Application::LoadLevel(scene);
    else
        s.instance->fadePanel->LoadSceneDelayed(scene, kFadeSeconds);
}

void GameGlobals::ClosePanel()
{
    // Blocked before the coroutine starts, so a second key press or tap in a later frame cannot
    // start another close.
    inputBlocked = true;
    PlayPanelSound(kBackSound);
    if (navigator)
        navigator->Clear();
    StartCoroutine_Auto(CloseRoutine());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GameGlobals, "Assembly-CSharp", "Game", "GameGlobals") {}
