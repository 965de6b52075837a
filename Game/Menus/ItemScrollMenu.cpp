// ItemScrollMenu's defaults, its start-up and its small operations: sound,
// banner, touch state and the back action.
#include "Game/Menus/ItemScrollMenu.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Menus/EquipmentPanel.h"
#include "Game/Menus/MenuSceneNames.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/ScreenScale.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Vector2;
using System::String;

namespace
{
using Ints = Array<int32_t>;
using Names = Array<String>;

// Row count of the tables indexed by mode: scrollOffset, and selectedChapter until Start replaces
// it.
constexpr int32_t kModes = 3;
constexpr int32_t kNavSlots = 10;
constexpr float kLeaveDelay = 0.5f;

// Rows 0 and 1 share their names: the two modes play the same chapters.
Ref<Array<Names>> NameTable(const char* cardPrefix, const char* bonusPrefix)
{
    // One array object serves as rows 0 and 1, so a write through either row shows in both. Each
    // call builds fresh arrays, so tables from different calls share nothing. The prefix
    // "ChapterCard" gives "ChapterCard1" to "ChapterCard8".
    Ref<Names> chapters = Names::New(8);
    for (int32_t chapter = 0; chapter < 8; ++chapter)
        chapters[chapter] = String::New(cardPrefix) + (chapter + 1);
    Ref<Names> bonus = Names::New({String::New(bonusPrefix) + 1, String::New(bonusPrefix) + 2});
    return Array<Names>::New({chapters, chapters, bonus});
}

// Each cell is {row, column}, row first: Cells(10, 2) runs from {0, 2} to {9, 2}.
Ref<Array<Ints>> Cells(int32_t count, int32_t column)
{
    Ref<Array<Ints>> cells = Array<Ints>::New(count);
    for (int32_t i = 0; i < count; ++i)
        cells[i] = Ints::New({i, column});
    return cells;
}

// Tolerates an empty field, which Awake relies on for the extra button the current language does
// not use.
void SetActiveOf(const Ref<GUITexture>& texture, bool active)
{
    if (texture)
        texture->get_gameObject()->SetActive(active);
}
} // namespace

void ItemScrollMenu::cctor()
{
    StaticFields& s = Statics();
    s.StageView = 1;
    s.unlockedCardImages = NameTable("ChapterCard", "BonusCard");
}

void ItemScrollMenu::ctor()
{
    chapterCards = Array<GameObject>::New(7);
    modeTabTextures = Array<GUITexture>::New(3);
    modeTabImages = Array<KeltoEngine::Texture2D>::New(6);
    shownMode = -1;
    // The pixel values here are unscaled; Start multiplies them by the layout scale, except
    // scaleFalloff.
    dragThreshold = 8.0f;
    flickThreshold = 20.0f;
    longPressTime = 0.75f;
    cardWidth = 252.0f;
    cardGap = 32.0f;
    centerScale = 1.0f;
    sideScale = 0.6f;
    scaleFalloff = 2.0f;
    velocityFactor = 1.0f;
    scrollOffset = Array<float>::New(kModes);
    touchFingerId = -1;
    stageSlotCount = 10;
    stageColumns = 5;
    stageButtonObjects = Array<GameObject>::New(10);
    stageGridSpacing = Vector2(184, 200);
    view = ChapterView;
    selectedChapter = Ints::New(kModes);
    lockedCardImages = NameTable("ChapterCardLocked", "BonusCardLocked");
    // Chapter 0 opens with the game, so its hint is chapter 1's.
    unlockHintImages = NameTable("UnlockHint", "BonusHint");
    // Index 0 now holds "UnlockHint2". Rows 0 and 1 are the same array, so mode 1 gets the change
    // too.
    unlockHintImages[0][0] = unlockHintImages[0][1];
    lockBadgeImage = "LockBadge"_s;
    lockBadgeImageMode1 = "LockBadgeB"_s;
    infoLineLength = 36;
    // Tab order is not row order: tab 1 sits in row 2 and tab 2 in row 1.
    tabNavCells = Array<Ints>::New({Ints::New({0, 0}), Ints::New({2, 0}), Ints::New({1, 0})});
    cardNavCells = Cells(kNavSlots, 1);
    stageNavCells = Cells(kNavSlots, 2);
}

void ItemScrollMenu::Awake()
{
    modeTabButtons = Array<TouchButton>::New(modeTabTextures->Length());
    for (int32_t i = 0; i < modeTabTextures->Length(); ++i)
        modeTabButtons[i] = New<TouchButton>(modeTabTextures[i]);
    backButton = New<TouchButton>(backTexture);
    ownInset = GetComponent<GUITexture>()->get_pixelInset();
    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
    // Only one of the two extra buttons gets a TouchButton; the other stays null here, so code
    // using them must check. In language 4 extraTextureAlt has to be assigned, as there is no
    // lookup by name for it.
    if (GameState::Statics().languageIndex == 4)
    {
        SetActiveOf(extraTexture, false);
        extraButtonAlt = New<TouchButton>(extraTextureAlt);
        // Shown while some chapter of mode 1 is still locked.
        extraTextureAlt->get_gameObject()->SetActive(!AreAllEntriesSet());
        return;
    }
    SetActiveOf(extraTextureAlt, false);
    if (!extraTexture)
    {
        extraTexture = GameObject::Find(String::New(kExtraButtonObject))->GetComponent<GUITexture>();
        if (Debug::get_isDebugBuild())
            Debug::LogWarning("ItemScrollMenu: no extra button set, using the object "_s + String::New(kExtraButtonObject));
    }
    extraButton = New<TouchButton>(extraTexture);
    extraTexture->get_gameObject()->SetActive(!AreAllEntriesSet());
}

