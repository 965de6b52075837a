/*
 * Builds a shop screen around the real controller, with partner panels that write the requests
 * they receive into one shared record, in order. MakeScreen creates the panels first, then fills
 * the menu's fields on an inactive object and activates it last, so the menu wakes with its fields
 * set. StartScreen goes on through the first frames and then empties the record, which leaves a
 * test with only the calls it causes itself.
 */
#include "Game/Menus/Shop/Tests/ShopScreenFixture.h"

#include "Game/SceneUtilities/Ads/VideoAdOffer.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace ShopScreenTest
{
using KeltoEngine::GameObject;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using OfferTest::Calls;

// The one recording override that still runs its base version; the panels' overrides stop at the
// record or at their own fields.
void ShopScreenMenu::PlaySound(int32_t index)
{
    Calls().push_back("sound " + std::to_string(index));
    AdEventMenu::PlaySound(index);
}

void ShopScreenList::SelectRow(int32_t row)
{
    Calls().push_back("row " + std::to_string(row));
    // The base version is not called, so the selection is stored here for later readers: with
    // category 1, SelectRow(2) gives {0, 2, 0, 0}.
    selectedRows[category] = row;
}

// Only the amount is recorded; the profile's balance does not move.
void ShopScreenList::ChangeCurrency(int32_t amount) { Calls().push_back("currency " + std::to_string(amount)); }
void ShopScreenList::SaveProgress() { Calls().push_back("save"); }

void ShopScreenItemPanel::OnActionTapped() { Calls().push_back("action"); }
void ShopScreenItemPanel::SelectTab(int32_t tab) { Calls().push_back("tab " + std::to_string(tab)); }
void ShopScreenItemPanel::SetInputLocked(bool locked)
{
    Calls().push_back("item list locked " + std::to_string(locked));
}
void ShopScreenItemPanel::SetKeyNavigationMode(bool active)
{
    keyModeCalls = keyModeCalls + 1;
    keyMode = active;
}

void ShopScreenDetailPanel::OnBuyPressed() { Calls().push_back("buy"); }

void ShopScreenFixture::TearDown()
{
    menu = nullptr;
    shop = nullptr;
    items = nullptr;
    detail = nullptr;
    OfferScreenTest::TearDown();
}

// The partners exist even when linked is false. Their object names are then what the menu finds
// them by, so renaming one breaks the unlinked case.
Ref<ShopScreenMenu> ShopScreenFixture::MakeScreen(bool linked)
{
    shop = New<GameObject>("Shop List"_s)->AddComponent<ShopScreenList>();
    shop->category = 1;
    shop->selectedRows = Array<int32_t>::New({0, 0, 0, 0});
    // The item panel's object stays inactive: its own start-up, frame and
    // drawing keep out of the way; the controller calls it directly.
    Ref<GameObject> itemHost = New<GameObject>("Item Panel"_s);
    itemHost->SetActive(false);
    items = itemHost->AddComponent<ShopScreenItemPanel>();
    items->actionTexture = MakeTexture("Action", Rect(240, 75, 120, 50));
    items->tabTextures = Array<GUITexture>::New(4);
    // Tabs are 100 wide at a pitch of 120: tab 0 covers x 100 to 200, tab 3 covers 460 to 560,
    // with gaps of 20 between them.
    for (int32_t i = 0; i < 4; ++i)
        items->tabTextures[i] = MakeTexture(("Tab " + std::to_string(i)).c_str(), Rect(100 + 120 * i, 480, 100, 40));
    detail = New<GameObject>("Detail Panel"_s)->AddComponent<ShopScreenDetailPanel>();
    // The rectangle is built around the centre constants, here (740, 75, 120, 50), so a touch at
    // (kBuyX, kBuyY) lands in the middle.
    detail->buyButtonTexture = MakeTexture("Buy", Rect(kBuyX - 60, kBuyY - 25, 120, 50));

    screenObject = New<GameObject>("Shop Screen"_s);
    // Inactive while it is filled: on an active object AddComponent would wake the menu before its
    // links were set.
    screenObject->SetActive(false);
    menu = screenObject->AddComponent<ShopScreenMenu>();
    Ref<Game::VideoAdOffer> offer = screenObject->AddComponent<Game::VideoAdOffer>();
    offer->set_enabled(false);
    menu->videoOffer = offer;
    menu->backButtonTexture = MakeTexture("Back", Rect(OfferTest::kBackX - 60, OfferTest::kBackY - 30, 120, 60));
    menu->backSceneName = "ChapterSelect"_s;
    menu->playButtonTexture = MakeTexture("Play", Rect(kPlayX - 80, kPlayY - 30, 160, 60));
    menu->stageLabel = MakeText("Stage");
    menu->videoButtonTexture =
        MakeTexture("Video", Rect(OfferTest::kVideoX - 100, OfferTest::kVideoY - 40, 200, 80));
    if (linked)
    {
        menu->shopList = shop;
        menu->itemList = items;
        menu->detailPanel = detail;
    }
    // The indicator is the video button's own object, so the button's active state tells
    // StartScreen that the offer is ready.
    offer->readyIndicator = menu->videoButtonTexture->get_gameObject();
    offer->offerLabel = MakeText("Offer Label");
    offer->rewardPanel = New<GameObject>("Reward Panel"_s);
    offer->rewardButtonTexture =
        MakeTexture("Reward Button", Rect(OfferTest::kRewardX - 100, OfferTest::kRewardY - 40, 200, 80));
    // Button and text hang under the reward panel, so switching the panel shows or hides both.
    offer->rewardButtonTexture->get_transform()->set_parent(offer->rewardPanel->get_transform());
    offer->rewardText = MakeText("Reward Text");
    offer->rewardText->get_transform()->set_parent(offer->rewardPanel->get_transform());
    offer->rewardPanel->SetActive(false);
    screenObject->SetActive(true);
    return menu;
}

Ref<ShopScreenMenu> ShopScreenFixture::StartScreen()
{
    MakeScreen();
    Step(); // the start hides the video button until the offer is ready
    // The button's object is active when built, so without the Step above this loop would end at
    // once. After 10 frames it gives up without failing, and the screen is returned with the
    // button still hidden.
    for (int frame = 0; frame < 10 && !menu->videoButtonTexture->get_gameObject()->get_activeSelf(); ++frame)
        Step();
    OfferTest::TakeCalls();
    return menu;
}

// Object and texture are switched separately, so a test can have an active object with a disabled
// texture.
void ShopScreenFixture::ShowBuyButton(bool object, bool texture)
{
    detail->buyButtonTexture->get_gameObject()->SetActive(object);
    detail->buyButtonTexture->set_enabled(texture);
}
} // namespace ShopScreenTest

KELTO_REGISTER_CLASS(ShopScreenTest::ShopScreenMenu, "Assembly-CSharp", "Game.Tests", "ShopScreenMenu") {}
KELTO_REGISTER_CLASS(ShopScreenTest::ShopScreenList, "Assembly-CSharp", "Game.Tests", "ShopScreenList") {}
KELTO_REGISTER_CLASS(ShopScreenTest::ShopScreenItemPanel, "Assembly-CSharp", "Game.Tests", "ShopScreenItemPanel") {}
KELTO_REGISTER_CLASS(ShopScreenTest::ShopScreenDetailPanel, "Assembly-CSharp", "Game.Tests", "ShopScreenDetailPanel") {}
