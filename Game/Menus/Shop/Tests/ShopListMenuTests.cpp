// The shop list's set-up: rows of the item table's shape with their names,
// depths, icons, marks, tints and bounds, the balance shown before any row,
// the first frame opening every category on its equipped item, a category
// shown again as it was left, the selected item's getters and saving.
#include "Game/Menus/Shop/Tests/ShopListFixture.h"

#include "Game/Data/GameData.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Vector3.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"

namespace DialogsTest
{
namespace
{
using Game::GameData;
using Game::GuiPalette;
using Game::SaveStore;

// Adds only a depth reader to the shared fixture. In the tests below the item tables are shaped
// before MakeShop, because the rows are built from them there.
class ShopListMenuTest : public ShopListFixture
{
protected:
    // The local z orders a row's textures and depends on its distance from the selected row, so it
    // changes with the selection.
    float Z(int32_t c, int32_t r, const char* child) const
    {
        return Child(c, r, child)->get_transform()->get_localPosition().z;
    }
};

TEST_F(ShopListMenuTest, RowsFollowTheItemTable)
{
    // This comes first because it resets the tables; the single cells changed below would be lost
    // if it ran after them.
    UseItems({20, 6, 3, 4}, 0);
    SetCell(0, 2, GameData::Statics().colPrice, "0"); // affordable at 0
    Notice(0, 1) = 1;                                 // attention, not affordable
    OwnState(1, 2) = 1;
    OwnState(2, 1) = 2;
    Equipped()[2] = 1;
    Ref<KeltoEngine::Texture2D> icon = New<KeltoEngine::Texture2D>(2, 2);
    // The resource path is the folder plus the table's list icon name, and it has to be registered
    // before the rows load their icons.
    SetResource(std::string(GameData::kItemPictureFolder) + "icon1_2", icon);
    MakeShop();

    EXPECT_EQ(ObservedShopList::Seen().front(), "no rows 0") << "the balance is shown before any row exists";
    EXPECT_EQ(Balanced(), "0");
    const int32_t shape[] = {20, 6, 3, 4};
    ASSERT_EQ(shop->rows->Length(), 4);
    // Both bounds stop one pixel short of half a pitch beyond the end rows, here 1 - 60 = -59. An
    // offset of 60 would already round up to the next row, so no reachable offset selects a row
    // that does not exist.
    EXPECT_EQ(shop->minOffset, 1 - kPitch / 2);
    for (int32_t c = 0; c < 4; ++c)
    {
        ASSERT_EQ(shop->rows[c]->Length(), shape[c]);
        // For 20 rows this is 120 * 19 + 60 - 1 = 2339, and 2339 / 120 still rounds to row 19.
        EXPECT_EQ(shop->maxOffsets[c], kPitch * float(shape[c] - 1) + kPitch / 2 - 1) << "category " << c;
        EXPECT_EQ(shop->selectedRows[c], 0);
        EXPECT_EQ(shop->offsets[c], 0.0f);
        for (int32_t r = 0; r < shape[c]; ++r)
        {
            const std::string what = "row " + std::to_string(c) + "." + std::to_string(r);
            EXPECT_EQ(shop->rows[c][r]->get_name()->ToUtf8(), "ShopRow" + std::to_string(c) + "_" + std::to_string(r));
            EXPECT_TRUE(shop->rows[c][r]->get_transform()->get_parent() == shop->get_transform()) << what;
            EXPECT_EQ(shop->rows[c][r]->get_activeSelf(), c == 0) << what << ": only category 0 shows";
            // Depth falls by 2 per row away from the selected row 0, which leaves a free step for
            // the mark: row 1 has its icon at 18 and its mark at 19, still behind row 0's icon at
            // 20.
            EXPECT_EQ(Z(c, r, "Icon"), float(20 - 2 * r)) << what;
            EXPECT_EQ(Z(c, r, "Mark"), float(21 - 2 * r)) << what;
            EXPECT_EQ(Z(c, r, "Frame"), 0.0f) << what << ": other children keep their depth";
            EXPECT_NEAR(IconCentreY(c, r), kLineY - kPitch * float(r), 1e-3) << what;
        }
    }
    EXPECT_TRUE(Child(1, 2, "Icon")->get_texture() == icon);
    EXPECT_EQ(MarkIndex(0, 1), 1) << "attention whatever the balance";
    EXPECT_EQ(MarkIndex(0, 2), 2) << "affordable";
    // Row 3 costs 100 at a balance of 0 and has no notice, so neither of the two cases above picks
    // a texture for it.
    EXPECT_EQ(MarkIndex(0, 3), -1) << "the template's mark stays until the marks are refreshed";
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    EXPECT_EQ(Child(0, 0, "Icon")->get_color(), palette.tint5);
    // The tint depends on the own state and reaches the row's other textures too, not just the
    // icon: tint5 for state 0, tint0 for state 1 and tint3 for state 2.
    EXPECT_EQ(Child(1, 2, "Frame")->get_color(), palette.tint0);
    EXPECT_FALSE(Child(1, 2, "Mark")->get_enabled());
    EXPECT_EQ(Child(2, 1, "Icon")->get_color(), palette.tint3);
    EXPECT_TRUE(Child(2, 1, "Mark")->get_enabled());
    EXPECT_EQ(MarkIndex(2, 1), 3);
}

TEST_F(ShopListMenuTest, AMissingRowTemplateIsReportedOnlyInDevelopmentBuilds)
{
    for (bool debug : {false, true})
    {
        SetDebugBuild(debug);
        Log().Clear();
        // The log is read straight after AddComponent with no frame run, so the report has to come
        // out while the component is being added.
        MakeTexture("Bare", KeltoEngine::Rect(0, 0, 10, 10))->get_gameObject()->AddComponent<Game::ShopListMenu>();
        EXPECT_EQ(Log().Text().find("no row template") != std::string::npos, debug) << Log().Text();
    }
    SetDebugBuild(false);
}

TEST_F(ShopListMenuTest, TheFirstFrameOpensEachCategoryOnItsEquippedItem)
{
    // An equipped entry of -1 means nothing is equipped in that category, which then opens on row
    // 0.
    const struct Case
    {
        std::vector<int32_t> equipped, selected;
    } cases[] = {
        {{-1, -1, -1, -1}, {0, 0, 0, 0}},
        {{-1, 4, 2, 3}, {0, 4, 2, 3}},
        {{5, 0, -1, 1}, {5, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        // Fresh tables for each case keep the own states of the previous one from leaking in.
        UseItems({6, 6, 3, 4}, 1000);
        for (int32_t i = 0; i < 4; ++i)
        {
            Equipped()[i] = c.equipped[i];
            if (c.equipped[i] != -1)
                OwnState(i, c.equipped[i]) = 2;
        }
        MakeShop();
        // The jump to the equipped rows belongs to the first update. Straight after MakeShop each
        // category still has row 0 selected, as the first test checks with an item equipped.
        Idle();
        const std::vector<std::string> calls = TakeCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "panel locked 0"), calls.end());
        EXPECT_EQ(shop->GetCategory(), 0);
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(shop->selectedRows[i], c.selected[i]) << "category " << i;
            // The offset is the row times the pitch, so equipped row 4 gives 480.
            EXPECT_EQ(shop->offsets[i], kPitch * float(c.selected[i])) << "category " << i;
            EXPECT_NEAR(IconCentreY(i, c.selected[i]), kLineY, 1e-3) << "category " << i << ": on the line";
            EXPECT_EQ(Z(i, c.selected[i], "Icon"), 20.0f) << "category " << i;
            EXPECT_EQ(shop->rows[i][0]->get_activeSelf(), i == 0) << "category " << i;
        }
        // A frame without touches reports the list free; a repeated set-up would add further calls
        // to the record.
        Idle();
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{"list free"}) << "set up once";
    }
}

