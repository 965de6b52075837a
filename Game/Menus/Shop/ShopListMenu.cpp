// ShopListMenu's set-up: the partners, the scaling, the mark textures, the
// rows built from the item table, the first-frame selection, the shown
// category, the getters of the selected item, saving and the controller's
// forwarders.
#include "Game/Menus/Shop/ShopListMenu.h"

#include "Game/Data/GameData.h"
#include "Game/Menus/Shop/AdEventMenu.h"
#include "Game/Menus/Shop/ItemListMenu.h"
#include "Game/Menus/Shop/ShopDetailPanel.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/Component.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using KeltoEngine::GUITexture;
using KeltoEngine::Texture;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;
using System::String;

namespace
{
// Builds one row object per item and keeps the list's per-category state: the rows, their offsets,
// their limits and the selected row. Start finds the partners, scales the measures and builds and
// lays out the rows; InitSelection then puts each category on its equipped item and opens category
// 0. From there category and selectedRows together name the current item, and the getters look it
// up in the game data and game state tables. The arrays exist only after Start, so the getters and
// category changes must come later.
constexpr int32_t kAttentionNotice = 1;

// The folder and the name are joined as they are, so the folder constant has to bring its own
// separator.
Ref<Texture> LoadShopTexture(const Ref<String>& name)
{
    return As<Texture>(KeltoEngine::Resources::Load(String::New(GameData::kItemPictureFolder) + name,
                                                    TypeObjectOf<KeltoEngine::Texture2D>()));
}

void SetLocalZ(const Ref<Transform>& child, int32_t z)
{
    const Vector3 p = child->get_localPosition();
    child->set_localPosition(Vector3(p.x, p.y, static_cast<float>(z)));
}

bool IsShopRowChild(const Ref<Transform>& child, const char* name) { return child->get_name() == String::New(name); }
} // namespace

void ShopListMenu::ctor()
{
    dragThreshold = 2.0f;
    holdTime = 0.75f;
    rowHeight = 120.0f;
    zoomNear = 1.0f;
    zoomFar = 0.6f;
    dragFactor = 1.0f;
    fingerId = -1;
    baseDepth = 20;
    // The order is fixed: BuildRows picks markTextures by number, and Start loads each texture
    // from the name at the same index.
    markNames = Array<String>::New({String::New(kMarkPlain), String::New(kMarkAttention),
                                    String::New(kMarkAffordable), String::New(kMarkEquipped)});
    markTextures = Array<Texture>::New(4);
}

void ShopListMenu::Awake()
{
    if (Debug::get_isDebugBuild() && !rowPrefab)
        Debug::LogError("ShopListMenu: no row template set"_s);
}

void ShopListMenu::Start()
{
    listRect = GetComponent<GUITexture>()->get_pixelInset();
    controller = controllerObject->GetComponent<AdEventMenu>();
    itemPanel = itemPanelHost->get_gameObject()->GetComponent<ItemListMenu>();
    detailPanel = detailPanelHost->get_gameObject()->GetComponent<ShopDetailPanel>();
    // A change of 0 pays nothing and only draws the balance.
    ChangeCurrency(0);
    const float scale = ScreenScale::GetScale();
    // Scaled in place, so this may run only once per object. It has to come before BuildRows and
    // LayoutRows, which work with the scaled pitch.
    dragThreshold *= scale;
    rowHeight *= scale;
    rowGap *= scale;
    halfPitch = (rowHeight + rowGap) / 2;
    // One pixel short of half a pitch, so that rounding still gives row 0: with a pitch of 120 the
    // limit is -59, and -59 / 120 rounds to 0.
    minOffset = 1 - halfPitch;
    for (int32_t i = 0; i < 4; ++i)
        markTextures[i] = LoadShopTexture(markNames[i]);
    BuildRows();
    LayoutRows();
    ShowCurrentCategory();
}

void ShopListMenu::RefreshCurrency() { ChangeCurrency(0); }

void ShopListMenu::PlaySound(int32_t index) { controller->PlaySound(index); }

void ShopListMenu::InitSelection()
{
    started = true;
    Ref<Array<int32_t>> equipped = GameState::Statics().profile->equippedItems;
    // The profile's equipped items are indexed by the same categories as itemStates, and -1 stands
    // for nothing equipped. Such a category is not jumped to and stays at row 0.
    for (int32_t i = 0; i < GameState::Statics().itemStates->Length(); ++i)
        if (equipped[i] != -1)
            JumpToRow(i, equipped[i]);
    itemPanel->SetInputLocked(false);
    // JumpToRow makes its category current, so the loop ends on the last category it jumped to.
    // This call sets category 0 again and brings the tabs and the detail panel in line.
    SelectCategory(0);
}

