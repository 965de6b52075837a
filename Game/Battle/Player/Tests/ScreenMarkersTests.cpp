// The tutorial's screen markers: the target marker placed over a world
// point (kept inside the screen's width), the hint stepping through its
// pictures, and the start-up's report of missing markers.
#include "Game/Battle/Player/ScreenMarkers.h"
#include "Game/Battle/Tests/BattleTestFixture.h"

#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include <cstdio>

namespace BattleTest
{
namespace
{
using Game::ScreenMarkers;
using KeltoEngine::Rect;
using KeltoEngine::Vector3;

// One decimal is enough to tell the corners apart and hides the small float error of going from
// screen to world and back.
std::string Corner(Rect r)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", r.get_x(), r.get_y());
    return text;
}

class ScreenMarkersTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        SetScreen(960, 640);
        m_Camera = NewMainCamera(Vector3(0, 0, -10), Vector3(0, 0, 0));
        Ref<KeltoEngine::GameObject> holder = NewObject("Markers", Vector3(0, 0, 0), {});
        // The component is added while its object is inactive, so its start-up cannot run before
        // the references below are set.
        holder->SetActive(false);
        m_Markers = holder->AddComponent<ScreenMarkers>();
        m_Markers->hint = MakeTexture("Hint", Rect(10, 10, 64, 64));
        const char* names[] = {"Marker 1", "Marker 2", "Marker 3", "Marker 4", "Marker 5"};
        // Pointers to the component's own fields, so the loop's assignments land in the component
        // and not in copies.
        Ref<KeltoEngine::GUITexture>* fixed[] = {&m_Markers->marker1, &m_Markers->marker2, &m_Markers->marker3,
                                                 &m_Markers->marker4, &m_Markers->marker5};
        for (int i = 0; i < 5; ++i)
            *fixed[i] = MakeTexture(names[i], Rect(0, 0, 32, 32));
        m_Markers->targetMarker = MakeTexture("Target", Rect(0, 0, 120, 80));
        m_Markers->hintFrames = Array<KeltoEngine::Texture>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            m_Markers->hintFrames[i] = New<KeltoEngine::Texture2D>(2, 2);
        holder->SetActive(true);
    }
    // The world point the main camera shows at (x, y) on the screen.
    Vector3 WorldAt(float x, float y, float depth = 10)
    {
        // The inverse of the projection the marker uses, so a test can name the screen point it
        // expects; depth is the distance in front of the camera.
        return m_Camera->ScreenToWorldPoint(Vector3(x, y, depth));
    }

    Ref<KeltoEngine::Camera> m_Camera;
    Ref<ScreenMarkers> m_Markers;
};

