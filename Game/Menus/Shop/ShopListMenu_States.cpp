// ShopListMenu's row states: tints and marks by ownership and notice,
// buying and equipping the selected item, and the balance text.
#include "Game/Menus/Shop/ShopListMenu.h"

#include "Game/Data/GameData.h"
#include "Game/Menus/Shop/ItemListMenu.h"
#include "Game/Menus/Shop/ShopDetailPanel.h"
#include "Game/Menus/Shop/ShopItemButton.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::GUITexture;
using KeltoEngine::Texture;
using KeltoEngine::Transform;
using System::String;

namespace
{
// Ownership as kept in element 1 of an item's entry in itemStates.
constexpr int32_t kShopNotOwned = 0, kShopOwned = 1, kShopEquipped = 2;
constexpr int32_t kAttention = 1, kSettled = 2;
constexpr int32_t kBuySound = 4, kSpecialSound = 5;

// Works for any child, not just marks: SetChildrenColor uses it too. Null when the child has no
// GUITexture.
Ref<GUITexture> MarkChildTexture(const Ref<Transform>& child) { return child->get_gameObject()->GetComponent<GUITexture>(); }

// The row's mark children that have a GUI texture, in order.
template<class Body>
void ForEachMark(const Ref<KeltoEngine::GameObject>& row, Body body)
{
    Ref<Transform> parent = row->get_transform();
    const Ref<String> markName = String::New(ShopListMenu::kMarkChild);
    for (int32_t k = 0; k < parent->get_childCount(); ++k)
    {
        Ref<Transform> child = parent->GetChild(k);
        if (child->get_name() != markName)
            continue;
        Ref<GUITexture> texture = MarkChildTexture(child);
        if (texture)
            body(texture);
    }
}

// Returned by reference so that callers can change the ownership in place.
int32_t& OwnState(int32_t category, int32_t row) { return GameState::Statics().itemStates[category][row][1]; }
} // namespace

void ShopListMenu::SetCurrentRowColor(int32_t row, Color color) { SetRowColor(category, row, color); }

void ShopListMenu::SetRowColor(int32_t c, int32_t row, Color color)
{
    SetChildrenColor(rows[c][row]->get_transform(), color);
}

// Tints direct children only, marks included; those without a GUITexture are passed over.
void ShopListMenu::SetChildrenColor(Ref<Transform> parent, Color color)
{
    for (int32_t k = 0; k < parent->get_childCount(); ++k)
    {
        Ref<GUITexture> texture = MarkChildTexture(parent->GetChild(k));
        if (texture)
            texture->set_color(color);
    }
}

// Brings a row's tint and mark in line with its ownership. For an equipped row it also records the
// row in the profile, so this call completes an equip and is more than a redraw.
void ShopListMenu::RefreshRowState(int32_t c, int32_t row)
{
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    switch (OwnState(c, row))
    {
    // The mark is left alone here; RefreshMarks chooses it by notice and price.
    case kShopNotOwned:
        SetRowColor(c, row, palette.tint5);
        break;
    case kShopOwned:
        ClearRowMark(c, row);
        SetRowColor(c, row, palette.tint0);
        break;
    case kShopEquipped:
        ClearRowMark(c, row);
        ShowRowMark(true, c, row);
        GameState::Statics().profile->equippedItems[c] = row;
        SetRowColor(c, row, palette.tint3);
        break;
    default:
        break;
    }
}

// Hides the mark but leaves it holding the equipped picture, so ShowRowMark has nothing to do but
// enable it.
void ShopListMenu::ClearRowMark(int32_t c, int32_t row)
{
    Ref<Texture> equippedMark = markTextures[3];
    ForEachMark(rows[c][row], [&](const Ref<GUITexture>& mark) {
        mark->set_texture(equippedMark);
        mark->set_enabled(false);
    });
}

void ShopListMenu::ClearSelectedMark() { ClearRowMark(category, selectedRows[category]); }

void ShopListMenu::ShowRowMark(bool show, int32_t c, int32_t row)
{
    ForEachMark(rows[c][row], [&](const Ref<GUITexture>& mark) { mark->set_enabled(show); });
}

// The profile must name an item for the current category; -1 is not handled here, and
// MoveEquippedMark checks for it first.
void ShopListMenu::ShowEquippedMark(bool show)
{
    ShowRowMark(show, category, GameState::Statics().profile->equippedItems[category]);
}