void ShopListMenu::BuildRows()
{
    const GameState::StaticFields& state = GameState::Statics();
    const int32_t categories = state.itemStates->Length();
    // Read once for all limits below, so the scaling must be finished by now.
    const float pitch = Pitch();
    rows = Array<Array<GameObject>>::New(categories);
    maxOffsets = Array<float>::New(categories);
    // The new arrays hold zeros, which puts row 0 of each category on the line. They are created
    // before the rows because the row depths depend on the selection.
    selectedRows = Array<int32_t>::New(categories);
    offsets = Array<float>::New(categories);
    for (int32_t i = 0; i < categories; ++i)
    {
        const int32_t items = state.itemStates[i]->Length();
        rows[i] = Array<GameObject>::New(items);
        // The upper counterpart of minOffset: three rows at a pitch of 120 give 240 + 60 - 1 =
        // 299, and 299 / 120 still rounds to row 2, the last one.
        maxOffsets[i] = pitch * static_cast<float>(items - 1) + pitch / 2 - 1;
        for (int32_t j = 0; j < items; ++j)
        {
            Ref<GameObject> row = KeltoEngine::Object::Instantiate(rowPrefab);
            // Row 5 of category 2 becomes ShopRow2_5.
            row->set_name(String::New(kRowPrefix) + i + String::New(kRowSeparator) + j);
            row->get_transform()->set_parent(get_transform());
            Ref<Transform> clone = row->get_transform();
            for (int32_t k = 0; k < clone->get_childCount(); ++k)
            {
                Ref<Transform> child = clone->GetChild(k);
                Ref<GUITexture> texture = child->get_gameObject()->GetComponent<GUITexture>();
                if (!texture)
                    continue;
                if (IsShopRowChild(child, kIconChild))
                {
                    texture->set_texture(LoadShopTexture(GetItemRecord(i, j)[GameData::Statics().colListImage]));
                    SetLocalZ(child, GetRowDepth(j));
                }
                else if (IsShopRowChild(child, kMarkChild))
                {
                    // Row depths lie 2 apart, which leaves room for the mark just above its own
                    // icon: icons at 20, 18 and 16 have their marks at 21, 19 and 17.
                    SetLocalZ(child, GetRowDepth(j) + 1);
                    // The notice goes before the price, so a row with both shows the attention
                    // mark. With neither, the template's own texture stays at this step.
                    if (state.itemNoticeStates[i][j] == kAttentionNotice)
                        texture->set_texture(markTextures[1]);
                    else if (CanAfford(i, BoxValue(j)))
                        texture->set_texture(markTextures[2]);
                }
            }
            rows[i][j] = row;
            // Gets only the indices, so the row has to be stored in the table first.
            RefreshRowState(i, j);
        }
    }
}

void ShopListMenu::ShowCurrentCategory()
{
    // Rows of the other categories are only switched off; their positions and offsets stay for the
    // next visit.
    for (int32_t i = 0; i < rows->Length(); ++i)
        for (int32_t j = 0; j < rows[i]->Length(); ++j)
            rows[i][j]->SetActiveRecursively(i == category);
}

void ShopListMenu::SelectCategory(int32_t c)
{
    if (Debug::get_isDebugBuild())
        Debug::Log("ShopListMenu: category "_s + c);
    // Set before the calls below: ShowCurrentCategory compares with it, and the selected-item
    // getters answer for it.
    category = c;
    ShowCurrentCategory();
    itemPanel->RefreshTabs();
    detailPanel->ShowSelectedItem();
}

int32_t ShopListMenu::GetCategory() { return category; }

int32_t ShopListMenu::GetSelectedRow() { return selectedRows[category]; }

Ref<System::Object> ShopListMenu::GetOwnershipTable()
{
    Ref<Array<Array<Array<int32_t>>>> table = GameState::Statics().itemStates;
    Ref<System::Collections::ArrayList> list = New<System::Collections::ArrayList>();
    // Writing into one of the listed arrays changes the game state itself, while adding to or
    // removing from the list does not.
    for (int32_t i = 0; i < table->Length(); ++i)
        list->Add(table[i].Get());
    return list;
}

Ref<Array<String>> ShopListMenu::GetSelectedRecord() { return GetItemRecord(category, selectedRows[category]); }

int32_t ShopListMenu::GetSelectedTableValue()
{
    return static_cast<int32_t>(GameData::Statics().weaponStats[category][selectedRows[category]][0]);
}

Ref<Texture> ShopListMenu::GetSelectedPictureA()
{
    return pictureTableA ? pictureTableA[category][selectedRows[category]] : Ref<Texture>();
}

Ref<Texture> ShopListMenu::GetSelectedPictureB()
{
    return pictureTableB ? pictureTableB[category][selectedRows[category]] : Ref<Texture>();
}

// Element 1 of an item's entry is its ownership state; the level sits beside it in element 2.
int32_t ShopListMenu::GetSelectedOwnState() { return GameState::Statics().itemStates[category][selectedRows[category]][1]; }

int32_t ShopListMenu::GetSelectedOwnedValue() { return GetOwnedItemValue(category, selectedRows[category]); }

void ShopListMenu::SaveProgress()
{
    GameState::SyncSection(5, true);
    GameState::SyncSection(4, true);
    GameState::SyncSection(9, true);
    // Comes last, after the three sections have been synchronised.
    GameState::FlushSaveStore();
}

void ShopListMenu::SelectRow(int32_t row) { JumpToRow(category, row); }

void ShopListMenu::NavHighlightBuy()
{
    // The controller is found in Start, so a key step that arrives earlier is dropped here and in
    // the forwarders below.
    if (controller)
        controller->HighlightBuyArea();
}

void ShopListMenu::NavHighlightList()
{
    if (controller)
        controller->HighlightListArea();
}

void ShopListMenu::NavHighlightTab(int32_t column)
{
    if (controller)
        controller->HighlightTab(column);
}

void ShopListMenu::NavHighlightListOnce()
{
    if (controller)
        controller->HighlightListAreaOnce();
}

void ShopListMenu::NavStepRow(bool forward)
{
    if (controller)
        controller->StepSelectedRow(forward);
}

Ref<AdEventMenu> ShopListMenu::GetController() { return controller; }

// Computed at each call, so it follows the scaling in Start: 120 + 0 becomes 180 at a scale of
// 1.5.
float ShopListMenu::Pitch() { return rowHeight + rowGap; }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ShopListMenu, "Assembly-CSharp", "Game", "ShopListMenu") {}
