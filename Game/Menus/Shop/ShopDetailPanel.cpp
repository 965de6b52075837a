/*
 * Update drives the panel: it refreshes the contents while dirty is set, then polls the buy
 * button. A tap runs OnBuyPressed and BuyUpgrade, and a successful purchase sets dirty so that the
 * next update shows the new level and price. Selection, prices and item states come from the shop
 * list; the panel decides only wording, colours and text positions. Start must run before the
 * other methods, since it finds the list and creates the button.
 */
#include "Game/Menus/Shop/ShopDetailPanel.h"

#include "Game/Data/GameData.h"
#include "Game/Menus/Shop/AdEventMenu.h"
#include "Game/Menus/Shop/ShopListMenu.h"
#include "Game/Menus/Shop/ShopPanelParts.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Component.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Rendering/Material.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Debug;
using KeltoEngine::Vector2;
using System::String;

namespace
{
constexpr int32_t kDetailRefusedSound = 1;
// The category that shows no details, and the refill category.
constexpr int32_t kDetailHiddenCategory = 1;
constexpr int32_t kDetailRefillCategory = 3;
const Color kDetailRed(1, 0, 0, 1), kDetailBlue(0, 0, 1, 1), kDetailWhite(1, 1, 1, 1);

bool IsDetailLanguageZero() { return GameState::Statics().languageIndex == 0; }
} // namespace

void ShopDetailPanel::ctor()
{
    // Indexed by category, so a new category needs its own entry here. The entry for category 1 is
    // not read, because ShowSelectedItem hides the panel and returns first.
    titleImageNames = Array<String>::New(
        {String::New(kTitleImageA), String::New(kTitleImageA), String::New(kTitleImageB), String::New(kTitleImageC)});
    // Starts true so that a first SetVisible(false) really switches the elements off instead of
    // returning early.
    visible = true;
}

void ShopDetailPanel::Start()
{
    buyButton = New<TouchButton>(buyButtonTexture);
    shopList = shopListHost->get_gameObject()->GetComponent<ShopListMenu>();
    // The scene's own switches of the title elements would otherwise stand
    // until the panel is first hidden: texts over a picture, or neither.
    ShowTitleElements();
    dirty = true;
}

void ShopDetailPanel::ShowTitleElements()
{
    titleText->set_enabled(visible && IsDetailLanguageZero());
    descriptionText->set_enabled(visible && IsDetailLanguageZero());
    titleImage->set_enabled(visible && !IsDetailLanguageZero());
}

void ShopDetailPanel::SetVisible(bool value)
{
    if (value == visible)
        return;
    visible = value;
    // This switches the children's GUI elements without regard to language, so ShowTitleElements
    // has to follow it to turn off the title kind the language does not use.
    ShopPanelParts::SetChildElementsEnabled(get_transform(), value);
    ShowTitleElements();
}