// Turns the previously equipped item back into an owned one and shows the mark on the selected
// row. It finds the old item through the profile, so it has to run before RefreshRowState records
// the new one there.
void ShopListMenu::MoveEquippedMark()
{
    const int32_t c = category;
    const int32_t equipped = GameState::Statics().profile->equippedItems[c];
    if (equipped != -1)
    {
        OwnState(c, equipped) = kShopOwned;
        RefreshRowState(c, equipped);
        ShowEquippedMark(false);
    }
    ShowRowMark(true, c, selectedRows[c]);
}

// Covers every category, since a changed balance can alter what is affordable in all of them.
// Ownership is tested before the notice, so an owned item shows no attention mark.
void ShopListMenu::RefreshMarks()
{
    const GameState::StaticFields& state = GameState::Statics();
    for (int32_t i = 0; i < rows->Length(); ++i)
    {
        for (int32_t j = 0; j < rows[i]->Length(); ++j)
        {
            ForEachMark(rows[i][j], [&](const Ref<GUITexture>& mark) {
                const int32_t s = OwnState(i, j);
                if (s == kShopOwned)
                {
                    mark->set_enabled(false);
                }
                else if (s == kShopEquipped)
                {
                    mark->set_texture(markTextures[3]);
                }
                else if (state.itemNoticeStates[i][j] == kAttention)
                {
                    mark->set_texture(markTextures[1]);
                }
                else
                {
                    mark->set_enabled(true);
                    // Depends on the balance: with 50 in hand, an item at 50 gets picture 2 and
                    // one at 51 gets picture 0.
                    mark->set_texture(markTextures[CanAfford(i, BoxValue(j)) ? 2 : 0]);
                }
            });
        }
    }
    itemPanel->RefreshTabBadges();
}

bool ShopListMenu::CanAfford(int32_t c, Ref<System::Object> row)
{
    return GameState::GetCurrency() >= GetItemStat(c, Unbox<int32_t>(row.Get()));
}

bool ShopListMenu::SetSelectedOwnStatePaid(int32_t state) { return SetSelectedOwnState(state, true); }

// Returns false, with nothing changed, when a paid purchase costs more than the balance; otherwise
// true. Asking for the owned state means acquiring the item, and it ends up equipped. Without pay
// the same steps run free of charge.
bool ShopListMenu::SetSelectedOwnState(int32_t state, bool pay)
{
    const int32_t c = category;
    const int32_t r = selectedRows[c];
    Ref<Array<int32_t>> entry = GameState::Statics().itemStates[c][r];
    if (pay && state == kShopOwned && GameState::GetCurrency() < GetItemStat(c, r))
        return false;
    // The entry is the shared array itself, so this write is what OwnState and RefreshRowState
    // read afterwards.
    entry[1] = state;
    if (state == kShopOwned)
    {
        PlaySound(c == 3 ? kSpecialSound : kBuySound);
        if (pay)
            ChangeCurrency(-GetItemStat(c, r));
        ClearSelectedMark();
        entry[2] = System::Int32::Parse(GetItemRecord(c, r)[GameData::Statics().colStartAmount]);
        // Replaces the owned state set above, so that the closing RefreshRowState treats the new
        // item as equipped and writes it to the profile.
        entry[1] = kShopEquipped;
        MoveEquippedMark();
        detailPanel->ShowSelectedItem();
        GameState::SetItemNotice(c, r, kSettled);
        GameState::RefreshItemNotices();
        // Repeated after the payment, because the lower balance may have put other items out of
        // reach.
        RefreshMarks();
    }
    else if (state == kShopEquipped)
    {
        PlaySound(kSpecialSound);
        MoveEquippedMark();
    }
    RefreshRowState(c, r);
    return true;
}

// Takes a signed amount, negative for spending. The text is filled from the balance read back
// afterwards, and turns red at exactly zero.
void ShopListMenu::ChangeCurrency(int32_t amount)
{
    ShopItemButton::ChangeCurrency(amount);
    const int32_t balance = GameState::GetCurrency();
    currencyText->set_text(System::Int32::ToString(balance));
    currencyText->get_material()->set_color(balance == 0 ? Color::get_red() : Color::get_white());
}
} // namespace Game
