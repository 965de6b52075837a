/*
 * Shows the shop item named by category and itemIndex as one row and handles taps on its button.
 * Update refreshes a dirty row, then polls the button; a tap runs OnTapped and Buy, which checks
 * the item's state, charges the balance and marks the row dirty again. Records, prices and states
 * come from static functions of ShopListMenu, so no list object is needed. A new category or
 * itemIndex shows only once Refresh has run, through dirty or a direct call. Calls to player and
 * shopScreen are skipped when these are null.
 */
#include "Game/Menus/Shop/ShopItemButton.h"

#include "Game/Battle/Player/PlayerController.h"
#include "Game/Enemies/EnemiesLiterals.h"
#include "Game/Menus/Shop/ShopListMenu.h"
#include "Game/Menus/Shop/ShopPanelParts.h"
#include "Game/State/GameGlobals.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

#include <limits>

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Debug;
using KeltoEngine::Vector2;
using System::String;

namespace
{
// Positions in the string array returned by GetItemRecord; they have to change together with the
// item table's layout.
constexpr int32_t kIconColumn = 2, kLimitColumn = 11, kStepColumn = 14, kNameColumn = 15, kDetailColumn = 16;

} // namespace

void ShopItemButton::ctor()
{
    category = -1;
    // -1 stands for no item and makes Refresh hide the row. shown starts true so that this first
    // hiding is not skipped as unchanged.
    itemIndex = -1;
    shown = true;
    nameImagePaths = Array<String>::New(
        {"Textures/ShopNames/Weapons"_s, "Textures/ShopNames/Weapons"_s, "Textures/ShopNames/Explosives"_s,
         "Textures/ShopNames/Armour"_s});
}

void ShopItemButton::Start()
{
    button = New<TouchButton>(buttonTexture);
    // An object with the player tag must exist by now. If it has no PlayerController below it, the
    // row still works but stays silent.
    Ref<KeltoEngine::GameObject> tagged = KeltoEngine::GameObject::FindWithTag(EnemyLiterals::PlayerTag());
    player = tagged->FindComponentInChildren<PlayerController>();
    if (!player && Debug::get_isDebugBuild())
        Debug::Log("ShopItemButton: no player controller"_s);
    const bool texts = GameState::Statics().languageIndex == 0;
    nameText->set_enabled(texts);
    detailText->set_enabled(texts);
    nameImage->set_enabled(!texts);
    // A screen assigned beforehand is kept. Otherwise the component is looked up by name on the
    // topmost object, and the cast leaves null if it is of another type.
    if (!shopScreen)
    {
        shopScreen = As<GameGlobals>(get_transform()->get_root()->GetComponent(String::New(kShopScreenComponent)));
        if (Debug::get_isDebugBuild())
            Debug::Log("ShopItemButton: shop screen "_s + (shopScreen ? shopScreen->get_name() : "none"_s));
    }
}

void ShopItemButton::PlaySound(int32_t soundIndex)
{
    if (player)
        player->AddWeaponSound(soundIndex);
}

void ShopItemButton::SetShown(bool on)
{
    if (on == shown)
        return;
    shown = on;
    ShopPanelParts::SetChildElementsEnabled(get_transform(), shown);
}

