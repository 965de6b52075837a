#pragma once
// The shop's item panel and the rotated GUI element in-process, on the shop
// list's fixture (960 x 640 phone, recording partners in Calls()): what the
// GUI pass draws is recorded in order instead of drawn, each draw with the
// GUI matrix it was drawn under; a label also with the content colour and
// font it was drawn in. Every texture the panel loads is a resource named
// after itself.
//
// The panel (MakePanel) sits over the real shop list, its frame at GUI rect
// (100, 240, 400, 300) (centre (300, 390)); its screen controller is a
// RecordingPartner ("busy 1", "busy 0") that locks the panel's input as the
// screen does.

#include "Game/Menus/Shop/Tests/ShopListFixture.h"

#include "Game/Menus/Shop/ItemListMenu.h"
#include "Game/Menus/Shop/RotatedGuiElement.h"

#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Matrix4x4.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DialogsTest
{
struct PanelDraw
{
    // "texture <name>" or "label <text>".
    std::string what;
    KeltoEngine::Rect rect;
    KeltoEngine::Matrix4x4 matrix;
    KeltoEngine::Color contentColor; // labels only
    KeltoEngine::Font* font;         // labels only
};

// Where a GUI point lands under a draw's matrix.
KeltoEngine::Vector2 Place(const PanelDraw& draw, KeltoEngine::Vector2 point);
// x, y, width, height.
std::vector<float> Sides(KeltoEngine::Rect r);
// Within 1e-3 on both axes.
::testing::AssertionResult Near(KeltoEngine::Vector2 actual, KeltoEngine::Vector2 expected);

class RecordingPartner : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RecordingPartner, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<Game::ItemListMenu>, panel);
    KELTO_METHOD(public, void, SetBusy, (bool busy));
};

class ItemPanelFixture : public ShopListFixture
{
protected:
    static constexpr float kCentreX = 300, kCentreY = 390;
    // Screen insets (origin lower left) of the touch targets.
    static constexpr KeltoEngine::Rect kActionInset{120, 120, 100, 40};
    static constexpr KeltoEngine::Rect kTabInsets[4] = {
        {520, 420, 80, 40}, {600, 420, 80, 40}, {680, 420, 80, 40}, {760, 420, 80, 40}};
    static constexpr KeltoEngine::Rect kPageInsets[2] = {{520, 100, 60, 60}, {600, 100, 60, 60}};
    // Stat row j's pip inset: (250, 330 - 20 j, 10, 10).
    static constexpr float kPipX = 250, kPipY = 330, kPipSize = 10;

    void SetUp() override;
    void TearDown() override;

    // The shop list (items {6, 6, 3, 4}, balance 1000) and the panel over
    // it, started; no GUI pass has run yet.
    Ref<Game::ItemListMenu> MakePanel();
    // The next frame's first repaint (the panel rebuilds then), and what it
    // drew.
    std::vector<PanelDraw> RepaintFrame();
    // What GUI events drew since the last call.
    static std::vector<PanelDraw> TakeDraws();
    // A tap: touch 0 begins over the centre of the screen inset, then ends
    // there; the panel's update runs in both frames.
    void Tap(KeltoEngine::Rect inset);
    // Touch 0 held over it for one frame, and the panel's update.
    void Hold(KeltoEngine::Rect inset);
    // The name of the texture a GUI texture shows ("" for none).
    static std::string TextureName(const Ref<KeltoEngine::GUITexture>& texture);
    static std::string TextOf(const Ref<KeltoEngine::GUIText>& text);
    // A GUI text of the layout test font on its own material.
    static Ref<KeltoEngine::GUIText> MakeFontText(const char* name, KeltoEngine::Vector2 pixelOffset);

    Ref<Game::ItemListMenu> panel;
    Ref<RecordingPartner> partner;
};
} // namespace DialogsTest