TEST_F(ShopListMenuTest, ACategoryShowsAgainAtItsLastOffsetAndSelection)
{
    MakeShop();
    Idle();
    shop->SelectCategory(1);
    shop->SelectRow(3);
    // Keeps the object itself, so the comparison further down can tell the same row from an equal
    // one built again.
    Ref<KeltoEngine::GameObject> row = shop->rows[1][3];
    shop->SelectCategory(2);
    EXPECT_FALSE(row->get_activeSelf());
    TakeCalls();
    shop->SelectCategory(1);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"tabs", "detail"}));
    EXPECT_EQ(shop->GetCategory(), 1);
    EXPECT_EQ(shop->GetSelectedRow(), 3);
    EXPECT_EQ(shop->offsets[1], 3 * kPitch);
    EXPECT_TRUE(shop->rows[1][3] == row) << "not rebuilt";
    EXPECT_TRUE(row->get_activeSelf());
    EXPECT_NEAR(IconCentreY(1, 3), kLineY, 1e-3);
    EXPECT_EQ(shop->selectedRows[0], 0);
}

TEST_F(ShopListMenuTest, TheSelectedItemsGettersReadTheCurrentCategory)
{
    MakeShop();
    Idle();
    shop->SelectCategory(1);
    shop->SelectRow(4);
    // Level and own state are written after the row was selected, so the getters must read the
    // tables when called rather than values remembered at selection.
    Level(1, 4) = 33;
    OwnState(1, 4) = 1;
    EXPECT_EQ(shop->GetSelectedRecord()[GameData::Statics().colListImage]->ToUtf8(), "icon1_4");
    EXPECT_EQ(shop->GetSelectedTableValue(), 14) << "14.75 truncated";
    EXPECT_EQ(shop->GetSelectedOwnState(), 1);
    EXPECT_EQ(shop->GetSelectedOwnedValue(), 33);
    EXPECT_TRUE(shop->GetSelectedPictureA() == nullptr) << "nothing fills the picture tables";
    EXPECT_TRUE(shop->GetSelectedPictureB() == nullptr);
    Ref<System::Collections::ArrayList> table = Cast<System::Collections::ArrayList>(shop->GetOwnershipTable().Get());
    ASSERT_EQ(table->Count(), 4);
    // Being the same array, a write through the returned table changes the game state directly.
    EXPECT_TRUE(table->get_Item(1).Get() == Game::GameState::Statics().itemStates[1].Get()) << "shared, not copied";
    EXPECT_TRUE(shop->GetController() == shop->controller);
    TakeCalls();
    shop->NavHighlightTab(2);
    shop->NavStepRow(true);
    shop->NavHighlightBuy();
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"highlight tab 2", "step row 1", "highlight buy"}));
    // DestroyImmediate takes effect at once, so the next call already meets a destroyed
    // controller; a plain Destroy would leave it alive until the end of the frame.
    KeltoEngine::Object::DestroyImmediate(shop->controller);
    shop->NavHighlightList(); // no controller: nothing
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
}

