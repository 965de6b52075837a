// The row layout: later rows placed from row 0's elements by key.
#include "Game/Menus/RowStackLayout.h"

#include "Game/State/Tests/StateSceneTestFixture.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <gtest/gtest.h>

#include <string>

using namespace Aotrun;
using Game::RowStackLayout;
using KeltoEngine::GameObject;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;
using StateSceneTest::StateSceneTest;

namespace
{
std::string Inset(const Ref<GUITexture>& t)
{
    const Rect r = t->get_pixelInset();
    return std::to_string(int(r.get_x())) + "," + std::to_string(int(r.get_y())) + " " +
           std::to_string(int(r.get_width())) + "x" + std::to_string(int(r.get_height()));
}

std::string Offset(const Ref<GUIText>& t)
{
    const Vector2 v = t->get_pixelOffset();
    return std::to_string(int(v.x)) + "," + std::to_string(int(v.y));
}

// A row: an icon (texture) as the row object itself, with a label (text)
// and a frame (texture) under it, named "<prefix>_<key>".
struct Row
{
    // The icon's own game object; label and frame are its children, so handing this object to the
    // layout hands over the whole row.
    Ref<GameObject> root;
    Ref<GUITexture> icon, frame;
    Ref<GUIText> label;
};

} // namespace

class RowStackLayoutTest : public StateSceneTest
{
protected:
    static Row MakeRow(const std::string& prefix);
};

Row RowStackLayoutTest::MakeRow(const std::string& prefix)
{
    Row row;
    // 900,900 9x9 is a marker no template uses: an element still showing it after the layout ran
    // was not touched.
    row.icon = MakeTexture((prefix + "_Icon").c_str(), Rect(900, 900, 9, 9));
    row.root = row.icon->get_gameObject();
    // The trailing "_B" is not part of the key. "Row1_Label_B" and "Row0_Label_B" meet under
    // "Label".
    row.label = MakeText((prefix + "_Label_B").c_str());
    row.label->get_transform()->set_parent(row.root->get_transform());
    row.label->set_pixelOffset(Vector2(900, 900));
    row.frame = MakeTexture((prefix + "_Frame").c_str(), Rect(900, 900, 9, 9));
    row.frame->get_transform()->set_parent(row.root->get_transform());
    return row;
}

