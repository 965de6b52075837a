// The camera scene's frame sequencer, traced frame by frame with injected
// touches: its controls disabled yet acting through it, screen buttons
// first, the GUI menu's pointer flag and the buttons' touch keeping the
// world controls off, and a drag that either pans or places.
#include "Game/SceneControls/Tests/CameraSceneTestFixture.h"

#include "Game/Menus/BottomBarMenu.h"
#include "Game/Menus/LevelLoaders.h"
#include "Game/Menus/ViewModeScreen.h"
#include "Game/SceneControls/CameraLensZoom.h"
#include "Game/SceneControls/CameraSceneSequencer.h"
#include "Game/SceneControls/GridPlacementController.h"
#include "Game/SceneControls/TouchLensZoomController.h"
#include "Game/SceneControls/TouchPanOnPlane.h"
#include "Game/Toolkit/GuiInputState.h"

#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Camera.h"

#include <gtest/gtest.h>

namespace CameraSceneTests
{
using namespace CameraSceneTest;
using KeltoEngine::Rect;
using KeltoEngine::Vector3;
using Loads = std::vector<std::string>;

// A world picture of the frame: where the camera is, whether a ghost is
// dragged, whether the crate is shown and where.
struct Picture
{
    std::string camera;
    bool dragging;
    bool crateShown;
    std::string cratePosition;
    bool operator==(const Picture&) const = default;
};

class SequencerTest : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        RunFrame(); // the sequencer's start
    }
    Picture Now() const
    {
        return {Show(camera->get_transform()->get_position()), bool(placement->ghost), crate->get_activeSelf(),
                Show(crate->get_transform()->get_position())};
    }
    void Orthographic()
    {
        screen->SetOrthographic(true);
        ASSERT_TRUE(camera->get_orthographic());
    }
    // The button moved over the crate on screen.
    void OverCrate(const Ref<KeltoEngine::GUITexture>& button)
    {
        const Vector3 p = ScreenOf(crate->get_transform()->get_position());
        button->set_pixelInset(Rect(p.x - 20, p.y - 20, 40, 40));
    }
};

TEST_F(SequencerTest, TheSevenControlsAreDisabledAndActOnlyThroughIt)
{
    EXPECT_TRUE(sequencer->lensZoom == lens);
    EXPECT_TRUE(sequencer->lensZoomController == lensController);
    EXPECT_TRUE(sequencer->placement == placement);
    EXPECT_TRUE(sequencer->pan == pan);
    EXPECT_TRUE(sequencer->customMenu == menu);
    EXPECT_TRUE(sequencer->statusPanel == screen);
    EXPECT_TRUE(sequencer->levelReturn == levelReturn);
    for (Ref<KeltoEngine::Behaviour> control : {Ref<KeltoEngine::Behaviour>(lens), Ref<KeltoEngine::Behaviour>(lensController),
                                                Ref<KeltoEngine::Behaviour>(placement), Ref<KeltoEngine::Behaviour>(pan),
                                                Ref<KeltoEngine::Behaviour>(menu), Ref<KeltoEngine::Behaviour>(screen),
                                                Ref<KeltoEngine::Behaviour>(levelReturn)})
        EXPECT_FALSE(control->get_enabled()) << control->GetType()->get_Name()->ToUtf8();
    // Their set-up ran on awake all the same.
    EXPECT_EQ(TargetFrameRate(), 20);
    EXPECT_TRUE(placement->area);
    EXPECT_EQ(pan->panPlane.get_normal().y, 1);
    EXPECT_EQ(lens->maxValue, 50);
    EXPECT_FALSE(viewGrid->get_activeSelf());

    // The zoom button, then the lens easing frame by frame.
    SequencedTap(Vector3(60, 580, 0));
    EXPECT_EQ(lens->goal, 50) << "60 + 5, held at the perspective limit";
    EXPECT_EQ(camera->get_fieldOfView(), 60);
    RunFrame();
    EXPECT_LT(camera->get_fieldOfView(), 60);
    EXPECT_GT(camera->get_fieldOfView(), 50);
    // The view-mode panel's enter button.
    SequencedTap(Vector3(60, 60, 0));
    EXPECT_TRUE(camera->get_orthographic());
    EXPECT_TRUE(viewGrid->get_activeSelf());
    EXPECT_EQ(status->get_text()->ToUtf8(), Game::ViewModeScreen::kOrthographicText);
    // Placement: the crate dragged 20 units along +x, snapped to the grid.
    SequencedDrag(ScreenOf(Vector3(-20, 1, 10)), ScreenOf(Vector3(0, 1, 10)));
    RunFrame();
    EXPECT_EQ(Now(), (Picture{"(0.00, 50.00, 0.00)", false, true, "(5.00, 1.00, 15.00)"}));
    // The level-return button.
    ForgetLoads();
    SequencedTap(Vector3(1076, 580, 0));
    EXPECT_EQ(LoadsAsked(), Loads{"#0"});
}
} // namespace CameraSceneTests