TEST_F(ShopListMenuTest, ARowDraggedToAndBoughtIsSavedOwnedAndEquipped)
{
    // A balance of 150 pays for one item at the default price of 100 and leaves 50, too little for
    // a second.
    UseItems({3, 2, 2, 2}, 150);
    OwnState(0, 0) = 2;
    Equipped()[0] = 0;
    Notice(0, 2) = 1;
    MakeShop();
    Idle();
    // A drag of two rows and a bit, then the snap settles on row 2.
    Touch({{0, kBegan, kTouchX, 100}});
    // The offset becomes 240 + 30 = 270, inside the bound of 299. 270 / 120 = 2.25 rounds to row
    // 2, and the snap then goes back 30 to 240.
    Touch({{0, kMoved, kTouchX, 100 + 2 * kPitch + 30}});
    Touch({{0, kEnded, kTouchX, 100 + 2 * kPitch + 30}});
    // The frame limit turns a snap that never ends into a failed check instead of an endless loop.
    for (int frame = 0; frame < 30 && shop->moving; ++frame)
        Idle();
    ASSERT_EQ(shop->GetSelectedRow(), 2);
    EXPECT_EQ(shop->offsets[0], 2 * kPitch);
    ASSERT_TRUE(shop->SetSelectedOwnState(1, true));
    EXPECT_FALSE(SaveFileWritten()) << "a purchase alone saves nothing";
    shop->SaveProgress();
    ASSERT_TRUE(SaveFileWritten());
    // Emptying the store in memory first means the values checked below can only come from the
    // file.
    SaveStore::Clear();
    ASSERT_TRUE(SaveStore::LoadFile(SaveStore::Statics().filePath, true));
    EXPECT_EQ(SaveStore::GetInt("currency"_s), 50);
    EXPECT_EQ(SaveStore::GetString("equippedItems"_s)->ToUtf8(), "2,-1,-1,-1");
    // Categories are split by "-" and rows by "|", each row being its index, own state and level.
    // Row 2 was bought with state 1 and ends equipped as 2 at level 7, while row 0, equipped
    // before, drops from 2 to 1.
    EXPECT_EQ(SaveStore::GetString("itemStates"_s)->ToUtf8(), "0,1,0|1,0,0|2,2,7-0,0,0|1,0,0-0,0,0|1,0,0-0,0,0|1,0,0");
    EXPECT_EQ(SaveStore::GetString("itemNoticeStates"_s)->ToUtf8().substr(0, 6), "2,0,2|")
        << "the bought item settled, the owned one too, the other unaffordable";
}
} // namespace
} // namespace DialogsTest
