#pragma once
// Game.ItemScrollMenu: the chapter and stage select screen of the three
// modes, on the root object of its menu scene. The chapter view shows the
// mode tabs, a carousel of chapter cards (card i shows chapter i of the
// mode), the centred chapter's title and description, the total rating, a
// back button and an extra button; the stage view a grid of stage buttons
// of the opened mode-0 chapter. A banner shows while the screen is open, and
// once per daily period the prize-draw panel opens over it with the
// screen's input locked until the panel closes.
//
// Geometry: every card is authored at the carousel's centre; the start-up
// spreads card i by i x pitch (pitch = cardWidth + cardGap) to the right,
// and card k is centred when scrollOffset[mode] = -k x pitch. The offset of
// a mode stays within minScroll..maxScroll. Each card part with a GUI
// texture carries a GuiElementLayout, the toolkit's layout component, which
// has recorded its authored centre (designX) before the screen starts.
//
// Texts show as GUI texts in language 0 and as pictures in every other.
// The operations index the cards, the stage slots and the picture tables by
// mode, chapter and stage without further checks: the scene and the data
// set keep to 8, 8 and 2 chapters and at most stageSlotCount stages.
//
// Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Input/Touch.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
class AudioSource;
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class EquipmentPanel;
class GridNavigator;
class KeyInputController;
class SoundPlayer;

class ItemScrollMenu : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ItemScrollMenu, KeltoEngine::ScriptBehaviour)