TEST_F(ScreenMarkersTest, TheTargetMarkerSitsAboveLeftOfItsPointInsideTheScreensWidth)
{
    struct Row
    {
        const char* name;
        float x, y, depth;
        const char* corner;
    };
    // The expected corner is the point moved 100 left and 100 up, with x held between 0 and 840,
    // the 960 wide screen less the 120 wide marker. So 50 gives -50 and is raised to 0, while 1000
    // gives 900 and is lowered to 840.
    const Row rows[] = {
        {"clamped at the left", 50, 300, 10, "(0.0, 400.0)"},
        {"inside", 400, 200, 10, "(300.0, 300.0)"},
        {"clamped at the right: its right edge on the screen's", 1000, 100, 10, "(840.0, 200.0)"},
        {"above the screen: no vertical clamp", 480, 600, 10, "(380.0, 700.0)"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Markers->ShowTargetMarker(true, WorldAt(row.x, row.y, row.depth));
        EXPECT_EQ(Corner(m_Markers->targetMarker->get_pixelInset()), row.corner);
        EXPECT_TRUE(m_Markers->targetMarker->get_enabled());
    }
    // A point behind the camera is placed by its projected x and y alone.
    const Vector3 behind(2, 1, -20);
    const Vector3 projected = m_Camera->WorldToScreenPoint(behind);
    // Makes sure the chosen point really lies behind the camera; otherwise the checks below would
    // only repeat the ordinary case.
    ASSERT_LT(projected.z, 0);
    m_Markers->ShowTargetMarker(true, behind);
    const Rect inset = m_Markers->targetMarker->get_pixelInset();
    float x = projected.x - 100;
    // The same limits as in the table, worked out here because the projected x is not a round
    // number.
    x = x < 0 ? 0 : (x > 840 ? 840 : x);
    EXPECT_NEAR(inset.get_x(), x, 1e-3f);
    EXPECT_NEAR(inset.get_y(), projected.y + 100, 1e-3f);

    // The zero position keeps the old place; hiding works the same way.
    m_Markers->ShowTargetMarker(true, WorldAt(400, 200));
    m_Markers->ShowTargetMarker(false, Vector3(0, 0, 0));
    EXPECT_FALSE(m_Markers->targetMarker->get_enabled());
    m_Markers->ShowTargetMarker(true, Vector3(0, 0, 0));
    EXPECT_TRUE(m_Markers->targetMarker->get_enabled());
    // Still the corner from (400, 200). Had the zero vector been taken as a real point, the world
    // origin straight ahead of the camera would have landed at the screen's centre, (480, 320),
    // and given (380, 420).
    EXPECT_EQ(Corner(m_Markers->targetMarker->get_pixelInset()), "(300.0, 300.0)");
    EXPECT_EQ(m_Markers->targetMarker->get_pixelInset().get_width(), 120.0f);
}

TEST_F(ScreenMarkersTest, ToggleBlinksTheHintOnePicturePerShowing)
{
    // Starts from hidden, so the first toggle is a showing and the trace begins with the first
    // picture.
    m_Markers->SetHintVisible(false);
    std::vector<std::string> trace;
    for (int i = 0; i < 8; ++i)
    {
        m_Markers->ToggleHint();
        std::string state = m_Markers->hint->get_enabled() ? "shown " : "hidden ";
        // Adds the index of the picture in use; a texture outside the list would add no digit and
        // so fail the comparison.
        for (int32_t k = 0; k < 3; ++k)
            if (m_Markers->hint->get_texture() == m_Markers->hintFrames[k])
                state += std::to_string(k);
        trace.push_back(state);
    }
    // Eight toggles make four showings. The picture advances on a showing and stays through the
    // hiding after it; the fourth showing keeps the last picture instead of going back to 0.
    EXPECT_EQ(trace, (std::vector<std::string>{"shown 0", "hidden 0", "shown 1", "hidden 1", "shown 2", "hidden 2",
                                               "shown 2", "hidden 2"}));
    // The count goes on past the last picture: four showings with only three pictures.
    EXPECT_EQ(m_Markers->hintFrameCount, 4);
    m_Markers->SetMarker3Visible(false);
    EXPECT_FALSE(m_Markers->marker3->get_enabled());
    // Marker 2 is checked as well, to show that the call for marker 3 leaves a neighbour alone.
    EXPECT_TRUE(m_Markers->marker2->get_enabled());
    m_Markers->HideHint();
    EXPECT_FALSE(m_Markers->hint->get_enabled());
}

TEST_F(ScreenMarkersTest, StartReportsEachMissingMarkerInDevelopmentBuilds)
{
    for (const bool debug : {false, true})
    {
        SCOPED_TRACE(debug);
        SetDebugBuild(debug);
        // Cleared in each pass, so the counts below belong to this build setting alone.
        Log().Clear();
        Ref<KeltoEngine::GameObject> holder = NewObject("Bare Markers", Vector3(0, 0, 0), {});
        // This object is active from the start, unlike the fixture's, so marker 2 is set after the
        // component wakes but before the frame that starts it.
        Ref<ScreenMarkers> bare = holder->AddComponent<ScreenMarkers>();
        bare->marker2 = MakeTexture("Only Marker 2", Rect(0, 0, 8, 8));
        Frame(kFrame, {});
        // Six matches the references left unset: the hint, four numbered markers and the target
        // marker. The first pass's object has already started by the second pass and does not
        // report again.
        EXPECT_EQ(Log().Count("ScreenMarkers: "), debug ? 6 : 0);
        EXPECT_EQ(Log().Count("marker 2 is missing"), 0);
    }
}
} // namespace
} // namespace BattleTest
