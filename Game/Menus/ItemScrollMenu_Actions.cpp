// ItemScrollMenu's stage grid, mode tabs, input block, key-navigation grid
// and the actions its buttons and keys trigger.
#include "Game/Menus/ItemScrollMenu.h"

#include "Game/Menus/MenuSceneNames.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using KeltoEngine::Transform;
using KeltoEngine::Vector2;
using System::String;

namespace
{
constexpr int32_t kExtraMenuPage = 5;

// Language 4 has its own extra button, in a different navigator row. BuildNavigator and
// RefreshAfterPanel both ask here, so they agree on which texture and row to use.
bool UsesAltExtraButton() { return GameState::Statics().languageIndex == 4; }
} // namespace

// Makes one prefab instance per slot and moves it by shifting the insets and offsets of its parts,
// not its transform. Both arrays are created before the prefab is loaded, so they have their full
// length even when the load fails.
void ItemScrollMenu::BuildStageGrid()
{
    stageButtonObjects = Array<GameObject>::New(stageSlotCount);
    stageButtons = Array<TouchButton>::New(stageSlotCount);
    Ref<GameObject> prefab = As<GameObject>(
        KeltoEngine::Resources::Load(String::New(kStageButtonPrefab), TypeObjectOf<GameObject>()));
    if (!prefab)
    {
        Debug::LogError("ItemScrollMenu: no stage button prefab at "_s + String::New(kStageButtonPrefab));
        return;
    }
    for (int32_t i = 0; i < stageSlotCount; ++i)
    {
        // Slots fill line by line. With stageColumns 5, slot 7 gives column 2 and row 1, so dx is
        // two horizontal spacings plus the origin, and dy is one vertical spacing below it.
        const float column = static_cast<float>(Rem(i, stageColumns));
        const float row = static_cast<float>(Div(i, stageColumns));
        const float dx = stageGridSpacing.x * column + stageGridOrigin.x;
        const float dy = -stageGridSpacing.y * row + stageGridOrigin.y;
        Ref<GameObject> entry = KeltoEngine::Object::Instantiate(prefab);
        stageButtonObjects[i] = entry;
        entry->set_name(String::New(kStageButtonPrefix) + i);
        entry->get_transform()->set_parent(stageView->get_transform());
        Ref<Transform> parts = entry->get_transform();
        for (int32_t child = 0; child < parts->get_childCount(); ++child)
        {
            Ref<GameObject> part = parts->GetChild(child)->get_gameObject();
            Ref<GUITexture> texture = part->GetComponent<GUITexture>();
            if (texture)
            {
                const Rect r = texture->get_pixelInset();
                // The shift is added to the part's own inset, which keeps the arrangement of the
                // parts inside the prefab.
                texture->set_pixelInset(Rect(r.get_x() + dx, r.get_y() + dy, r.get_width(), r.get_height()));
                // Only the part with this name becomes the touch target; the other textures of the
                // entry are just drawn.
                if (part->get_name() == String::New(kStageTouchName))
                    stageButtons[i] = New<TouchButton>(texture);
                continue;
            }
            Ref<GUIText> label = part->GetComponent<GUIText>();
            if (label)
            {
                const Vector2 offset = label->get_pixelOffset();
                label->set_pixelOffset(Vector2(offset.x + dx, offset.y + dy));
                // Slots count from 0 but their labels from 1, so slot 0 shows "1".
                label->set_text(""_s + (i + 1));
            }
        }
    }
}

// The lock is the first thing UpdateDrag tests, so while it is set neither keys nor touches nor a
// pending scroll are handled. The banner shows exactly while input is free.
void ItemScrollMenu::SetInputBlocked(bool blocked)
{
    inputLocked = blocked;
    SetBannerVisible(!blocked);
    if (Debug::get_isDebugBuild())
        Debug::Log("ItemScrollMenu: input blocked "_s + blocked);
    // The actions that lock input also clear the navigator, so unlocking has to fill it again.
    if (!blocked)
        BuildNavigator();
}