void ShopItemButton::Refresh()
{
    // Tested before the record is fetched, since -1 is no valid index; clearing dirty keeps an
    // empty row from refreshing every frame.
    if (itemIndex == -1)
    {
        SetShown(false);
        dirty = false;
        return;
    }
    SetShown(true);
    record = ShopListMenu::GetItemRecord(category, itemIndex);
    iconTexture->set_texture(ShopPanelParts::LoadPicture(String::New(kIconPrefix) + record[kIconColumn]));
    if (GameState::Statics().languageIndex == 0)
    {
        nameText->set_text(record[kNameColumn]);
        detailText->set_text(record[kDetailColumn]);
    }
    else
    {
        nameImage->set_texture(ShopPanelParts::LoadPicture(nameImagePaths[category]));
    }

    const int32_t owned = ShopListMenu::GetOwnedItemValue(category, itemIndex);
    Ref<String> level = System::Int32::ToString(owned);
    levelText->set_text(level);
    const Color red(1, 0, 0, 1), blue(0, 0, 1, 1), white(1, 1, 1, 1);
    // Zero is tested first, then the level is matched with the limit as text: 0 is red, 5 of 5 is
    // blue, 3 of 5 is white. A limit stored as 05 would not match 5.
    levelText->get_material()->set_color(owned == 0 ? red : level == record[kLimitColumn] ? blue : white);

    limitText->set_text(String::New(kSeparator) + record[kLimitColumn]);
    const Vector2 levelOffset = levelText->get_pixelOffset();
    // Measured after the level text was set, so the limit follows the new width: a level at offset
    // 40 that is 18 wide puts the limit at 58.
    limitText->set_pixelOffset(
        Vector2(levelOffset.x + levelText->GetScreenRect().get_width(), limitText->get_pixelOffset().y));

    if (IsMaxed())
    {
        priceText->set_text(category != 3 ? String::New(kMaxed) + String::New(kMaxedSuffix) : String::New(kMaxed));
    }
    else
    {
        // A price of 250 with a step of 5 shows both numbers around the separator; category 3
        // shows 250 alone.
        Ref<String> price = System::Int32::ToString(ShopListMenu::GetItemPrice(category, itemIndex));
        priceText->set_text(category != 3 ? price + String::New(kSeparator) + record[kStepColumn] : price);
    }
    priceText->get_material()->set_color(IsUnaffordable() ? red : white);
    priceText->set_pixelOffset(Vector2(levelOffset.x, priceText->get_pixelOffset().y));
    dirty = false;
}

void ShopItemButton::Update()
{
    if (busy)
        return;
    if (dirty)
        Refresh();
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    if (!GuiUtil::IsButtonHeld(button, palette.tint0, palette.tint3))
        return;
    // Runs in every update in which the button counts as held, not only at the tap.
    if (shopScreen)
        shopScreen->FocusItemRow(category);
    if (GuiUtil::IsButtonTapped(button, palette.tint3, palette.tint1))
        OnTapped();
}

void ShopItemButton::SetBusy(bool on)
{
    busy = on;
    if (shopScreen)
        shopScreen->SetInputBlocked(on);
}

void ShopItemButton::OnTapped()
{
    if (Debug::get_isDebugBuild())
        Debug::Log("ShopItemButton: tapped"_s);
    // Busy is set before Buy, and Buy clears it as its last step; an early return added to Buy
    // must clear it too, or the row and the screen's input would stay blocked.
    SetBusy(true);
    Buy();
}

void ShopItemButton::Buy()
{
    // Price and state are both read before the balance changes, so the amount charged belongs to
    // the state that was tested.
    const int32_t price = ShopListMenu::GetItemPrice(category, itemIndex);
    const int32_t state = ShopListMenu::GetItemState(category, itemIndex);
    if (state == ShopListMenu::Upgradable)
    {
        // Categories 0 and 1 play sound 2, category 3 plays sound 5, and category 2 falls through
        // to sound 4.
        PlaySound(category == 0 || category == 1 ? 2 : category == 3 ? 5 : 4);
        ChangeCurrency(-price);
        dirty = true;
    }
    else if (state == ShopListMenu::AtMaximum || state == ShopListMenu::Unaffordable)
    {
        // A state outside these three branches charges nothing and makes no sound.
        PlaySound(3);
    }
    if (shopScreen)
        shopScreen->RefreshCurrencyLabel();
    SetBusy(false);
}

bool ShopItemButton::IsUnaffordable()
{
    // The row's colours and wording rest on GetItemStateSimple, while Buy decides by GetItemState.
    // The two have to agree for a price shown in red to be refused as well.
    return ShopListMenu::GetItemStateSimple(category, itemIndex) == ShopListMenu::Unaffordable;
}

bool ShopItemButton::IsMaxed() { return ShopListMenu::GetItemStateSimple(category, itemIndex) == ShopListMenu::AtMaximum; }

void ShopItemButton::ChangeCurrency(int32_t amount)
{
    Ref<PlayerProfile> profile = GameState::GetPlayerProfile();
    // A wrapped sum would flip the sign of a large balance.
    const int64_t sum = int64_t(profile->currency) + amount;
    // The sum is held to the 32-bit range: a balance of 2147483000 plus 1000 stops at 2147483647,
    // while 500 with -200 gives 300. Nothing here stops at zero, so Buy's state test has to keep a
    // charge within the balance.
    const int64_t low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
    profile->currency = int32_t(sum < low ? low : sum > high ? high : sum);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ShopItemButton, "Assembly-CSharp", "Game", "ShopItemButton") {}
