#pragma once
// A test-kit stand-in of the shop list for the item panel's frame test: one
// fixed entry (not owned, priced above the balance of 1000) in tab 0, so
// the real panel draws its whole tilted group without the shop scene.

#include "Game/Menus/Shop/ShopListMenu.h"

namespace Game::Tests
{
using namespace Aotrun;

class TiltedPanelShop : public Game::ShopListMenu
{
    KELTO_MANAGED_CLASS(TiltedPanelShop, Game::ShopListMenu)

public:
    // The list's own rows and partners stay out of the run; the balance is
    // set here.
    void Awake() override;
    void Start() override {}
    void Update() override {}
    int32_t GetCategory() override { return 0; }
    Ref<Array<System::String>> GetSelectedRecord() override;
    int32_t GetSelectedTableValue() override { return 30; }
    int32_t GetSelectedOwnState() override { return 0; }
};
} // namespace Game::Tests