void ItemScrollMenu::RefreshAfterPanel()
{
    // No tab has index -1, so SelectModeTab can't take its early return and redoes the whole setup
    // even though the mode is unchanged.
    shownMode = -1;
    SelectModeTab(GameState::Statics().currentMode);
    // The extra button of the screen's language comes back.
    const bool alt = UsesAltExtraButton();
    if (navigator)
        navigator->SetEntryEnabled(kSideColumn, alt ? kExtraAltRow : kExtraRow, true);
    Ref<GUITexture> extra = alt ? extraTextureAlt : extraTexture;
    if (extra)
        extra->get_gameObject()->SetActive(true);
}

// Switches the carousel to another mode. The order matters: the old mode's scroll is dealt with
// first, then currentMode changes, and everything after that reads the new mode.
void ItemScrollMenu::SelectModeTab(int32_t tab)
{
    if (tab == shownMode)
        return;
    GameState::StaticFields& s = GameState::Statics();
    // Back to card 0 of the mode shown so far, at once.
    pendingScroll = -scrollOffset[s.currentMode];
    EndTouch();
    shownMode = tab;
    s.currentMode = tab;
    // The images come in pairs, selected first. With three tabs and tab 1 chosen, the tabs take
    // images 1, 2 and 5.
    for (int32_t i = 0; i < modeTabTextures->Length(); ++i)
        modeTabTextures[i]->set_texture(modeTabImages[i == tab ? 2 * i : 2 * i + 1]);
    RefreshCards(false);
    const float pitch = Pitch();
    // The bound lies just under half a pitch beyond the last card, so snapping can't pick a card
    // past it. With pitch 100 and 4 cards it is -349, and -3.49 still rounds to card 3.
    minScroll = -(pitch * static_cast<float>(ChapterCount() - 1) + pitch / 2 - 1);
    ScrollToCard(selectedChapter[tab]);
}

// Refills the navigator from the tabs, cards, stage buttons and side buttons, so these must exist
// first. The cell tables hold row then column, while AddEntry takes column then row, hence index 1
// before index 0.
void ItemScrollMenu::BuildNavigator()
{
    if (!navigator)
        return;
    navigator->Reset();
    for (int32_t i = 0; i < modeTabTextures->Length(); ++i)
        navigator->AddEntry(modeTabTextures[i]->get_gameObject(), tabNavCells[i][1], tabNavCells[i][0]);
    for (int32_t i = 0; i < chapterCards->Length(); ++i)
        navigator->AddEntry(chapterCards[i], cardNavCells[i][1], cardNavCells[i][0]);
    for (int32_t i = 0; i < stageButtonObjects->Length(); ++i)
        navigator->AddEntry(stageButtonObjects[i], stageNavCells[i][1], stageNavCells[i][0]);
    navigator->AddEntry(backTexture->get_gameObject(), kSideColumn, kBackRow);
    // Only the extra button of the screen's language is there, and only
    // while it shows.
    const bool alt = UsesAltExtraButton();
    Ref<GUITexture> extra = alt ? extraTextureAlt : extraTexture;
    if (extra)
        navigator->AddEntryWithState(extra->get_gameObject(), kSideColumn, alt ? kExtraAltRow : kExtraRow,
                                     extra->get_gameObject()->get_activeSelf());
    navigator->RecountColumns();
    navigator->RecountRows(kTabColumn);
    // The cursor starts on the tab of the current mode, not on the first one.
    navigator->Select(kTabColumn, tabNavCells[GameState::Statics().currentMode][0]);
}

// In the card column the given row is ignored and the mode's selected chapter is used, which is
// why callers simply pass 0. The cursor therefore can't drift from the card in the middle.
void ItemScrollMenu::NavigatorSelect(int32_t column, int32_t row)
{
    if (!navigator)
        return;
    if (column == kCardColumn)
        navigator->Select(kCardColumn, selectedChapter[GameState::Statics().currentMode]);
    else
        navigator->Select(column, row);
    navigator->RecountRows(column);
}