void ShopDetailPanel::ShowSelectedItem()
{
    const int32_t category = shopList->GetCategory();
    if (shopList->GetSelectedOwnState() == 0 || category == kDetailHiddenCategory)
    {
        // dirty is cleared on this path too, or Update would repeat the refresh every frame while
        // the panel is hidden.
        SetVisible(false);
        dirty = false;
        return;
    }
    SetVisible(true);
    const GameData::StaticFields& columns = GameData::Statics();
    record = shopList->GetSelectedRecord();
    icon->set_texture(ShopPanelParts::LoadPicture(String::New(GameData::kItemPictureFolder) + record[columns.colSupplyImage]));
    if (!IsDetailLanguageZero())
    {
        titleImage->set_texture(ShopPanelParts::LoadPicture(titleImageNames[category]));
    }
    else
    {
        titleText->set_text(record[columns.colSupplyCaption1]);
        descriptionText->set_text(record[columns.colSupplyCaption2]);
    }

    Ref<String> maximum = record[columns.colMaxAmount];
    Ref<String> level = ""_s + shopList->GetSelectedOwnedValue();
    levelText->set_text(level);
    // The level is compared as text, with zero tested first: 0 is red even if the maximum is also
    // 0, 5 of 5 is blue and 3 of 5 is white. The maximum column must therefore be written just as
    // the number prints.
    levelText->get_material()->set_color(level == String::New(kEmptyLevelText) ? kDetailRed
                                         : level == maximum                    ? kDetailBlue
                                                                               : kDetailWhite);
    maximumText->set_text(String::New(kSeparator) + maximum);
    // The level text must already hold its new string here, because its measured width places the
    // maximum: a level rect at x 40 that is 24 wide puts the maximum at x 64.
    const KeltoEngine::Rect levelRect = levelText->GetScreenRect();
    const Vector2 maximumOffset = maximumText->get_pixelOffset();
    maximumText->set_pixelOffset(Vector2(levelRect.get_x() + levelRect.get_width(), maximumOffset.y));

    Ref<String> price;
    // A price of 250 with a pack amount of 5 reads "250 / 5", and just "250" in the refill
    // category. At the maximum the line is "MAX LEVEL", or "MAX" for refills.
    if (IsAtMaximum())
        price = category == kDetailRefillCategory ? String::New(kAtMaximumText)
                                            : String::New(kAtMaximumText) + String::New(kAtMaximumTail);
    else if (category == kDetailRefillCategory)
        price = ""_s + shopList->GetSelectedItemPrice();
    else
        price = ""_s + shopList->GetSelectedItemPrice() + String::New(kSeparator) + record[columns.colPackAmount];
    priceText->set_text(price);
    priceText->get_material()->set_color(IsTooExpensive() ? kDetailRed : kDetailWhite);
    // The price takes the level text's x offset and keeps its own y.
    const Vector2 priceOffset = priceText->get_pixelOffset();
    priceText->set_pixelOffset(Vector2(levelText->get_pixelOffset().x, priceOffset.y));
    dirty = false;
}

void ShopDetailPanel::Update()
{
    if (locked)
        return;
    // Refreshing before the button is polled means that a tap in this frame acts on an item
    // already shown.
    if (dirty)
        ShowSelectedItem();
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    if (!GuiUtil::IsButtonHeld(buyButton, palette.tint0, palette.tint3))
        return;
    if (shopList)
        shopList->NavHighlightBuy();
    // Reached only when the held test has passed, so the highlight follows the hold while the
    // purchase waits for the tap.
    if (GuiUtil::IsButtonTapped(buyButton, palette.tint3, palette.tint1))
        OnBuyPressed();
}

void ShopDetailPanel::SetLocked(bool value)
{
    locked = value;
    if (controllingMenu)
        controllingMenu->SetBusy(value);
}

void ShopDetailPanel::OnBuyPressed()
{
    if (Debug::get_isDebugBuild())
        Debug::Log("ShopDetailPanel: buy pressed"_s);
    // The lock is set before the purchase and released at the end of BuyUpgrade. An early return
    // added there must release it too, or Update would stop at its first test from then on.
    SetLocked(true);
    BuyUpgrade();
}

void ShopDetailPanel::BuyUpgrade()
{
    // Upgradable is the one result that counts as a purchase; any other leaves the contents as
    // they are and plays the refused sound.
    if (shopList->BuySelectedItem() == ShopListMenu::Upgradable)
        dirty = true;
    else
        shopList->PlaySound(kDetailRefusedSound);
    SetLocked(false);
}

bool ShopDetailPanel::IsAtMaximum() { return shopList->GetSelectedItemState() == ShopListMenu::AtMaximum; }

bool ShopDetailPanel::IsTooExpensive() { return shopList->GetSelectedItemState() == ShopListMenu::Unaffordable; }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ShopDetailPanel, "Assembly-CSharp", "Game", "ShopDetailPanel") {}
