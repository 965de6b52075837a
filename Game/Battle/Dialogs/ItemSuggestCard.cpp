/*
 * Shows one suggested item and sells it for the in-game currency. The screen fills in category,
 * index and look, then calls Refresh, which loads the item record that a later purchase also
 * reads. A tap locks the card and its screen, runs the purchase to its end within the same call,
 * and unlocks both. A successful purchase changes the balance, the item states and the equipped
 * item first, then messages its parents to redraw, and finally saves.
 */
#include "Game/Battle/Dialogs/ItemSuggestCard.h"

#include "Game/Battle/Dialogs/ItemSuggestScreen.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/Menus/Shop/ShopListMenu.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/SendMessageOptions.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using System::String;

namespace
{
// Values of entry 1 in an item's state array; the purchase moves the replaced item to the first
// and the new one to the second.
constexpr int32_t kCardOwned = 1;
constexpr int32_t kCardEquipped = 2;

Ref<KeltoEngine::Texture> LoadCardTexture(Ref<String> path)
{
    return As<KeltoEngine::Texture>(KeltoEngine::Resources::Load(path, TypeObjectOf<KeltoEngine::Texture>()));
}
} // namespace

void ItemSuggestCard::ctor()
{
    category = -1;
    itemIndex = -1;
    // Starts true to match elements that the scene leaves enabled, so the first request to hide is
    // not taken for a repeat.
    visible = true;
    pictureNames = Array<String>::New({"Suggest0"_s, "Suggest1"_s, "Suggest2"_s, "Suggest3"_s});
    picturePath = "Items/"_s;
}

void ItemSuggestCard::Start()
{
    nameLabel->set_enabled(namedLook);
    pictureImage->set_enabled(!namedLook);
}

void ItemSuggestCard::Awake() { buyButton = New<TouchButton>(buyTexture); }

void ItemSuggestCard::PlayEffect(int32_t effect)
{
    if (soundList)
        soundList->Play(effect);
}

void ItemSuggestCard::SetVisible(bool show)
{
    // Besides saving work, this keeps a repeated show from enabling children that Refresh has
    // switched off, such as the price of a purchased item.
    if (show == visible)
        return;
    visible = show;
    Ref<KeltoEngine::Transform> parts = get_transform();
    for (int32_t i = 0; i < parts->get_childCount(); ++i)
    {
        Ref<KeltoEngine::GameObject> part = parts->GetChild(i)->get_gameObject();
        if (Ref<GUIText> text = part->GetComponent<GUIText>())
            text->set_enabled(show);
        if (Ref<GUITexture> texture = part->GetComponent<GUITexture>())
            texture->set_enabled(show);
    }
}

void ItemSuggestCard::Refresh()
{
    if (itemIndex == -1)
    {
        SetVisible(false);
        needsRefresh = false;
        return;
    }
    const GameData::StaticFields& data = GameData::Statics();
    // Has to come before the enabling at the end of this method: showing a hidden card turns on
    // its direct children's texts and textures, and the later lines then switch off what the
    // purchase state rules out.
    SetVisible(true);
    itemRecord = ShopListMenu::GetItemRecord(category, itemIndex);
    iconImage->set_texture(LoadCardTexture(String::New(kIconFolder) + itemRecord[data.colRowImage]));
    if (namedLook)
        nameLabel->set_text(itemRecord[data.colName]);
    else
        pictureImage->set_texture(LoadCardTexture(picturePath + pictureNames[itemIndex]));
    if (!purchased)
    {
        const int32_t price = ShopListMenu::GetItemStat(category, itemIndex);
        priceLabel->set_text(""_s + price);
        // A balance equal to the price counts as enough, as in BuyWithCurrency: at price 100, a
        // balance of 99 shows red and 100 shows white.
        priceLabel->get_material()->set_color(GameState::GetCurrency() < price ? Color(1, 0, 0, 1) : Color(1, 1, 1, 1));
    }
    priceIcon->set_enabled(!purchased);
    priceLabel->set_enabled(!purchased);
    buyTexture->set_enabled(!purchased);
    boughtMark->set_enabled(purchased);
    needsRefresh = false;
}

void ItemSuggestCard::Update()
{
    if (busy)
        return;
    if (needsRefresh)
        Refresh();
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    if (GuiUtil::IsButtonHeld(buyButton, palette.tint0, palette.tint3) &&
        GuiUtil::IsButtonTapped(buyButton, palette.tint3, palette.tint1))
        OnBuyTapped();
}

void ItemSuggestCard::OnBuyTapped()
{
    // Both locks are set before the purchase starts, and TryBuy releases them whether it succeeds
    // or not.
    busy = true;
    owner->SetInputLocked(true);
    TryBuy();
}

void ItemSuggestCard::TryBuy()
{
    if (!BuyWithCurrency())
        PlayEffect(1);
    busy = false;
    owner->SetInputLocked(false);
}

bool ItemSuggestCard::BuyWithCurrency()
{
    GameState::StaticFields& s = GameState::Statics();
    const int32_t price = ShopListMenu::GetItemStat(category, itemIndex);
    // Leaves before anything has changed, so a refused purchase needs no undoing; TryBuy plays the
    // refusal sound.
    if (GameState::GetCurrency() < price)
        return false;
    PlayEffect(category == 3 ? 4 : 3);
    ShopItemButton::ChangeCurrency(-price);
    Ref<Array<int32_t>> state = s.itemStates[category][itemIndex];
    // The starting amount comes from the record that Refresh loaded, so the card must have been
    // refreshed for this item before it can be bought.
    state[2] = System::Int32::Parse(itemRecord[GameData::Statics().colStartAmount]);
    state[1] = kCardEquipped;
    Ref<Array<int32_t>> equipped = GameState::GetPlayerProfile()->equippedItems;
    // The old item is demoted while the profile still names it; -1 means the category had nothing
    // equipped. Buying item 5 while item 2 is equipped sets item 2's entry to 1, leaves item 5's
    // at 2 and stores 5 in the profile.
    if (equipped[category] != -1)
        s.itemStates[category][equipped[category]][1] = kCardOwned;
    equipped[category] = itemIndex;
    purchased = true;
    needsRefresh = true;
    SendMessageUpwards("RefreshCurrency"_s, KeltoEngine::SendMessageOptions::RequireReceiver);
    // Redraws the cards after the new balance and the purchased flag are in place, so this card
    // shows its bought mark and another card's price colour follows the reduced balance.
    SendMessageUpwards("RefreshCards"_s, KeltoEngine::SendMessageOptions::RequireReceiver);
    GameState::SetItemNotice(category, itemIndex, 2);
    GameState::RefreshItemNotices();
    // Paid for is kept: leaving by the menu button or quitting would
    // otherwise lose the purchase, which only the continue button saved.
    GameState::SyncSection(5, true);
    GameState::SyncSection(4, true);
    GameState::FlushSaveStore();
    return true;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ItemSuggestCard, "Assembly-CSharp", "Game", "ItemSuggestCard") {}
