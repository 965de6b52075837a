/*
 * Runs a prize draw. Start builds the close button and three draw buttons, registers them with the
 * navigator and picks a prize table; Update then serves touch and keys. Each draw button leads to
 * the same Draw, so the one pressed has no bearing on the prize. Draw swaps the buttons for the
 * result, makes a weighted random pick, has Award change the currency or the item records in
 * GameState, and saves. Once the result is up, a fresh touch closes the panel. The navigator and
 * the owner are optional.
 */
#include "Game/Menus/EquipmentPanel.h"

#include "Game/Data/GameData.h"
#include "Game/Menus/ItemScrollMenu.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Debug;
using KeltoEngine::Input;
using KeltoEngine::Touch;
using KeltoEngine::TouchPhase;

namespace
{
using Ints = Array<int32_t>;

// The close button is registered at column 0, row 0 and the draw buttons at column 1, rows 1 to 3.
// No row number is shared, so the row alone tells which button is selected.
constexpr int32_t kCloseColumn = 0;
constexpr int32_t kDrawColumn = 1;
constexpr int32_t kDrawButtons = 3;
constexpr int32_t kMiddleDrawRow = 2;
// The prizes whose items are filled, and of them the one equipped.
constexpr int32_t kPrizeItemA = 5;
constexpr int32_t kPrizeItemB = 6;
constexpr int32_t kPrizeItemC = 7;
// Owned-item record elements and holding states.
constexpr int32_t kHolding = 1;
constexpr int32_t kOwnedValue = 2;
constexpr int32_t kOwned = 1;
constexpr int32_t kEquipped = 2;
constexpr int32_t kNoItem = -1;

// Indexed by prizeTable and then by prize, for prizes 0 to 4. Award handles the higher prizes
// separately.
constexpr int32_t kCurrencyPrizes[2][5] = {{500, 1000, 2500, 5000, 10000}, {100, 500, 1000, 5000, 10000}};
constexpr int32_t kFirstTableTopPrize = 20000;

// ref holds a category and an item index. The result is the stored record itself, so writing to
// its elements changes the game state.
Ref<Ints> OwnedRecord(const Ref<Ints>& ref) { return GameState::Statics().itemStates[ref[0]][ref[1]]; }

// slot must be 0 to 5. The palette is read on every call, so a change to it shows at once.
Color Tint(int32_t slot)
{
    const GuiPalette::StaticFields& p = GuiPalette::Statics();
    const Color tints[] = {p.tint0, p.tint1, p.tint2, p.tint3, p.tint4, p.tint5};
    return tints[slot];
}
} // namespace

// Each row starts with a sum of 100, so its weights begin as percentages. The row lengths set how
// many prizes a table has: 6 and 8.
void EquipmentPanel::cctor()
{
    // Rarer prizes pay more; the item prizes of the second table are rarest.
    Statics().PrizeWeights =
        Array<Ints>::New({Ints::New({30, 25, 20, 14, 8, 3}), Ints::New({30, 25, 20, 10, 6, 3, 3, 3})});
}

void EquipmentPanel::ctor()
{
    drawTextures = Array<KeltoEngine::GUITexture>::New(kDrawButtons);
    closeDelay = 0.6f;
    trackedFinger = -1;
}

void EquipmentPanel::Start()
{
    keyInput = GameState::GetKeyInput();
    navigator = GameState::GetNavigator();
    if (navigator)
    {
        navigator->Reset();
        navigator->AddEntry(closeTexture->get_gameObject(), kCloseColumn, 0);
        for (int32_t k = 0; k < kDrawButtons; ++k)
            navigator->AddEntry(drawTextures[k]->get_gameObject(), kDrawColumn, k + 1);
        // The counts are refreshed after all entries are in, and before the middle draw button is
        // selected.
        navigator->RecountColumns();
        navigator->RecountRows(kDrawColumn);
        navigator->Select(kDrawColumn, kMiddleDrawRow);
    }
    closeButton = New<TouchButton>(closeTexture);
    drawButtons = Array<TouchButton>::New(kDrawButtons);
    for (int32_t k = 0; k < kDrawButtons; ++k)
        drawButtons[k] = New<TouchButton>(drawTextures[k]);
    SetResultShown(false);
    // This index picks the row in both PrizeWeights and kCurrencyPrizes. Only table 1 has item
    // prizes.
    prizeTable = GameState::Statics().languageIndex == 4 ? 1 : 0;
}