void ItemScrollMenu::Start()
{
    GameState::StaticFields& s = GameState::Statics();
    // Does two jobs: it opens the chapters earned by rating and returns the total to show. It has
    // to precede RefreshCards and SelectModeTab, which draw the lock badges.
    starTotalText->set_text(""_s + GameState::UnlockChaptersByStars());
    const float scale = ScreenScale::GetScale();
    // The scaling multiplies the fields in place, so it may run only once per screen object.
    dragThreshold *= scale;
    flickThreshold *= scale;
    cardWidth *= scale;
    cardGap *= scale;
    // Pitch() reads the card sizes scaled just above. At scale 1 the pitch is 252 + 32 = 284,
    // which gives a radius of 142 and a maxScroll of 141; stopping one pixel short of half a pitch
    // keeps card 0 the nearest card at the right-hand limit.
    fullScaleRadius = Pitch() / 2;
    maxScroll = Pitch() / 2 - 1;
    RefreshCards(true);
    stageGridOrigin = Vector2(stageGridOrigin.x * scale, stageGridOrigin.y * scale);
    stageGridSpacing = Vector2(stageGridSpacing.x * scale, stageGridSpacing.y * scale);
    // Copied element by element, so browsing chapters leaves GameState's own array untouched.
    selectedChapter = Ints::New(s.chapterByMode->Length());
    for (int32_t mode = 0; mode < s.chapterByMode->Length(); ++mode)
        selectedChapter[mode] = s.chapterByMode[mode];
    if (Debug::get_isDebugBuild())
        Debug::Log("ItemScrollMenu: chapter "_s + s.chapterByMode[s.currentMode]);
    // The grid needs the scaled origin and spacing. Its buttons are created under the stage view,
    // so the recursive hide comes after and covers them too.
    BuildStageGrid();
    stageView->SetActiveRecursively(false);
    SetBannerVisible(true);
    // A missing component leaves this null, and PlaySound then returns at once.
    soundList = As<SoundPlayer>(GetComponent(String::New(kSoundComponent)));
    const bool texts = s.languageIndex == 0;
    titleText->set_enabled(texts);
    titleShadowText->set_enabled(texts);
    infoText->set_enabled(texts);
    infoShadowText->set_enabled(texts);
    titleImage->set_enabled(!texts);
    infoImage->set_enabled(!texts);
    SelectModeTab(s.currentMode);
    if (equipmentPanel)
    {
        if (GameState::ClaimDailyDraw())
        {
            // The recursive activation switches on everything below the panel's object, so the
            // result state is set after it. Blocking input also hides the banner shown earlier in
            // Start.
            equipmentPanel->get_gameObject()->SetActiveRecursively(true);
            equipmentPanel->SetResultShown(false);
            SetInputBlocked(true);
        }
        else
        {
            equipmentPanel->get_gameObject()->SetActiveRecursively(false);
        }
    }
    // Runs after the mode is selected, because the cursor starts on the current mode's tab.
    BuildNavigator();
}

void ItemScrollMenu::PlaySound(int32_t index)
{
    if (!soundList)
        return;
    // If Play returns no source, the field stays null and the next call tries Play again.
    if (!soundSource)
        soundSource = soundList->Play(index);
    else
        soundList->PlayOn(soundSource, index);
}

void ItemScrollMenu::SetBannerVisible(bool visible)
{
    if (visible)
        GameState::ShowBanner();
    else
        GameState::HideBanner();
}

void ItemScrollMenu::ResetTouch()
{
    // The pending scroll is left alone, so a snap started in EndTouch carries on after this reset.
    touchFingerId = -1;
    touchAnchor = Vector2(0, 0);
    touchDelta = Vector2(0, 0);
    isDragging = false;
    holdTime = 0;
    isLongPress = false;
}

void ItemScrollMenu::EndTouch()
{
    // The order matters: the remaining scroll is applied first so that the snap measures from the
    // final offset, and isDragging is read before ResetTouch clears it.
    ApplyScroll(false);
    if (isDragging)
        SnapToNearest();
    ResetTouch();
}

void ItemScrollMenu::LeaveOrReturn()
{
    // The stage view is left without a scene load, and the banner stays as it is.
    if (view == Statics().StageView)
    {
        view = ChapterView;
        chapterView->SetActiveRecursively(true);
        stageView->SetActiveRecursively(false);
        return;
    }
    SetBannerVisible(false);
    LoadScene(String::New(kTitleSceneName));
}

bool ItemScrollMenu::AreAllEntriesSet()
{
    // Counts the leading flags equal to 1 and compares that with the length: {1, 1, 0, 1} stops at
    // i = 2, and 2 is not 4, so the result is false.
    Ref<Ints> flags = GameState::Statics().chapterUnlocksByMode[1];
    int32_t i = 0;
    while (i < flags->Length() && flags[i] == 1)
        ++i;
    return i == flags->Length();
}

int32_t ItemScrollMenu::ChapterCount()
{
    GameState::StaticFields& s = GameState::Statics();
    return s.chapterUnlocksByMode[s.currentMode]->Length();
}

// Computed on each call, so it gives unscaled pixels until Start has scaled both fields.
float ItemScrollMenu::Pitch() { return cardWidth + cardGap; }

void ItemScrollMenu::LoadScene(Ref<String> scene)
{
    // The load is delayed, so this returns at once and the screen keeps running in the meantime.
    GameState::Statics().instance->fadePanel->LoadSceneDelayed(scene, kLeaveDelay);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ItemScrollMenu, "Assembly-CSharp", "Game", "ItemScrollMenu") {}