public:
    // The fixed names of the scene and the data set.
    // Card parts: the picture, the lock badge and the unlock hint.
    static constexpr const char* kCardPictureName = "Picture";
    static constexpr const char* kCardLockBadgeName = "LockBadge";
    static constexpr const char* kCardUnlockHintName = "UnlockHint";
    // Stage button parts: the touch area, the lock mark, the star marks and
    // the number label (a GUI text).
    static constexpr const char* kStageTouchName = "Button";
    static constexpr const char* kStageLockName = "LockMark";
    static constexpr const char* kStageStar1Name = "Star1";
    static constexpr const char* kStageStar2Name = "Star2";
    static constexpr const char* kStageStar3Name = "Star3";
    static constexpr const char* kStageNumberName = "Number";
    // The stage button prefab and the name prefix of its instances.
    static constexpr const char* kStageButtonPrefab = "Menus/StageButton";
    static constexpr const char* kStageButtonPrefix = "StageButton";
    // The resource folder of the card pictures, lock badges and hints.
    static constexpr const char* kCardPictureFolder = "Menus/Cards/";
    // The object that holds the extra button when the field is empty.
    static constexpr const char* kExtraButtonObject = "ExtraButton";
    // The component class the screen plays its sounds with.
    static constexpr const char* kSoundComponent = "SoundPlayer";
    // The navigator's columns: tabs, cards, stage buttons, and the side
    // buttons by row (back, the extra button of language 4, the extra one).
    static constexpr int32_t kTabColumn = 0;
    static constexpr int32_t kCardColumn = 1;
    static constexpr int32_t kStageColumn = 2;
    static constexpr int32_t kSideColumn = 3;
    static constexpr int32_t kBackRow = 0;
    static constexpr int32_t kExtraAltRow = 1;
    static constexpr int32_t kExtraRow = 2;
    // Sounds: an action's click and the back sound.
    static constexpr int32_t kClickSound = 0;
    static constexpr int32_t kBackSound = 1;

    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, chapterCards);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, titleText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, titleShadowText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, titleImage);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, infoText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, infoShadowText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, infoImage);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, backTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, starTotalText);
    // Used unless the language is 4; looked up by kExtraButtonObject when
    // empty.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, extraTexture);
    KELTO_FIELD(public, Ref<TouchButton>, extraButton);
    // Tab i selects mode i; images 2i (tab i selected) and 2i + 1 (not).
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, modeTabTextures);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture2D>>, modeTabImages);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, modeTabButtons);
    // The mode whose cards are shown; -1 none yet.
    KELTO_FIELD(public, int32_t, shownMode);
    // Pixels (x layout scale at start) and seconds of the input step.
    KELTO_FIELD(public, float, dragThreshold);
    KELTO_FIELD(public, float, flickThreshold);
    KELTO_FIELD(public, float, longPressTime);
    // Pixels, x layout scale at start; pitch = cardWidth + cardGap.
    KELTO_FIELD(public, float, cardWidth);
    KELTO_FIELD(public, float, cardGap);
    // A card part within fullScaleRadius of its authored centre has
    // centerScale, beyond it the scale falls to sideScale over scaleFalloff
    // pixels (not layout-scaled).
    KELTO_FIELD(public, float, centerScale);
    KELTO_FIELD(public, float, sideScale);
    KELTO_FIELD(public, float, fullScaleRadius);
    KELTO_FIELD(public, float, scaleFalloff);
    KELTO_FIELD(public, float, velocityFactor);
    // Per mode, pixels: 0 centres card 0, -k x pitch card k.
    KELTO_FIELD(public, Ref<Array<float>>, scrollOffset);
    KELTO_FIELD(public, bool, isDragging);
    KELTO_FIELD(public, bool, isLongPress);
    // A scroll of pendingScroll (pixels; positive moves the cards right) is
    // to be applied, eased over frames or at once.
    KELTO_FIELD(public, bool, scrollPending);
    KELTO_FIELD(public, bool, scrollEased);
    KELTO_FIELD(public, float, pendingScroll);
    // The distance the last ApplyScroll moved.
    KELTO_FIELD(public, float, frameStep);
    KELTO_FIELD(public, float, minScroll);
    KELTO_FIELD(public, float, maxScroll);
    // Card 0's picture inset at offset 0: the touch area of the centred card.
    KELTO_FIELD(public, KeltoEngine::Rect, firstCardInset);
    KELTO_FIELD(public, int32_t, touchFingerId);
    KELTO_FIELD(public, KeltoEngine::Vector2, touchAnchor);
    KELTO_FIELD(public, KeltoEngine::Vector2, touchDelta);
    KELTO_FIELD(public, float, holdTime);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, chapterView);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, stageView);
    KELTO_FIELD(public, Ref<TouchButton>, backButton);
    // The stage grid: stageSlotCount buttons, stageColumns (at least 1) a
    // row, from stageGridOrigin with stageGridSpacing (pixels, x layout
    // scale at start).
    KELTO_FIELD(public, int32_t, stageSlotCount);
    KELTO_FIELD(public, int32_t, stageColumns);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, stageButtonObjects);
    // Null where a slot's prefab lacks its touch area.
    KELTO_FIELD(public, Ref<Array<TouchButton>>, stageButtons);
    KELTO_FIELD(public, KeltoEngine::Vector2, stageGridOrigin);
    KELTO_FIELD(public, KeltoEngine::Vector2, stageGridSpacing);
    // ChapterView or StageView.
    KELTO_FIELD(public, int32_t, view);
    // The screen's working copy of GameState::chapterByMode, written back
    // when a stage or chapter starts.
    KELTO_FIELD(public, Ref<Array<int32_t>>, selectedChapter);
    // The screen object's own GUI texture inset: the carousel's touch area.
    KELTO_FIELD(public, KeltoEngine::Rect, ownInset);
    // Picture names by mode and chapter (rows of 8, 8, 2).
    KELTO_FIELD(public, Ref<Array<Array<System::String>>>, lockedCardImages);
    KELTO_FIELD(public, Ref<Array<Array<System::String>>>, unlockHintImages);
    KELTO_FIELD(public, Ref<System::String>, lockBadgeImage);
    KELTO_FIELD(public, Ref<System::String>, lockBadgeImageMode1);
    KELTO_FIELD(public, int32_t, infoLineLength);
    // While set the input step does nothing.
    KELTO_FIELD(public, bool, inputLocked);
    // The daily prize-draw panel; may be absent.
    KELTO_FIELD(public, Ref<EquipmentPanel>, equipmentPanel);
    // The extra button of language 4.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, extraTextureAlt);
    KELTO_FIELD(public, Ref<TouchButton>, extraButtonAlt);
    // Either may be null: key navigation is then off.
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    // Navigator cells {row, column} of the tabs, cards and stage slots.
    KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, tabNavCells);
    KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, cardNavCells);
    KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, stageNavCells);
    // May be null: the screen is then silent.
    KELTO_FIELD(public, Ref<SoundPlayer>, soundList);
    // The source the first sound played on, reused afterwards.
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, soundSource);

    KELTO_CONSTANT(public, int32_t, ChapterView, 0);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, StageView);
        // Card picture names of open chapters by mode and chapter.
        KELTO_FIELD(public, Ref<Array<Array<System::String>>>, unlockedCardImages);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
    void ctor();

    KELTO_METHOD(public_virtual, void, Awake, ());
    // Opens the rated chapters, lays the cards out, builds the stage grid,
    // shows the banner and the current mode, offers the daily draw (with the
    // panel present) and builds the navigator.
    KELTO_METHOD(public_virtual, void, Start, ());
    // UI sound index (kClickSound, kBackSound) of soundList; the first call
    // keeps the new source, later ones play on it.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t index));
    KELTO_METHOD(public_virtual, void, SetBannerVisible, (bool visible));
    KELTO_METHOD(public_virtual, void, ResetTouch, ());
    // Applies the pending scroll at once; after a drag snaps to the nearest
    // card; then clears the touch state.
    KELTO_METHOD(public_virtual, void, EndTouch, ());
    // The back action: from the stage view back to the chapters; from the
    // chapters the banner hides and the title scene loads after 0.5 s.
    KELTO_METHOD(public_virtual, void, LeaveOrReturn, ());
    // The per-frame input step, run as the update message
    // (ItemScrollMenu_Input.cpp): nothing while inputLocked or a scene load
    // runs. The editor keys move the navigator's cursor and confirm its
    // cell; the side buttons, the mode tabs (not while the carousel drags
    // or snaps) and the stage buttons act on a tap; touch 0 over ownInset
    // rests (holdTime grows by the fixed step), drags beyond dragThreshold,
    // flicks beyond flickThreshold or long-presses past longPressTime, and a
    // release on firstCardInset opens the centred chapter. The pending
    // scroll is applied last.
    KELTO_METHOD(public_virtual, void, UpdateDrag, ());

    // ---- the carousel, the chapter texts and the stage buttons
    // (ItemScrollMenu_Cards.cpp) ----
    KELTO_METHOD(public_virtual, void, TintCard, (int32_t card, KeltoEngine::Color color));
    // Every direct child of parent with a GUI texture.
    KELTO_METHOD(public_virtual, void, TintChildren, (Ref<KeltoEngine::Transform> parent, KeltoEngine::Color color));
    // Cuts pendingScroll so the offset stays within minScroll..maxScroll.
    KELTO_METHOD(public_virtual, void, ClampPendingScroll, ());
    // The part's scale by the distance of its centre from its authored one.
    KELTO_METHOD(public_virtual, void, UpdateCardScale, (Ref<KeltoEngine::Transform> part));
    KELTO_METHOD(public_virtual, void, RefreshCards, (bool relayout));
    // Shows the mode's cards (the rest hidden, still shifted by a relayout)
    // with their pictures, lock badges and unlock hints.
    KELTO_METHOD(public_virtual, void, RefreshCardsCore, (bool relayout, bool captureFirstInset));
    // One step of the pending scroll: eased, a 25 x fixed-step fraction of
    // what remains (whole below 0.1 pixel); else all of it.
    KELTO_METHOD(public_virtual, void, ApplyScroll, (bool eased));
    KELTO_METHOD(public_virtual, void, StopScroll, ());
    // An eased scroll to the nearest card, whose chapter is selected.
    KELTO_METHOD(public_virtual, void, SnapToNearest, ());
    // An eased scroll to card; the selection stays.
    KELTO_METHOD(public_virtual, void, ScrollToCard, (int32_t card));
    KELTO_METHOD(public_virtual, void, UpdateChapterInfo, ());
    // Refreshes the selected chapter's stage buttons; slots past its
    // stages are hidden.
    KELTO_METHOD(public_virtual, void, RefreshStageButtons, ());
    KELTO_METHOD(public_virtual, void, RefreshStageButton, (int32_t stage));

    // ---- the stage grid, the mode tabs, the navigator and the actions
    // (ItemScrollMenu_Actions.cpp) ----
    // Instances of the stage button prefab under the stage view, their
    // parts moved into the grid and numbered from 1. Without the prefab an
    // error is logged and the grid stays incomplete.
    KELTO_METHOD(public_virtual, void, BuildStageGrid, ());
    // Unblocking shows the banner and rebuilds the navigator; blocking
    // hides the banner.
    KELTO_METHOD(public_virtual, void, SetInputBlocked, (bool blocked));
    // After a panel over the screen closes: the current mode shown anew and
    // the extra button back.
    KELTO_METHOD(public_virtual, void, RefreshAfterPanel, ());
    // The carousel back at card 0 of the old mode, then the tab's mode
    // shown and scrolled to its selected chapter; the selected tab again
    // changes nothing.
    KELTO_METHOD(public_virtual, void, SelectModeTab, (int32_t tab));
    // Tabs in column 0, cards in 1, stage buttons in 2, back and extra in
    // 3; the cursor on the current mode's tab.
    KELTO_METHOD(public_virtual, void, BuildNavigator, ());
    // Column 1 always selects the selected chapter's card.
    KELTO_METHOD(public_virtual, void, NavigatorSelect, (int32_t column, int32_t row));
    // The cards' entries of column enabled as the cards are shown.
    KELTO_METHOD(public_virtual, void, SetChapterEntriesEnabled, (int32_t column));
    KELTO_METHOD(public_virtual, void, OnModeTab, (int32_t tab));
    KELTO_METHOD(public_virtual, void, OnBack, ());
    // The selected chapter: a locked one only calls OnLockedEntry(true);
    // mode 0 opens its stage grid, modes 1 and 2 start its first stage.
    KELTO_METHOD(public_virtual, void, OpenChapter, ());
    // Starts an open stage of the grid through the pre-battle scene.
    KELTO_METHOD(public_virtual, void, StartStage, (int32_t stage));
    KELTO_METHOD(public_virtual, void, OpenExtraMenu, ());
    // A locked chapter (true) or stage (false) was chosen; does nothing.
    KELTO_METHOD(public_virtual, void, OnLockedEntry, (bool chapter));

    // Whether every chapter of mode 1 is open (flag exactly 1); true for
    // an empty row.
    KELTO_METHOD(public_static, bool, AreAllEntriesSet, ());

private:
    void Update();
    // The carousel's share of the input step for touch 0 of touches.
    void TrackCarouselTouch(KeltoEngine::Touch touch, int32_t touches);
    // The stage buttons' share; true when a held button ends the step.
    bool HandleStageButtons();
    // The editor keys' moves of the navigator's cursor.
    void ConfirmKeyCursor();
    void MoveKeyCursorVertically(bool down);
    void MoveKeyCursorSideways(bool forward);
    // The chapter count of the current mode and the carousel's pitch.
    int32_t ChapterCount();
    float Pitch();
    // Leaves for scene after 0.5 s through the game state's fade panel.
    static void LoadScene(Ref<System::String> scene);
};
} // namespace Game
