#pragma once
// Game.GameGlobals: the upgrade panel between the stages of a battle. It
// shows the items of equipment slots 0, 2 and 3 (empty slots skipped) as
// shop entries, the currency left, a back button (to the stage screen) and
// a next-stage button (saves, then loads the next stage's scene). Touch
// works through the toolkit's buttons; with key navigation on, the grid
// navigator moves a blinking highlight over the cells:
//
//   column 0: rows 0-2 the entries (row 2 enabled while its entry shows)
//   column 1: row 0 back, row 1 next stage (enabled while the stage screen
//             offers a next stage)
//
// Rows follow the entries shown: with slot 2 empty, row 1 is the entry of
// slot 3, for the confirm key as for a touch on it. While inputBlocked is
// set (hidden, closing, an entry buying) the panel ignores all input.
// Main thread only.

#include "Game/Menus/Shop/ShopItemButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GUIText;
class GUITexture;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class BattleController;
class GridNavigator;
class KeyInputController;
class PlayerController;
class PlayerProfile;
class ResultScreen;
class TouchButton;

class GameGlobals : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GameGlobals, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, panelRoot);
    // Three, set in the scene.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, entryObjects);
    // Their ShopItemButtons, taken by ShowPanel.
    KELTO_FIELD(public, Ref<Array<ShopItemButton>>, entryButtons);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, backTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, nextTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, nextStageLabel);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, currencyLabel);
    KELTO_FIELD(public, Ref<TouchButton>, backButton);
    KELTO_FIELD(public, Ref<TouchButton>, nextButton);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, battleControllerObject);
    KELTO_FIELD(public, Ref<BattleController>, battleController);
    // On the object with kStageScreenTag; null when there is none.
    KELTO_FIELD(public, Ref<ResultScreen>, stageScreen);
    KELTO_FIELD(public, Ref<PlayerProfile>, profile);
    // The currency last shown.
    KELTO_FIELD(public, int32_t, shownCurrency);
    // Plays the panel's sounds; null: the panel is silent.
    KELTO_FIELD(public, Ref<PlayerController>, playerController);
    // Null while key input or key navigation is off.
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    KELTO_FIELD(public, bool, inputBlocked);

    // The tag of the stage screen's object (the manifest's), and the name of
    // the element of an entry the key highlight blinks.
    static constexpr const char* kStageScreenTag = "StageScreen";
    static constexpr const char* kHighlightName = "Highlight";
    // Sounds of the player's list: cursor moves and next stage, back.
    static constexpr int32_t kMoveSound = 0, kBackSound = 1;
    // Seconds of the fade into another chapter's scene.
    static constexpr float kFadeSeconds = 0.5f;

    // Three entries; input blocked until the panel is shown.
    void ctor();

    // Engine messages: Awake sets the panel up, Start finds the player,
    // Update runs UpdatePanel.
    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());

    // The battle controller (a missing battleControllerObject raises
    // NullReferenceException), the stage screen (none: an error in debug
    // builds), the two buttons, the profile and the input helpers.
    KELTO_METHOD(public_virtual, void, SetUpPanel, ());
    KELTO_METHOD(public_virtual, void, FindPlayerController, ());
    KELTO_METHOD(public_virtual, void, PlayPanelSound, (int32_t index));
    // Shows or hides the panel; a show fills the entries from the profile's
    // equipment, the labels and, with a navigator, the grid at (0, 0).
    // Without a stage screen a show raises NullReferenceException once the
    // panel is active.
    KELTO_METHOD(public_virtual, void, ShowPanel, (bool active));
    // Saves at once; one frame later hides the panel and shows the stage screen.
    KELTO_METHOD(public_virtual, Enumerator, CloseRoutine, ());
    // The panel ignores its input while blocked (an entry is buying).
    KELTO_METHOD(public_virtual, void, SetInputBlocked, (bool blocked));
    // Keys (the toolkit's editor keys) with a navigator, then touches.
    KELTO_METHOD(public_virtual, void, UpdatePanel, ());
    // The currency in decimal: red at 0, white otherwise.
    KELTO_METHOD(public_virtual, void, RefreshCurrencyLabel, ());
    // Save sections 5 (items) and 4 (currency, equipment), then the file.
    KELTO_METHOD(public_virtual, void, SaveProgress, ());
    // Saves and loads the next stage: the loaded scene again at once, any
    // other through the fade panel. Without a next stage it logs (debug
    // builds) and changes nothing: the panel stays open.
    KELTO_METHOD(public_virtual, void, GoToNextStage, ());
    // Back to the stage screen through CloseRoutine.
    KELTO_METHOD(public_virtual, void, ClosePanel, ());
    // Moves the key highlight to the row of the entry showing that category
    // (a category not shown: row category - 1, at least 0).
    KELTO_METHOD(public_virtual, void, FocusItemRow, (int32_t category));

private:
    // The navigator to (column, row), its rows recounted.
    void GoToCell(int32_t column, int32_t row);
    // (1, 1) when enabled, else (1, 0).
    void GoToButtonColumn();
    // The highlight element of an entry object, or null.
    static Ref<KeltoEngine::GameObject> FindHighlight(const Ref<KeltoEngine::GameObject>& entry);
};
} // namespace Game