void EquipmentPanel::Update()
{
    if (resultShown)
    {
        // Touches are not tracked until the delay has run out, which keeps the tap that started
        // the draw from closing its result.
        if (closeDelay > 0)
        {
            closeDelay -= KeltoEngine::Time::get_deltaTime();
        }
        else if (Input::get_touchCount() == 0)
        {
            ResetTouchTracking();
        }
        else
        {
            const Touch touch = Input::GetTouch(0);
            // A finger already down when the delay ends is past its Began phase, so it has to be
            // lifted and put down again before it can close the panel.
            if (trackedFinger == -1 && touch.get_phase() == TouchPhase::Began)
            {
                trackedFinger = touch.get_fingerId();
                tracking = true;
            }
            if (tracking)
            {
                if (touch.get_phase() == TouchPhase::Ended || touch.get_phase() == TouchPhase::Canceled)
                {
                    Close();
                    ResetTouchTracking();
                }
                // While a touch is tracked, the keys and buttons below do not see it as well.
                return;
            }
        }
    }
    if (navigator)
    {
        // Without a key input controller, key navigation counts as active.
        navigator->UpdateBlink(keyInput ? keyInput->IsKeyNavigationActive() : true);
        if (GuiUtil::EditorKeyUpX())
        {
            if (navigator->GetRow() == 0)
                Close();
            else
                Draw();
        }
        // Draw moves the selection to the close column, so the arrows have no effect once a result
        // is shown.
        if (navigator->GetColumn() == kDrawColumn)
        {
            if (GuiUtil::EditorKeyUpArrowLeft())
            {
                if (owner)
                    owner->PlaySound(ItemScrollMenu::kClickSound);
                navigator->MoveRow(false);
            }
            if (GuiUtil::EditorKeyUpArrowRight())
            {
                if (owner)
                    owner->PlaySound(ItemScrollMenu::kClickSound);
                navigator->MoveRow(true);
            }
        }
    }
    if (GuiUtil::IsButtonHeld(closeButton, Tint(0), Tint(3)))
    {
        // Moves the key selection to the touched button. The row test limits this to the first
        // frame of a press.
        if (navigator && navigator->GetRow() != 0)
        {
            navigator->Select(kCloseColumn, 0);
            navigator->SetSavedColor(Tint(0));
            navigator->RecountRows(kCloseColumn);
        }
        if (GuiUtil::IsButtonTapped(closeButton, Tint(3), Tint(1)))
            Close();
    }
    for (int32_t k = 0; k < kDrawButtons; ++k)
    {
        if (!GuiUtil::IsButtonHeld(drawButtons[k], Tint(0), Tint(3)))
            continue;
        // Draw button k was registered in row k + 1, because row 0 belongs to the close button.
        if (navigator && navigator->GetRow() != k + 1)
        {
            navigator->Select(kDrawColumn, k + 1);
            navigator->SetSavedColor(Tint(0));
            navigator->RecountRows(kDrawColumn);
        }
        if (GuiUtil::IsButtonTapped(drawButtons[k], Tint(3), Tint(1)))
            Draw();
    }
}

void EquipmentPanel::ResetTouchTracking()
{
    trackedFinger = -1;
    tracking = false;
}

