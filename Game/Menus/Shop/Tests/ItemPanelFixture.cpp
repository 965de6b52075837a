/*
 * Captures the GUI's texture and label draws in one list and drives the panel through hand-made
 * frames and touches. SetUp puts two recorders in place of the engine's draw calls and registers
 * the textures by name; MakePanel then fills the item table, builds the shop list and the panel,
 * and starts them. RepaintFrame and TakeDraws empty the shared list as they read it, so each test
 * sees only its own draws. Tap and Hold call the panel's update themselves and therefore need
 * MakePanel to have run.
 */
#include "Game/Menus/Shop/Tests/ItemPanelFixture.h"

#include "Game/Data/GameData.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/RenderingRecords.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/Scripting/RenderingBindings/DrawTextureArguments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <cmath>

namespace DialogsTest
{
using Game::ItemListMenu;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

namespace
{
// Shared by both recorders, which are plain functions without access to the fixture. It outlives a
// single test, so SetUp and TearDown both clear it.
std::vector<PanelDraw> s_Draws;

void RecordTextureDraw(const ScriptingDrawTextureArguments* raw)
{
    // The cast relies on the scripting struct and the engine's struct having the same layout.
    const auto* arguments = reinterpret_cast<const KeltoEngine::InternalDrawTextureArguments*>(raw);
    const Ref<KeltoEngine::Texture> texture = arguments->texture;
    s_Draws.push_back({"texture " + (texture ? texture->get_name()->ToUtf8() : std::string("<none>")),
                       arguments->screenRect, KeltoEngine::GUI::get_matrix(), {}, nullptr});
}

// The parameters follow the managed signature registered in SetUp: the rect by reference, the
// content object, and a pointer that is not needed here.
void RecordLabel(const Rectf* rect, System::Object* content, void*)
{
    const Ref<System::String> text = static_cast<KeltoEngine::GUIContent*>(content)->get_text();
    // A label's font is taken from the skin current at the time of the draw. It is kept as a bare
    // pointer, which is enough to compare identity but does not keep the font alive.
    Ref<KeltoEngine::Font> font = KeltoEngine::GUI::get_skin()->get_font();
    s_Draws.push_back({"label " + (text ? text->ToUtf8() : std::string()), Rect(rect->x, rect->y, rect->width, rect->height),
                       KeltoEngine::GUI::get_matrix(), KeltoEngine::GUI::get_contentColor(), font.Get()});
}

// Every texture name the panel loads, and the pips' own.
const char* const kPanelTextures[] = {
    ItemListMenu::kBuyTexture, ItemListMenu::kEquipTexture, ItemListMenu::kLabelTextures[0],
    ItemListMenu::kLabelTextures[1], ItemListMenu::kLabelTextures[2], ItemListMenu::kArmourLabelTextures[0],
    ItemListMenu::kArmourLabelTextures[1], ItemListMenu::kArmourLabelTextures[2], ItemListMenu::kFourthLabel,
    ItemListMenu::kExplosivesFourthLabel};

Ref<KeltoEngine::Texture2D> NamedTexture(const std::string& name)
{
    // The name is what counts: the recorders and TextureName report it, and the tests compare it.
    Ref<KeltoEngine::Texture2D> texture = New<KeltoEngine::Texture2D>(2, 2);
    texture->set_name(System::String::New(name));
    return texture;
}

Rect Inset(float x, float y, float width, float height) { return Rect(x, y, width, height); }
} // namespace

// Multiplies the point, taken as (x, y, 0, 1), by the first two rows of the matrix. Column 3 holds
// the translation, so a pure shift by (5, 0) takes (1, 2) to (6, 2).
Vector2 Place(const PanelDraw& draw, Vector2 point)
{
    const KeltoEngine::Matrix4x4& m = draw.matrix;
    return Vector2(m.get_Item(0, 0) * point.x + m.get_Item(0, 1) * point.y + m.get_Item(0, 3),
                   m.get_Item(1, 0) * point.x + m.get_Item(1, 1) * point.y + m.get_Item(1, 3));
}

std::vector<float> Sides(Rect r) { return {r.get_x(), r.get_y(), r.get_width(), r.get_height()}; }

::testing::AssertionResult Near(Vector2 actual, Vector2 expected)
{
    if (std::fabs(actual.x - expected.x) < 1e-3f && std::fabs(actual.y - expected.y) < 1e-3f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") instead of (" << expected.x
                                         << ", " << expected.y << ")";
}

void RecordingPartner::SetBusy(bool busy)
{
    // A bool converts to "1" or "0", which gives the "busy 1" and "busy 0" entries. A partner
    // without a panel stops at recording.
    Calls().push_back("busy " + std::to_string(busy));
    if (panel)
        panel->SetInputLocked(busy);
}

void ItemPanelFixture::SetUp()
{
    ShopListFixture::SetUp();
    // Each recorder is bound to the full text of a managed signature, so that text and the
    // function's parameters have to change together.
    Aotrun::AddInternalCall("KeltoEngine.Graphics::DrawTexture(KeltoEngine.InternalDrawTextureArguments&)",
                            &RecordTextureDraw);
    Aotrun::AddInternalCall(
        "KeltoEngine.GUI::INTERNAL_CALL_DoLabel(KeltoEngine.Rect&,KeltoEngine.GUIContent,System.IntPtr)", &RecordLabel);
    s_Draws.clear();
    for (const char* name : kPanelTextures)
        SetResource(std::string(Game::GameData::kItemPictureFolder) + name, NamedTexture(name));
    // Covers four categories of six rows, detail0_0 to detail3_5, which is enough for the counts
    // 6, 6, 3 and 4 used by MakePanel.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 6; ++r)
        {
            const std::string icon = "detail" + std::to_string(c) + "_" + std::to_string(r);
            SetResource(std::string(Game::GameData::kItemPictureFolder) + icon, NamedTexture(icon));
        }
}

void ItemPanelFixture::TearDown()
{
    s_Draws.clear();
    // The fixture lets go of both objects before the base class takes down its part.
    panel = nullptr;
    partner = nullptr;
    ShopListFixture::TearDown();
}

Ref<GUIText> ItemPanelFixture::MakeFontText(const char* name, Vector2 pixelOffset)
{
    Ref<GUIText> text = MakeText(name);
    text->set_font(Wrap<KeltoEngine::Font>(NewLayoutTestFont()));
    // A material of its own lets one text be coloured, as the price is, without changing the
    // others.
    text->set_material(Wrap<KeltoEngine::Material>(NewTextMaterial(name)));
    text->set_pixelOffset(pixelOffset);
    return text;
}

Ref<ItemListMenu> ItemPanelFixture::MakePanel()
{
    // Comes first because the loops below take the number of rows in each category from these
    // records.
    UseItems({6, 6, 3, 4}, 1000);
    const Game::GameData::StaticFields& data = Game::GameData::Statics();
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t r = 0; r < data.itemRecords[c]->Length(); ++r)
        {
            const std::string at = std::to_string(c) + "_" + std::to_string(r);
            // The name must match an icon registered in SetUp, such as detail0_0 for the first
            // entry.
            SetCell(c, r, data.colDetailImage, ("detail" + at).c_str());
            SetCell(c, r, data.colName, ("Item " + at).c_str());
            SetCell(c, r, data.colRating1, "3");
            SetCell(c, r, data.colRating2, "2");
            SetCell(c, r, data.colRating3, "19");
        }
    MakeShop();
    Ref<KeltoEngine::GameObject> host = New<KeltoEngine::GameObject>("Item Panel"_s);
    panel = host->AddComponent<ItemListMenu>();
    // With a screen height of 640 the top edge is at 640 - 100 - 300 = 240 on the GUI, which puts
    // the centre at (300, 390).
    panel->frameElement = MakeTexture("Frame", Inset(100, 100, 400, 300));
    panel->actionTexture = MakeTexture("Action", kActionInset);
    panel->iconTextures[0] = MakeTexture("Icon", Inset(120, 300, 80, 80));
    // One pip texture for each stat row, with the rows 20 pixels apart: insets at y 330, 310 and
    // 290.
    for (int32_t j = 0; j < 3; ++j)
    {
        panel->statTextures[j] = MakeTexture("Pip", Inset(kPipX, kPipY - 20 * float(j), kPipSize, kPipSize));
        panel->statTextures[j]->set_texture(NamedTexture("pip" + std::to_string(j)));
    }
    // The labels use the same spacing as the pips, with a fourth row at y 270 that has no pip.
    for (int32_t k = 3; k < 7; ++k)
        panel->statTextures[k] = MakeTexture("Row Label", Inset(200, 330 - 20 * float(k - 3), 40, 10));
    for (int32_t l = 0; l < 3; ++l)
        panel->detailTexts[l] = MakeFontText("Detail", Vector2(300, 200 - 30 * float(l)));
    for (int32_t i = 0; i < 4; ++i)
    {
        panel->tabTextures[i] = MakeTexture("Tab", kTabInsets[i]);
        // The badge sits at the tab's upper right corner: for tab 0 it spans x 580 to 600, ending
        // flush with the tab.
        panel->tabBadges[i] = MakeTexture("Badge", Inset(kTabInsets[i].get_x() + 60, 450, 20, 20));
    }
    for (int32_t j = 0; j < 2; ++j)
        panel->pageTextures[j] = MakeTexture("Page", kPageInsets[j]);
    // The list, the partner and the panel are linked before the first frame, because Start runs in
    // it. Panel and partner refer to each other, so a busy call from the panel comes back as a
    // lock on its input.
    panel->listHolder = shop;
    partner = New<KeltoEngine::GameObject>("Screen"_s)->AddComponent<RecordingPartner>();
    partner->panel = panel;
    panel->partnerMenu = partner;
    Frame(kFrame, {}); // Start
    shop->InitSelection();
    // Drops what starting and selecting recorded, so a test begins with empty lists.
    TakeCalls();
    TakeDraws();
    return panel;
}

std::vector<PanelDraw> ItemPanelFixture::RepaintFrame()
{
    // A new frame is needed because an element draws only at the first repaint of a frame. Older
    // draws are dropped before the event.
    Frame(kFrame, {});
    TakeDraws();
    GUIEvent(kGUIRepaint);
    return TakeDraws();
}

// Hands over the recorded draws and leaves the list empty in one step.
std::vector<PanelDraw> ItemPanelFixture::TakeDraws() { return std::exchange(s_Draws, {}); }

void ItemPanelFixture::Tap(Rect inset)
{
    // The centre in screen coordinates, with y from the bottom: the action inset gives (170, 140).
    const float x = inset.get_x() + inset.get_width() / 2, y = inset.get_y() + inset.get_height() / 2;
    TouchFrame({{0, kBegan, x, y}});
    panel->Update();
    TouchFrame({{0, kEnded, x, y}});
    panel->Update();
}

void ItemPanelFixture::Hold(Rect inset)
{
    // No end is sent, so the touch is still down when this returns.
    TouchFrame({{0, kBegan, inset.get_x() + inset.get_width() / 2, inset.get_y() + inset.get_height() / 2}});
    panel->Update();
}

std::string ItemPanelFixture::TextureName(const Ref<GUITexture>& texture)
{
    // A missing texture reads as an empty name, so a comparison fails with a message instead of
    // reading through null.
    Ref<KeltoEngine::Texture> shown = texture->get_texture();
    return shown ? shown->get_name()->ToUtf8() : std::string();
}

std::string ItemPanelFixture::TextOf(const Ref<GUIText>& text)
{
    // Missing and empty text give the same result, so an expected "" accepts either.
    Ref<System::String> shown = text->get_text();
    return shown ? shown->ToUtf8() : std::string();
}
} // namespace DialogsTest

// Registers the partner under its assembly, namespace and class name; the empty body adds nothing
// further.
KELTO_REGISTER_CLASS(DialogsTest::RecordingPartner, "Assembly-CSharp", "Tests", "RecordingPartner") {}