// A card's index is its row. RefreshCardsCore switches off the cards beyond the mode's chapter
// count, and this carries that over to the navigator.
void ItemScrollMenu::SetChapterEntriesEnabled(int32_t column)
{
    if (!navigator)
        return;
    for (int32_t i = 0; i < chapterCards->Length(); ++i)
        navigator->SetEntryEnabled(column, i, chapterCards[i]->get_activeSelf());
}

void ItemScrollMenu::OnModeTab(int32_t tab)
{
    PlaySound(kClickSound);
    SelectModeTab(tab);
}

// view is tested again after LeaveOrReturn: the first test locks input when leaving from the
// chapter view, the second puts the cursor on the selected card if the chapter view is showing
// afterwards.
void ItemScrollMenu::OnBack()
{
    PlaySound(kBackSound);
    if (navigator && view == ChapterView)
    {
        inputLocked = true;
        navigator->Clear();
    }
    LeaveOrReturn();
    if (navigator && view == ChapterView)
        NavigatorSelect(kCardColumn, 0);
}

// Mode 0 only swaps the chapter view for the stage view and keeps input open. The other modes lock
// input, record the chapter and load a scene.
void ItemScrollMenu::OpenChapter()
{
    GameState::StaticFields& s = GameState::Statics();
    const int32_t mode = s.currentMode;
    const int32_t chapter = selectedChapter[mode];
    if (s.chapterUnlocksByMode[mode][chapter] == 0)
    {
        OnLockedEntry(true);
        return;
    }
    PlaySound(kClickSound);
    TintCard(chapter, GuiPalette::Statics().tint0);
    if (Debug::get_isDebugBuild())
        Debug::Log("ItemScrollMenu: open chapter "_s + chapter);
    if (mode == 0)
    {
        view = Statics().StageView;
        chapterView->SetActiveRecursively(false);
        stageView->SetActiveRecursively(true);
        // Must follow the recursive activation, which turns on every slot; this call then hides
        // the slots the chapter has no stages for.
        RefreshStageButtons();
        if (navigator)
            NavigatorSelect(kStageColumn, 0);
        return;
    }
    // Locked before the load starts, so no further key or touch is acted on while this scene is
    // still running.
    inputLocked = true;
    if (navigator)
        navigator->Clear();
    s.chapterByMode[mode] = chapter;
    s.currentStage = 0;
    SetBannerVisible(false);
    if (mode == 1)
    {
        s.seekNextStageOnReturn = false;
        LoadScene(String::New(kPreBattleSceneName));
    }
    else
    {
        LoadScene(s.sceneNamesByMode[2][chapter]);
    }
}

// Doesn't check that the stage is open; both callers do so through StageState. The stage and
// chapter are stored in GameState before the scene is loaded.
void ItemScrollMenu::StartStage(int32_t stage)
{
    GameState::StaticFields& s = GameState::Statics();
    PlaySound(kClickSound);
    inputLocked = true;
    if (navigator)
        navigator->Clear();
    s.currentStage = stage;
    s.chapterByMode[s.currentMode] = selectedChapter[s.currentMode];
    SetBannerVisible(false);
    s.seekNextStageOnReturn = false;
    LoadScene(String::New(kPreBattleSceneName));
}

void ItemScrollMenu::OpenExtraMenu()
{
    GameState::StaticFields& s = GameState::Statics();
    PlaySound(kClickSound);
    inputLocked = true;
    if (navigator)
        navigator->Clear();
    SetBannerVisible(false);
    s.nextMenuPage = kExtraMenuPage;
    // Read before the load, while the loaded level is still this one.
    s.previousSceneName = KeltoEngine::Application::get_loadedLevelName();
    LoadScene(String::New(kExtraMenuSceneName));
}

// Callers pass true for a locked chapter and false for a locked stage.
void ItemScrollMenu::OnLockedEntry(bool) {}
} // namespace Game