void EquipmentPanel::Draw()
{
    GameState::StaticFields& s = GameState::Statics();
    if (owner)
        owner->PlaySound(ItemScrollMenu::kClickSound);
    SetDrawGroupActive(false);
    SetResultShown(true);
    if (navigator)
    {
        navigator->Select(kCloseColumn, 0);
        navigator->RecountRows(kCloseColumn);
    }
    prizeIndex = 0;
    // This is the shared static row, not a copy, so weights set to zero below stay zero for later
    // draws. The total is summed anew each time and therefore remains right.
    Ref<Ints> weights = Statics().PrizeWeights[prizeTable];
    int32_t total = 0;
    for (int32_t weight : *weights)
        total += weight;
    if (prizeTable == 1)
    {
        // A held item is never drawn again in this run.
        if (OwnedRecord(s.itemRefB)[kHolding] > 0)
        {
            total -= weights[kPrizeItemB];
            weights[kPrizeItemB] = 0;
        }
        if (OwnedRecord(s.itemRefC)[kHolding] > 0)
        {
            total -= weights[kPrizeItemC];
            weights[kPrizeItemC] = 0;
        }
    }
    // Range leaves out its upper bound, so target runs from 1 to total. The first prize whose
    // running sum reaches it wins: in table 0 a target of 76 passes 30, 55 and 75 and stops at 89,
    // which is prize 3, worth 5000.
    const int32_t target = KeltoEngine::Random::Range(0, total) + 1;
    int32_t sum = 0;
    for (int32_t prize = 0; prize < weights->Length(); ++prize)
    {
        if (weights[prize] == 0)
            continue;
        sum += weights[prize];
        if (sum >= target)
        {
            prizeIndex = prize;
            break;
        }
    }
    if (Debug::get_isDebugBuild())
        Debug::Log("EquipmentPanel: draw "_s + target);
    prizeImage->set_texture(prizeTextures[prizeIndex]);
    // The award must come before the sync and flush calls, or the save would lack the prize.
    // Section 5 is synced only for the table that can hand out items.
    Award(prizeIndex);
    GameState::SyncSection(4, true);
    if (prizeTable == 1)
        GameState::SyncSection(5, true);
    GameState::SyncSection(10, true);
    GameState::FlushSaveStore();
}

void EquipmentPanel::Close()
{
    // The owner gets its input back before this object is switched off; without an owner only the
    // panel itself is closed.
    if (navigator)
        navigator->Clear();
    if (owner)
    {
        owner->PlaySound(ItemScrollMenu::kBackSound);
        owner->SetInputBlocked(false);
    }
    resultShown = false;
    get_gameObject()->SetActiveRecursively(false);
}

void EquipmentPanel::SetDrawGroupActive(bool active)
{
    if (drawGroup)
        drawGroup->SetActiveRecursively(active);
}

void EquipmentPanel::SetResultShown(bool shown)
{
    if (resultGroup)
        resultGroup->SetActiveRecursively(shown);
    resultShown = shown;
}

void EquipmentPanel::SetEquippedItem(int32_t slot, int32_t item)
{
    GameState::GetPlayerProfile()->equippedItems[slot] = item;
}

void EquipmentPanel::Award(int32_t prize)
{
    GameState::StaticFields& s = GameState::Statics();
    if (prize < kPrizeItemA)
    {
        ShopItemButton::ChangeCurrency(kCurrencyPrizes[prizeTable][prize]);
        return;
    }
    if (prizeTable == 0)
    {
        ShopItemButton::ChangeCurrency(kFirstTableTopPrize);
        return;
    }
    if (prize == kPrizeItemA)
    {
        const int32_t category = s.itemRefA[0];
        const int32_t item = s.itemRefA[1];
        FillItem(s.itemRefA);
        // The profile's equipped item (what the player controller reports).
        const int32_t equipped = GameState::GetPlayerProfile()->equippedItems[category];
        // The old item is demoted before the new one is marked. If the prize is already the
        // equipped item, both lines write to the same record, and the reverse order would leave it
        // merely owned.
        if (equipped != kNoItem)
            s.itemStates[category][equipped][kHolding] = kOwned;
        s.itemStates[category][item][kHolding] = kEquipped;
        SetEquippedItem(category, item);
        return;
    }
    Ref<Ints> ref = prize == kPrizeItemB ? s.itemRefB : s.itemRefC;
    // This cannot demote an equipped item when called from Draw, which gives held items of these
    // two kinds a weight of zero.
    OwnedRecord(ref)[kHolding] = kOwned;
    FillItem(ref);
}

// The limit is stored as text and has to be a valid integer. The amount is set to it, not added,
// so winning the same item again refills it without going over.
void EquipmentPanel::FillItem(const Ref<Ints>& ref)
{
    Ref<System::String> limit = GameData::Statics().itemRecords[ref[0]][ref[1]][GameData::Statics().colMaxAmount];
    OwnedRecord(ref)[kOwnedValue] = System::Int32::Parse(limit);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::EquipmentPanel, "Assembly-CSharp", "Game", "EquipmentPanel") {}