TEST_F(RowStackLayoutTest, RowsStackFromTheFirstRowByElementKey)
{
    Row row0 = MakeRow("Row0");
    // Row 0 gets real positions in place of the markers, because its elements are the templates
    // for the other rows.
    row0.icon->set_pixelInset(Rect(10, 500, 64, 32));
    row0.label->set_pixelOffset(Vector2(80, 520));
    row0.frame->set_pixelInset(Rect(0, 490, 400, 44));
    // A second template element with the frame's key: only the first counts.
    Ref<GUITexture> twin = MakeTexture("Twin_Frame", Rect(-1, -1, 1, 1));
    // The twin is parented after row 0's own frame and so comes second. If it won, row 1's frame
    // would read -1,-46 1x1 instead of 0,445 400x44.
    twin->get_transform()->set_parent(row0.root->get_transform());
    // An inactive element of row 0 is no template.
    Ref<GUITexture> hiddenTemplate = MakeTexture("Row0_Badge", Rect(300, 500, 16, 16));
    hiddenTemplate->get_transform()->set_parent(row0.root->get_transform());
    // Deactivated before the layout runs, so the key "Badge" has no usable template and the badge
    // in row 3 has to keep 7,7 7x7.
    hiddenTemplate->get_gameObject()->SetActive(false);

    Row row1 = MakeRow("Row1");
    // The prefix differs from the row's index on purpose: the place comes from the slot in the
    // array, and the first part of a name has no say.
    Row row3 = MakeRow("Other");
    Ref<GUITexture> badge = MakeTexture("Row3_Badge", Rect(7, 7, 7, 7));
    badge->get_transform()->set_parent(row3.root->get_transform());
    Ref<GUITexture> unmatched = MakeTexture("Row3_Extra", Rect(5, 5, 5, 5));
    unmatched->get_transform()->set_parent(row3.root->get_transform());
    Row row4 = MakeRow("Row4");
    row4.frame->get_gameObject()->SetActive(false); // inactive: not moved

    Ref<GameObject> holder = New<GameObject>("Layout"_s);
    Ref<RowStackLayout> layout = holder->AddComponent<RowStackLayout>();
    layout->rows = Array<GameObject>::New(5);
    layout->rows[0] = row0.root;
    layout->rows[1] = row1.root;
    // The empty slot still takes up its 45 pixels, so row 3 lands at 500 - 3 * 45 = 365 and not at
    // 410.
    layout->rows[2] = nullptr; // keeps its gap
    layout->rows[3] = row3.root;
    layout->rows[4] = row4.root;
    // One frame is enough for the new component to place the rows. No object is listed for an
    // update.
    Frame(kFrame, {});

    struct Expect
    {
        const char* what;
        std::string got, want;
    };
    // Each row sits 45 pixels lower than the one before it, with x and size copied from the
    // template. For the icon that gives y 455, 365 and 320 in rows 1, 3 and 4.
    const Expect expects[] = {
        {"row 0 never moves", Inset(row0.icon), "10,500 64x32"},
        {"row 1 icon", Inset(row1.icon), "10,455 64x32"},
        {"row 1 label", Offset(row1.label), "80,475"},
        {"row 1 frame: the first template of its key", Inset(row1.frame), "0,445 400x44"},
        {"row 3 icon: 135 pixels below row 0", Inset(row3.icon), "10,365 64x32"},
        {"row 3 label", Offset(row3.label), "80,385"},
        {"a key only an inactive template has", Inset(badge), "7,7 7x7"},
        {"a key no template has", Inset(unmatched), "5,5 5x5"},
        {"row 4 icon", Inset(row4.icon), "10,320 64x32"},
        {"row 4's inactive frame", Inset(row4.frame), "900,900 9x9"},
    };
    for (const Expect& e : expects)
        EXPECT_EQ(e.got, e.want) << e.what;
}

TEST_F(RowStackLayoutTest, TheRowKeyIsTheNamesSecondPart)
{
    // A name without an underscore is its own key, a trailing underscore gives an empty key, and
    // anything after a second underscore is dropped.
    const std::pair<const char*, const char*> keys[] = {
        {"Row0_Icon", "Icon"}, {"A_Label_B", "Label"}, {"Plain", "Plain"}, {"Trailing_", ""}, {"_Lead", "Lead"}};
    for (const auto& [name, key] : keys)
        EXPECT_EQ(RowStackLayout::ElementKey(System::String::New(name))->ToUtf8(), key) << name;
}

TEST_F(RowStackLayoutTest, ARowLayoutWithoutItsFirstRowOrAMatchingElementStopsWithAnError)
{
    Row row1 = MakeRow("Row1");
    Ref<RowStackLayout> layout = New<GameObject>("Layout"_s)->AddComponent<RowStackLayout>();
    // Slot 0 is left null here, which is what the first expected error is about.
    layout->rows = Array<GameObject>::New(2);
    layout->rows[1] = row1.root;
    EXPECT_EQ(Raised([&] { layout->Start(); }), "System.NullReferenceException: Row layout: row 0 is missing");

    // Row 0's label is a text; row 1's element of that key is a texture.
    Row row0 = MakeRow("Row0");
    // Row 1 now has two elements with the key "Label": the text from MakeRow, which fits, and this
    // texture, which has no text to place.
    Ref<GUITexture> wrongKind = MakeTexture("Row1_Label", Rect(0, 0, 1, 1));
    wrongKind->get_transform()->set_parent(row1.root->get_transform());
    layout->rows[0] = row0.root;
    EXPECT_EQ(Raised([&] { layout->Start(); }),
              "System.NullReferenceException: Row layout: the element has no GUI text");
}