namespace CameraSceneTests
{
// Touch 0's tap on a zoom button that lies over the crate: both frames
// belong to the button, so the crate is neither picked nor panned; with the
// button gone the same touch picks the crate.
TEST_F(SequencerTest, AZoomButtonsTapZoomsAndNeitherPansNorPlaces)
{
    Orthographic();
    OverCrate(zoomIn);
    const Vector3 point = ScreenOf(crate->get_transform()->get_position());
    const Picture still = Now();
    SequencedTouch(kBegan, point);
    EXPECT_EQ(Now(), still);
    SequencedTouch(kMoved, point + Vector3(30, 0, 0));
    EXPECT_EQ(Now(), still);
    SequencedTouch(kEnded, point + Vector3(5, 0, 0));
    EXPECT_EQ(Now(), still);
    EXPECT_EQ(lens->goal, 45) << "the orthographic size 40 + 5";

    zoomIn->get_gameObject()->SetActive(false);
    SequencedTouch(kBegan, point);
    EXPECT_TRUE(placement->ghost) << "without the button the press picks";
}

// While a GUI menu has the pointer the view-mode panel, the pan and the
// placement sit out; the screen buttons before them still act.
TEST_F(SequencerTest, ThePointerOverAMenuBlocksThePanelThePanAndThePlacement)
{
    Game::GuiInputState::Statics().pointerOverGuiRect = true;
    SequencedTap(Vector3(60, 60, 0)); // enter
    EXPECT_FALSE(camera->get_orthographic());
    const Picture still = Now();
    SequencedDrag(ScreenOf(crate->get_transform()->get_position()), Vector3(700, 300, 0));
    EXPECT_EQ(Now(), still) << "no pan in perspective";
    Orthographic();
    SequencedDrag(ScreenOf(crate->get_transform()->get_position()), Vector3(700, 300, 0));
    EXPECT_EQ(Now(), still) << "no placement";
    SequencedTap(Vector3(60, 580, 0));
    EXPECT_EQ(lens->goal, 45) << "the zoom buttons come first";

    Game::GuiInputState::Statics().pointerOverGuiRect = false;
    SequencedTouch(kBegan, ScreenOf(crate->get_transform()->get_position()));
    EXPECT_TRUE(placement->ghost);
}

// A view-mode button over the crate: its touch keeps the pan and the
// placement off in each of its frames, and the tap turns the model.
TEST_F(SequencerTest, AViewModeButtonsTouchKeepsPanAndPlacementOff)
{
    Orthographic();
    OverCrate(turnButton);
    const Vector3 point = ScreenOf(crate->get_transform()->get_position());
    const Picture still = Now();
    SequencedTouch(kBegan, point);
    SequencedTouch(kMoved, point + Vector3(10, 0, 0));
    EXPECT_EQ(Now(), still);
    SequencedTouch(kEnded, point);
    EXPECT_EQ(Now(), still);
    EXPECT_NEAR(model->get_transform()->get_eulerAngles().y, 90, 1e-3f);
    // The flags are the frame's own: the next press picks.
    SequencedTouch(kBegan, ScreenOf(block->get_transform()->get_position()));
    EXPECT_TRUE(placement->ghost);
}

// A drag that starts on a pickable pans the camera in perspective (the
// placement needs the orthographic view); in the orthographic view it moves
// the object, and the camera stays.
TEST_F(SequencerTest, ADragOnAPickablePansInPerspectiveAndPlacesInOrthographic)
{
    const Vector3 from = ScreenOf(crate->get_transform()->get_position());
    SequencedDrag(from, from + Vector3(-100, 0, 0));
    const Vector3 panned = camera->get_transform()->get_position();
    EXPECT_GT(panned.x, 5) << Show(panned);
    EXPECT_EQ(panned.y, 50);
    EXPECT_EQ(panned.z, 0);
    EXPECT_EQ(Show(crate->get_transform()->get_position()), "(-20.00, 1.00, 10.00)");

    camera->get_transform()->set_position(Vector3(0, 50, 0));
    Orthographic();
    SequencedDrag(ScreenOf(Vector3(-20, 1, 10)), ScreenOf(Vector3(-20, 1, -20)));
    RunFrame();
    EXPECT_EQ(Now(), (Picture{"(0.00, 50.00, 0.00)", false, true, "(-15.00, 1.00, -15.00)"}));
}
} // namespace CameraSceneTests
