// The rotated GUI element: screen rects to GUI rects in both modes, the
// swing about the parent's pivot, modes outside 0-2 inert, the pivot taken
// from the parent at start, and the drawing: once per frame at the first
// repaint, turned about its pivot, nothing while loading, a label in the
// text's colour with white restored after it.
#include "Game/Menus/Shop/Tests/ItemPanelFixture.h"

#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/IMGUI/GUIEventType.h"

#include <gtest/gtest.h>

#include <cmath>

namespace DialogsTest
{
namespace
{
using Game::RotatedGuiElement;
using KeltoEngine::Color;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;

class RotatedGuiElementTest : public ItemPanelFixture
{
protected:
    void SetUp() override
    {
        ItemPanelFixture::SetUp();
        SetScreen(960, 640);
    }
    void TearDown() override
    {
        Game::GameState::Statics().sceneLoading = false;
        ItemPanelFixture::TearDown();
    }
    // A texture element of that screen inset (a 2 x 2 texture named
    // "tilted"), its behaviour not started yet.
    Ref<RotatedGuiElement> MakeTilted(Rect inset)
    {
        Ref<KeltoEngine::GUITexture> texture = MakeTexture("Tilted", inset);
        Ref<KeltoEngine::Texture2D> image = New<KeltoEngine::Texture2D>(2, 2);
        image->set_name("tilted"_s);
        texture->set_texture(image);
        return texture->get_gameObject()->AddComponent<RotatedGuiElement>();
    }
};

TEST_F(RotatedGuiElementTest, ScreenRectsBecomeGuiRectsTextsGrownByTwo)
{
    SetScreen(960, 640);
    const struct
    {
        bool isTexture;
        std::vector<float> expected;
    } cases[] = {{false, {8, 588, 104, 34}}, {true, {10, 590, 100, 30}}};
    Ref<RotatedGuiElement> element = MakeTilted(Rect(0, 0, 1, 1));
    for (const auto& c : cases)
    {
        element->isTexture = c.isTexture;
        EXPECT_EQ(Sides(element->ToGuiRect(Rect(10, 20, 100, 30))), c.expected) << c.isTexture;
    }
}

TEST_F(RotatedGuiElementTest, ModeTwoSwingsTheRectAboutTheParentPivot)
{
    // The texture's GUI rect is (200, 390, 100, 50), centre (250, 415); the
    // pivot lies 100 left and 15 below it on the GUI.
    const struct
    {
        float angle;
        Vector2 centre;
    } cases[] = {
        {0, {250, 415}},
        {180, {50, 385}}, // point-symmetric to the pivot
        {90, {135, 500}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.angle);
        Ref<RotatedGuiElement> element = MakeTilted(Rect(200, 200, 100, 50));
        element->parentPivot = Vector2(150, 400);
        element->orbitAngle = c.angle;
        element->SetupFromElement(2, element->GetComponent<KeltoEngine::GUITexture>());
        EXPECT_NEAR(element->drawRect.get_width(), 100, 1e-3f);
        EXPECT_NEAR(element->drawRect.get_height(), 50, 1e-3f);
        EXPECT_TRUE(Near(element->GetRectCentre(false, element->drawRect), c.centre));
        EXPECT_TRUE(Near(element->rotationCentre, c.centre));
    }
}

TEST_F(RotatedGuiElementTest, ModesOutsideZeroToTwoNeitherPlaceNorTurn)
{
    Ref<RotatedGuiElement> element = MakeTilted(Rect(200, 200, 100, 50));
    element->drawRect = Rect(1, 2, 3, 4);
    element->rotationCentre = Vector2(5, 6);
    for (int32_t mode : {-1, 3})
    {
        element->SetupFromElement(mode, element->GetComponent<KeltoEngine::GUITexture>());
        EXPECT_EQ(Sides(element->drawRect), std::vector<float>({1, 2, 3, 4})) << mode;
        EXPECT_TRUE(Near(element->rotationCentre, Vector2(5, 6))) << mode;
        EXPECT_TRUE(Near(element->ApplyRotation(mode), Vector2(0, 0))) << mode;
    }
    // Mode 1 places the rect but keeps the centre.
    element->SetupFromElement(1, element->GetComponent<KeltoEngine::GUITexture>());
    EXPECT_EQ(Sides(element->drawRect), std::vector<float>({200, 390, 100, 50}));
    EXPECT_TRUE(Near(element->rotationCentre, Vector2(5, 6)));
}

TEST_F(RotatedGuiElementTest, StartTakesTheParentPivotAndTheRectOnce)
{
    Ref<KeltoEngine::GUITexture> parent = MakeTexture("Parent", Rect(100, 100, 200, 100));
    const struct
    {
        int32_t mode;
        bool useParent, withParent;
        Vector2 pivot;
    } cases[] = {
        {1, true, true, {200, 490}}, // the parent inset's centre, y from the top
        {0, true, true, {0, 0}},     // mode 0 never reads the parent
        {1, false, true, {0, 0}},
        {2, true, false, {0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Ref<RotatedGuiElement> element = MakeTilted(Rect(150, 120, 40, 20));
        if (c.withParent)
            element->get_transform()->set_parent(parent->get_transform());
        element->pivotMode = c.mode;
        element->useParentPivot = c.useParent;
        Frame(kFrame, {});
        EXPECT_TRUE(Near(element->parentPivot, c.pivot));
        EXPECT_FALSE(element->targetElement->get_enabled());
        element->set_enabled(false); // out of the drawing below
    }
    // The rect stays where start found it.
    Ref<RotatedGuiElement> element = MakeTilted(Rect(150, 120, 40, 20));
    Frame(kFrame, {});
    element->GetComponent<KeltoEngine::GUITexture>()->set_pixelInset(Rect(0, 0, 10, 10));
    const std::vector<PanelDraw> draws = RepaintFrame();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(Sides(draws[0].rect), std::vector<float>({150, 500, 40, 20}));
}

TEST_F(RotatedGuiElementTest, ItDrawsOncePerFrameTurnedAboutItsCentre)
{
    Ref<RotatedGuiElement> element = MakeTilted(Rect(200, 200, 100, 50));
    Frame(kFrame, {});
    // A layout event draws nothing and leaves the frame's drawing to the repaint.
    GUIEvent(kGUILayout);
    EXPECT_TRUE(TakeDraws().empty());
    GUIEvent(kGUIRepaint);
    std::vector<PanelDraw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].what, "texture tilted");
    EXPECT_EQ(Sides(draws[0].rect), std::vector<float>({200, 390, 100, 50}));
    // 10 degrees about (250, 415): the centre stays, a point 100 right of it
    // turns clockwise on the screen (y down).
    const float a = 10 * 3.14159265f / 180;
    EXPECT_TRUE(Near(Place(draws[0], Vector2(250, 415)), Vector2(250, 415)));
    EXPECT_TRUE(Near(Place(draws[0], Vector2(350, 415)), Vector2(250 + 100 * std::cos(a), 415 + 100 * std::sin(a))));

    GUIEvent(kGUIRepaint);
    EXPECT_TRUE(TakeDraws().empty()) << "a second repaint of the frame";
    EXPECT_EQ(RepaintFrame().size(), 1u) << "the next frame";

    Game::GameState::Statics().sceneLoading = true;
    EXPECT_TRUE(RepaintFrame().empty()) << "while loading";
}

TEST_F(RotatedGuiElementTest, ALabelIsDrawnInItsTextsColourAndWhiteIsRestored)
{
    Ref<KeltoEngine::GUIText> text = MakeFontText("Caption", Vector2(100, 100));
    text->set_text("Tilted text"_s);
    text->get_material()->set_color(Color(0, 1, 0, 1));
    Ref<RotatedGuiElement> element = text->get_gameObject()->AddComponent<RotatedGuiElement>();
    element->isTexture = false;
    Frame(kFrame, {});
    EXPECT_FALSE(text->get_enabled());
    KeltoEngine::GUI::set_contentColor(Color(0, 0, 1, 1));
    GUIEvent(kGUIRepaint);
    const std::vector<PanelDraw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].what, "label Tilted text");
    EXPECT_EQ(draws[0].contentColor, Color(0, 1, 0, 1));
    EXPECT_EQ(draws[0].font, text->get_font().Get());
    EXPECT_EQ(Sides(draws[0].rect), Sides(element->ToGuiRect(text->GetScreenRect())));
    EXPECT_EQ(KeltoEngine::GUI::get_contentColor(), Color(1, 1, 1, 1));
}

TEST_F(RotatedGuiElementTest, AnObjectWithoutItsElementDrawsNothing)
{
    // A texture behaviour on a text's object.
    Ref<KeltoEngine::GUIText> text = MakeFontText("Caption", Vector2(100, 100));
    text->set_text("Untouched"_s);
    Ref<RotatedGuiElement> element = text->get_gameObject()->AddComponent<RotatedGuiElement>();
    Frame(kFrame, {});
    EXPECT_FALSE(element->targetElement);
    EXPECT_TRUE(text->get_enabled());
    EXPECT_TRUE(RepaintFrame().empty());
}
} // namespace
} // namespace DialogsTest
