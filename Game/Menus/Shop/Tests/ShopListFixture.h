#pragma once
// The shop list in-process on the battle dialogs' engine (touches, GUI
// textures, virtual clock, save file of its own), over item tables of the
// test's own shape and recording partners: what the item panel, the detail
// panel and the screen controller are asked lands in DialogsTest::Calls()
// ("tabs", "panel locked 0", "badges", "detail", "sound 4", "list busy",
// "list free", "highlight list once"). The phone screen is 960 x 640 at
// scale 1.
//
// Rows: the list's touch area is x 100-500 over the whole height; the row
// template holds an icon (100 x 100) and a mark (40 x 40) centred on the
// selection line y = 350, a frame texture and a child without a texture.
// Item (c, r): list icon "icon<c>_<r>", purchase price prices[c][r]
// (default 100), level after buying 7, maximum 100, upgrade price 50,
// step 20.

#include "Game/Battle/Dialogs/Tests/DialogsTestFixture.h"

#include "Game/Menus/Shop/AdEventMenu.h"
#include "Game/Menus/Shop/ItemListMenu.h"
#include "Game/Menus/Shop/ShopDetailPanel.h"
#include "Game/Menus/Shop/ShopListMenu.h"

#include "ScriptingApi/Rendering/Texture2D.h"

#include <string>
#include <vector>

namespace DialogsTest
{
class RecordingItemPanel : public Game::ItemListMenu
{
    KELTO_MANAGED_CLASS(RecordingItemPanel, Game::ItemListMenu)

public:
    // A bare panel: no textures, texts or buttons to set up.
    void Start() override {}
    void Update() override {}
    void OnGUI() override {}
    void RefreshTabs() override;
    void SetInputLocked(bool locked) override;
    void RefreshTabBadges() override;
};

class RecordingDetailPanel : public Game::ShopDetailPanel
{
    KELTO_MANAGED_CLASS(RecordingDetailPanel, Game::ShopDetailPanel)

public:
    // A bare panel: no elements or shop list of its own.
    void Start() override {}
    void Update() override {}
    void ShowSelectedItem() override;
};

class RecordingShopController : public Game::AdEventMenu
{
    KELTO_MANAGED_CLASS(RecordingShopController, Game::AdEventMenu)

public:
    // A bare controller: no buttons, partners or videos of its own.
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void OnEnable() override {}
    void OnDisable() override {}
    void SetBusy(bool value) override;
    void PlaySound(int32_t index) override;
    void SetListBusy() override;
    void ClearListBusy() override;
    void HighlightBuyArea() override;
    void HighlightListArea() override;
    void HighlightTab(int32_t tab) override;
    void HighlightListAreaOnce() override;
    void StepSelectedRow(bool forward) override;
};

// Notes whether any row existed when the balance was first shown.
class ObservedShopList : public Game::ShopListMenu
{
    KELTO_MANAGED_CLASS(ObservedShopList, Game::ShopListMenu)

public:
    void ChangeCurrency(int32_t amount) override;
    static std::vector<std::string>& Seen();
};

class ShopListFixture : public DialogsFixture
{
protected:
    static constexpr float kLineY = 350, kPitch = 120, kTouchX = 300;
    static constexpr float kIconHeight = 100;

    void SetUp() override;
    void TearDown() override;

    // Item tables of items[c] rows per category, all not owned, notices 0,
    // nothing equipped, the given balance.
    void UseItems(const std::vector<int32_t>& items, int32_t balance);
    // A started list (its first frame not run yet) on fresh partners.
    Ref<Game::ShopListMenu> MakeShop();
    // One frame of touches, then the list's update.
    void Touch(const std::vector<::ToolkitTest::FingerEvent>& events);
    // The list's update in a frame without touches.
    void Idle();

    static int32_t& OwnState(int32_t c, int32_t r);
    static int32_t& Level(int32_t c, int32_t r);
    static int32_t& Notice(int32_t c, int32_t r);
    static int32_t& Balance();
    static Ref<Array<int32_t>> Equipped();
    static void SetCell(int32_t c, int32_t r, int32_t column, const char* text);
    // The named child's GUI texture of row (c, r).
    Ref<KeltoEngine::GUITexture> Child(int32_t c, int32_t r, const char* name) const;
    // The centre y of row (c, r)'s icon.
    float IconCentreY(int32_t c, int32_t r) const;
    // Which of the four mark textures the row's mark shows: 0-3, -1 the
    // template's own.
    int32_t MarkIndex(int32_t c, int32_t r) const;
    std::string Balanced() const;

    Ref<Game::ShopListMenu> shop;
    Ref<KeltoEngine::Texture2D> templateMark;

private:
    Handle<System::Object> m_Records, m_Items, m_Notices, m_Stats;
    Handle<Game::PlayerProfile> m_Profile;
    float m_ScaleY = 1;
};
} // namespace DialogsTest
