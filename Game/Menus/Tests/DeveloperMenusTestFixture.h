#pragma once
// The developer screens in-process: the scene behaviours' engine with the
// GUI's controls recorded instead of drawn. Buttons and toggles report
// their laid-out rectangle and caption; the one whose caption the test
// names reports a click in a mouse-up event over it (where the last repaint
// put it) that no window used yet, and uses it, as a real click does. Style draws (groups, scroll views, text
// fields) and texture draws (with the GUI matrix and colour of the draw)
// are kept too. Level loads, quits and opened addresses are recorded, and
// the screen's resolution list is the test's. The host tag is defined. On
// the game state's scene-side fixture (its level-load stand-in).

#include "Game/State/Tests/StateSceneTestFixture.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Matrix4x4.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"

#include <string>
#include <vector>

namespace DeveloperMenusTest
{
using namespace Aotrun;

struct DrawnControl
{
    float x, y, width, height; // in its group
    std::string caption;
    bool value;                // a toggle's value as drawn
    KeltoEngine::Vector2 screen; // the top-left corner on the screen, GUI coordinates
};

struct StyleDraw
{
    void* style; // the native style
    float x, y, width, height;
    KeltoEngine::Vector2 centre; // on the screen, GUI coordinates
};

struct TextureDraw
{
    float x, y, width, height;
    int32_t textureID;
    uint8_t color[4];
    KeltoEngine::Matrix4x4 matrix;
};

struct LevelLoad
{
    std::string name;
    bool additive;
};

class DeveloperMenusTest : public StateSceneTest::StateSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // What repaints drew since the last call.
    static std::vector<DrawnControl> TakeButtons();
    static std::vector<DrawnControl> TakeToggles();
    static std::vector<StyleDraw> TakeStyleDraws();
    static std::vector<TextureDraw> TakeTextureDraws();
    // Two repaints, then a mouse-up over the nth control with that caption
    // (in drawing order), which clicks it; true when it did (no window had
    // used the event first).
    static bool Click(const std::string& caption, size_t nth = 0);
    static void Repaint();
    // One mouse event at a screen point (GUI coordinates).
    static void MouseEvent(int32_t type, KeltoEngine::Vector2 at);

    // Every level load asked for since the test began (the game state's
    // scene-side stand-in records them).
    static std::vector<LevelLoad> Loads();
    static int32_t Quits();
    static const std::vector<std::string>& OpenedAddresses();
    // The list Screen.resolutions answers (empty unless set).
    static void SetResolutions(const std::vector<std::pair<int32_t, int32_t>>& sizes);
    // The delayed calls' fixed-step pass (routines waiting for a fixed update).
    static void FixedStep();
    // Running coroutines of a script component.
    static int32_t CoroutinesOf(const Ref<KeltoEngine::ScriptBehaviour>& behaviour);
    // Touch 0 begins and ends on the centre of on (screen pixels) over three
    // frames, step running each.
    template<class StepFn>
    void TapCentre(KeltoEngine::Rect on, StepFn step)
    {
        const float x = on.get_x() + on.get_width() / 2, y = on.get_y() + on.get_height() / 2;
        TouchFrame({{1, 0, x, y}});
        step();
        TouchFrame({{1, 3, x, y}});
        step();
        NextFrame();
        step();
    }
    // Gives the object the options menu's host tag.
    static void TagAsHost(const Ref<KeltoEngine::GameObject>& object);

private:
    bool m_OwnTags = false;
};

} // namespace DeveloperMenusTest
