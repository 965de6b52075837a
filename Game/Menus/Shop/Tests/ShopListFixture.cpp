/*
 * Builds the surroundings in which the shop list is tested: item tables in the game's statics, a
 * started list, and recording panels and a recording controller around it. SetUp saves the statics
 * and fills default tables, which UseItems can replace; MakeShop then assembles the scene and runs
 * the frame in which the list starts. From there Touch and Idle drive the list, while the lookup
 * helpers read its rows and label and the recorders log its requests in order. Those helpers need
 * the shop from MakeShop, and TearDown puts the saved statics back.
 */
#include "Game/Menus/Shop/Tests/ShopListFixture.h"

#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GuiElementLayout.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace DialogsTest
{
using Game::GameData;
using Game::GameState;
using KeltoEngine::GameObject;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;

// The recorders write a line to one common log in place of acting, so a test also sees the order
// of calls across the two panels and the controller. Flags appear as 1 or 0.
void RecordingItemPanel::RefreshTabs() { Calls().push_back("tabs"); }
void RecordingItemPanel::SetInputLocked(bool locked) { Calls().push_back("panel locked " + std::to_string(locked)); }
void RecordingItemPanel::RefreshTabBadges() { Calls().push_back("badges"); }
void RecordingDetailPanel::ShowSelectedItem() { Calls().push_back("detail"); }
void RecordingShopController::PlaySound(int32_t index) { Calls().push_back("sound " + std::to_string(index)); }
void RecordingShopController::SetBusy(bool value) { Calls().push_back("busy " + std::to_string(value)); }
void RecordingShopController::SetListBusy() { Calls().push_back("list busy"); }
void RecordingShopController::ClearListBusy() { Calls().push_back("list free"); }
void RecordingShopController::HighlightBuyArea() { Calls().push_back("highlight buy"); }
void RecordingShopController::HighlightListArea() { Calls().push_back("highlight list"); }
void RecordingShopController::HighlightTab(int32_t tab) { Calls().push_back("highlight tab " + std::to_string(tab)); }
void RecordingShopController::HighlightListAreaOnce() { Calls().push_back("highlight list once"); }
void RecordingShopController::StepSelectedRow(bool forward)
{
    Calls().push_back("step row " + std::to_string(forward));
}

// One list shared by every ObservedShopList and kept for the whole run, so SetUp has to clear it.
std::vector<std::string>& ObservedShopList::Seen()
{
    static std::vector<std::string> seen;
    return seen;
}

// Notes whether the rows existed at the moment of the call, then lets the real change happen. A
// change of -100 on a built list is recorded as "rows -100".
void ObservedShopList::ChangeCurrency(int32_t amount)
{
    Seen().push_back(std::string(rows ? "rows" : "no rows") + " " + std::to_string(amount));
    ShopListMenu::ChangeCurrency(amount);
}

namespace
{
// The order gives the numbers MarkIndex returns: 0 plain, 1 attention, 2 affordable, 3 equipped.
const char* const kMarkResources[] = {"ShopMarkPlain", "ShopMarkAttention", "ShopMarkAffordable", "ShopMarkEquipped"};
Ref<KeltoEngine::Texture2D> s_Marks[4];
} // namespace

void ShopListFixture::SetUp()
{
    DialogsFixture::SetUp();
    GameData::StaticFields& data = GameData::Statics();
    GameState::StaticFields& state = GameState::Statics();
    // The statics are about to be replaced, so handles hold the present tables until TearDown
    // casts them back to their types.
    m_Records = Handle<System::Object>(data.itemRecords.Get());
    m_Stats = Handle<System::Object>(data.weaponStats.Get());
    m_Items = Handle<System::Object>(state.itemStates.Get());
    m_Notices = Handle<System::Object>(state.itemNoticeStates.Get());
    m_Profile = Handle<Game::PlayerProfile>(state.profile.Get());
    m_ScaleY = Game::ScreenScale::Statics().scaleY;
    // Fixed at 1 so that the positions the tests expect do not depend on a scale left over from
    // elsewhere.
    Game::ScreenScale::Statics().scaleY = 1;
    for (int i = 0; i < 4; ++i)
    {
        s_Marks[i] = New<KeltoEngine::Texture2D>(2, 2);
        SetResource(std::string(Game::GameData::kItemPictureFolder) + kMarkResources[i], s_Marks[i]);
    }
    // Differs from the four marks above, so a row that still carries the template's picture gives
    // -1 in MarkIndex.
    templateMark = New<KeltoEngine::Texture2D>(2, 2);
    ObservedShopList::Seen().clear();
    // Four categories of 6, 6, 1 and 3 items. A test that needs other sizes calls UseItems again
    // before MakeShop.
    UseItems({6, 6, 1, 3}, 1000);
}

void ShopListFixture::TearDown()
{
    GameData::StaticFields& data = GameData::Statics();
    GameState::StaticFields& state = GameState::Statics();
    data.itemRecords = Cast<Array<Array<Array<System::String>>>>(m_Records.Get());
    data.weaponStats = Cast<Array<Array<Array<float>>>>(m_Stats.Get());
    state.itemStates = Cast<Array<Array<Array<int32_t>>>>(m_Items.Get());
    state.itemNoticeStates = Cast<Array<Array<int32_t>>>(m_Notices.Get());
    state.profile = m_Profile.Get();
    Game::ScreenScale::Statics().scaleY = m_ScaleY;
    // These references are static and would otherwise hold the textures beyond the test.
    for (auto& mark : s_Marks)
        mark = nullptr;
    shop = nullptr;
    templateMark = nullptr;
    DialogsFixture::TearDown();
}

// Takes one item count per category and builds the tables in parallel, so the same category and
// row index fits each of them. References obtained earlier from Level, OwnState or Notice still
// point into the old tables.
void ShopListFixture::UseItems(const std::vector<int32_t>& items, int32_t balance)
{
    GameData::StaticFields& data = GameData::Statics();
    GameState::StaticFields& state = GameState::Statics();
    const int32_t categories = int32_t(items.size());
    data.itemRecords = Array<Array<Array<System::String>>>::New(categories);
    data.weaponStats = Array<Array<Array<float>>>::New(categories);
    state.itemStates = Array<Array<Array<int32_t>>>::New(categories);
    state.itemNoticeStates = Array<Array<int32_t>>::New(categories);
    for (int32_t c = 0; c < categories; ++c)
    {
        data.itemRecords[c] = Array<Array<System::String>>::New(items[c]);
        data.weaponStats[c] = Array<Array<float>>::New(items[c]);
        state.itemStates[c] = Array<Array<int32_t>>::New(items[c]);
        state.itemNoticeStates[c] = Array<int32_t>::New(items[c]);
        for (int32_t r = 0; r < items[c]; ++r)
        {
            Ref<Array<System::String>> cells = Array<System::String>::New(31);
            // Every cell starts as "0", so a column that is read as a number has one even where
            // the lines below set nothing.
            for (int32_t column = 0; column < 31; ++column)
                cells[column] = "0"_s;
            cells[data.colListImage] = System::String::New("icon" + std::to_string(c) + "_" + std::to_string(r));
            cells[data.colPrice] = "100"_s;
            cells[data.colStartAmount] = "7"_s;
            cells[data.colMaxAmount] = "100"_s;
            cells[data.colPackPrice] = "50"_s;
            cells[data.colPackAmount] = "20"_s;
            data.itemRecords[c][r] = cells;
            // The first value tells items apart: row 3 of category 1 gets 13.75.
            data.weaponStats[c][r] = Array<float>::New({float(c * 10 + r) + 0.75f, -1.0f});
            // Field 0 is the row's own index, field 1 the own state and field 2 the level, so
            // items start not owned and at level 0.
            state.itemStates[c][r] = Array<int32_t>::New({r, 0, 0});
        }
    }
    state.profile = New<Game::PlayerProfile>();
    state.profile->currency = balance;
    state.profile->equippedItems = Array<int32_t>::New(categories);
    for (int32_t c = 0; c < categories; ++c)
        state.profile->equippedItems[c] = -1;
}

Ref<Game::ShopListMenu> ShopListFixture::MakeShop()
{
    // Makes one element of the row with its layout. The layout's design position is the centre of
    // the inset: the mark at x 260 with width 40 gets 280.
    auto Part = [](const char* name, const Ref<GameObject>& parent, Rect inset) {
        Ref<GUITexture> texture = MakeTexture(name, inset);
        texture->get_transform()->set_parent(parent->get_transform());
        Ref<Game::GuiElementLayout> layout = texture->get_gameObject()->AddComponent<Game::GuiElementLayout>();
        // The layout's own placement stays out: the list zooms through it.
        layout->set_enabled(false);
        layout->designX = inset.get_x() + inset.get_width() / 2;
        layout->designY = inset.get_y() + inset.get_height() / 2;
        layout->designWidth = inset.get_width();
        layout->designHeight = inset.get_height();
        layout->alignment = 2;
        return texture;
    };
    Ref<GameObject> rowTemplate = New<GameObject>("RowTemplate"_s);
    Part("Icon", rowTemplate, Rect(150, kLineY - 50, 100, kIconHeight));
    Part("Mark", rowTemplate, Rect(260, kLineY - 20, 40, 40))->set_texture(templateMark);
    Part("Frame", rowTemplate, Rect(100, kLineY - 55, 400, 110));
    New<GameObject>("Plain"_s)->get_transform()->set_parent(rowTemplate->get_transform());
    // Inactive, so that the template's own elements take no part in the scene beside the rows.
    rowTemplate->SetActive(false);

    // Both panels sit on one object, so the two host fields below can share its transform.
    Ref<GameObject> panels = New<GameObject>("Panels"_s);
    panels->AddComponent<RecordingItemPanel>();
    panels->AddComponent<RecordingDetailPanel>();
    Ref<GameObject> controller = New<GameObject>("Controller"_s);
    controller->AddComponent<RecordingShopController>();
    Ref<KeltoEngine::GUIText> balance = MakeText("Balance");
    balance->set_font(Wrap<KeltoEngine::Font>(NewLayoutTestFont()));
    balance->set_material(Wrap<KeltoEngine::Material>(NewTextMaterial("Balance")));

    Ref<GUITexture> area = MakeTexture("ShopList", Rect(100, 0, 400, 640));
    shop = area->get_gameObject()->AddComponent<ObservedShopList>();
    // These fields have to be filled before the frame below, in which the list's Start runs.
    shop->rowPrefab = rowTemplate;
    shop->itemPanelHost = panels->get_transform();
    shop->detailPanelHost = panels->get_transform();
    shop->controllerObject = controller;
    shop->currencyText = balance;
    Frame(kFrame, {}); // Start
    // Drops what Start logged, so a test begins with an empty log.
    TakeCalls();
    return shop;
}

// Delivers the finger events as a frame, then updates the list by hand so that it reacts to them
// at once.
void ShopListFixture::Touch(const std::vector<::ToolkitTest::FingerEvent>& events)
{
    TouchFrame(events);
    shop->Update();
}

void ShopListFixture::Idle()
{
    NextFrame();
    shop->Update();
}

// This and the next three give references into the live tables, so a test can both read and assign
// through them. Tables replaced by UseItems need a fresh call.
int32_t& ShopListFixture::OwnState(int32_t c, int32_t r) { return GameState::Statics().itemStates[c][r][1]; }
int32_t& ShopListFixture::Level(int32_t c, int32_t r) { return GameState::Statics().itemStates[c][r][2]; }
int32_t& ShopListFixture::Notice(int32_t c, int32_t r) { return GameState::Statics().itemNoticeStates[c][r]; }
int32_t& ShopListFixture::Balance() { return GameState::Statics().profile->currency; }
Ref<Array<int32_t>> ShopListFixture::Equipped() { return GameState::Statics().profile->equippedItems; }

void ShopListFixture::SetCell(int32_t c, int32_t r, int32_t column, const char* text)
{
    GameData::Statics().itemRecords[c][r][column] = System::String::New(text);
}

// Needs a row already built at this category and index. Gives null when no child has the name, or
// when the one found has no texture element, as with the plain child.
Ref<GUITexture> ShopListFixture::Child(int32_t c, int32_t r, const char* name) const
{
    Ref<KeltoEngine::Transform> row = shop->rows[c][r]->get_transform();
    for (int32_t k = 0; k < row->get_childCount(); ++k)
        if (row->GetChild(k)->get_name() == System::String::New(name))
            return row->GetChild(k)->get_gameObject()->GetComponent<GUITexture>();
    return nullptr;
}

// Uses the centre because it stays put when the icon grows or shrinks around it, while the inset's
// y would shift.
float ShopListFixture::IconCentreY(int32_t c, int32_t r) const
{
    const Rect inset = Child(c, r, "Icon")->get_pixelInset();
    return inset.get_y() + inset.get_height() / 2;
}

// Compares the texture objects themselves and not their names, so a picture other than the four
// loaded in SetUp gives -1.
int32_t ShopListFixture::MarkIndex(int32_t c, int32_t r) const
{
    Ref<KeltoEngine::Texture> texture = Child(c, r, "Mark")->get_texture();
    for (int32_t i = 0; i < 4; ++i)
        if (texture.Get() == static_cast<KeltoEngine::Texture*>(s_Marks[i].Get()))
            return i;
    return -1;
}

// Reads the text on the label, which can differ from Balance() while the label has not been
// redrawn.
std::string ShopListFixture::Balanced() const { return shop->currencyText->get_text()->ToUtf8(); }
} // namespace DialogsTest

KELTO_REGISTER_CLASS(DialogsTest::RecordingItemPanel, "Assembly-CSharp", "Tests", "RecordingItemPanel") {}
KELTO_REGISTER_CLASS(DialogsTest::RecordingDetailPanel, "Assembly-CSharp", "Tests", "RecordingDetailPanel") {}
KELTO_REGISTER_CLASS(DialogsTest::RecordingShopController, "Assembly-CSharp", "Tests", "RecordingShopController") {}
KELTO_REGISTER_CLASS(DialogsTest::ObservedShopList, "Assembly-CSharp", "Tests", "ObservedShopList") {}
