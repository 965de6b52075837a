#pragma once
// The shop screen's controller in-process on the offer screens' fixture (a
// save store of its own, GameState at its defaults, fade-panel scene
// changes recorded, the video-ads fake behind the real VideoAdOffer), laid
// out on the 1136 x 640 phone, over recording panels: what the shop list,
// the item panel and the detail panel are asked lands in OfferTest::Calls()
// ("row 2", "currency 0", "save", "action", "tab 3", "item list locked 1", "buy"),
// after the controller's own "sound 0". The shop list shows category 1,
// row 0 of each category selected; the item panel has four tabs.

#include "Game/Menus/Shop/AdEventMenu.h"
#include "Game/Menus/Shop/ItemListMenu.h"
#include "Game/Menus/Shop/ShopDetailPanel.h"
#include "Game/Menus/Shop/ShopListMenu.h"
#include "Game/Menus/Tests/OfferScreenFixture.h"

namespace ShopScreenTest
{
using namespace Aotrun;

class ShopScreenMenu : public Game::AdEventMenu
{
    KELTO_MANAGED_CLASS(ShopScreenMenu, Game::AdEventMenu)

public:
    void PlaySound(int32_t index) override;
};

// No rows or touches of its own.
class ShopScreenList : public Game::ShopListMenu
{
    KELTO_MANAGED_CLASS(ShopScreenList, Game::ShopListMenu)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void SelectRow(int32_t row) override;
    void ChangeCurrency(int32_t amount) override;
    void SaveProgress() override;
};

class ShopScreenItemPanel : public Game::ItemListMenu
{
    KELTO_MANAGED_CLASS(ShopScreenItemPanel, Game::ItemListMenu)

public:
    void OnActionTapped() override;
    void SelectTab(int32_t tab) override;
    void SetInputLocked(bool locked) override;
    // Not recorded in Calls(): every frame passes it.
    void SetKeyNavigationMode(bool active) override;
    KELTO_FIELD(public, int32_t, keyModeCalls);
    KELTO_FIELD(public, bool, keyMode);
};

class ShopScreenDetailPanel : public Game::ShopDetailPanel
{
    KELTO_MANAGED_CLASS(ShopScreenDetailPanel, Game::ShopDetailPanel)

public:
    void Start() override {}
    void Update() override {}
    void OnBuyPressed() override;
};

// Button centres.
constexpr float kPlayX = 1000, kPlayY = 60;
constexpr float kBuyX = 800, kBuyY = 100;

class ShopScreenFixture : public OfferTest::OfferScreenTest
{
protected:
    void TearDown() override;

    // The screen woken (Awake, OnEnable) on its object; its Start runs in
    // the next Step. Without links the partners are left for the menu to
    // find by name.
    Ref<ShopScreenMenu> MakeScreen(bool linked = true);
    // MakeScreen, then frames until the video button shows (at most 10):
    // the grid is built.
    Ref<ShopScreenMenu> StartScreen();
    // The buy button shown (its object active, its texture enabled) or not.
    void ShowBuyButton(bool object, bool texture);

    Ref<ShopScreenMenu> menu;
    Ref<ShopScreenList> shop;
    Ref<ShopScreenItemPanel> items;
    Ref<ShopScreenDetailPanel> detail;
};
} // namespace ShopScreenTest
