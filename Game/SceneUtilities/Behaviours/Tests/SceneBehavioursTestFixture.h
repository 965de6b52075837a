#pragma once
// The scene behaviours in-process: the toolkit's engine (rendering and text
// on a recording null device, screen and platform stand-ins) with physics,
// the legacy animation and the GUI's internal calls added, a delayed-call
// manager, and a time manager on a virtual clock. A test builds its scene
// with the managed API and runs frames in the engine's order: time, input,
// the pending start messages, one physics step, the "Update" message to the objects it names, the
// delayed calls (coroutine steps, delayed destruction), then the end of the
// frame's input. Scripts get their start message from the engine, in the
// first frame after they were added. Debug.isDebugBuild answers what the test sets; GUI labels
// are recorded instead of drawn.

#include "Game/Toolkit/Tests/ToolkitTestFixture.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Vector3.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Managers/Testing/ScriptTimeTestScope.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace KeltoEngine
{
class Camera;
class Renderer;
} // namespace KeltoEngine

namespace SceneBehavioursTest
{
using namespace Aotrun;

// A program that needs engine modules beyond these (audio, particles)
// defines them: MoreSceneClasses registers their classes with the scene
// modules', MoreSceneSetUp their internal calls and managers after them.
void MoreSceneClasses() __attribute__((weak));
void MoreSceneSetUp() __attribute__((weak));

// A GUI label drawn by a script: its rectangle and text.
struct DrawnLabel
{
    float x, y, width, height;
    std::string text;
};

class SceneBehavioursTest : public ToolkitTest::ToolkitTest
{
protected:
    // The usual frame: 50 a second.
    static constexpr float kFrame = 0.02f;

    void SetUp() override;
    void TearDown() override;

    // An active object at position with the named engine components.
    static Ref<KeltoEngine::GameObject> NewObject(const char* name, KeltoEngine::Vector3 position,
                                                  std::initializer_list<const char*> components);
    // A static box collider of that size centred at position.
    static Ref<KeltoEngine::GameObject> NewBox(const char* name, KeltoEngine::Vector3 position,
                                               KeltoEngine::Vector3 size);
    // A camera object tagged as the main camera at position, looking at target
    // (field of view 60).
    static Ref<KeltoEngine::Camera> NewMainCamera(KeltoEngine::Vector3 position, KeltoEngine::Vector3 target);

    // One frame of dt seconds as described above; updated get "Update".
    void Frame(float dt, std::initializer_list<Ref<KeltoEngine::GameObject>> updated);
    // A key or mouse button ("space", "mouse 0") goes down or up before the
    // next frame.
    void Key(const char* name, bool down);
    // The pointer position in screen pixels.
    void Pointer(float x, float y);
    // Joystick 1's axis (0 x, 1 y).
    void Stick(int32_t axis, float value);

    static void SetDebugBuild(bool debug);
    // The labels GUI.Label drew since the last call.
    static std::vector<DrawnLabel> TakeLabels();
    // Sends one GUI event of that type (a GUIEventType) through the GUI pass.
    static void GUIEvent(int32_t type);

    ScriptTimeTestScope& Time() { return *m_Time; }
    ConsoleCapture& Log() { return *m_Log; }

private:
    std::unique_ptr<ScriptTimeTestScope> m_Time;
    std::unique_ptr<ConsoleCapture> m_Log;
};

// "(x, y, z)" to two decimals.
std::string Show(KeltoEngine::Vector3 v);
// The offset the renderer's own material gives its main texture (x, y, 0),
// and that as text; "no texture" without one.
KeltoEngine::Vector3 MainTextureOffsetOf(const Ref<KeltoEngine::Renderer>& renderer);
// Its scale (x, y, 0) likewise.
KeltoEngine::Vector3 MainTextureScaleOf(const Ref<KeltoEngine::Renderer>& renderer);
std::string MainTextureOffset(const Ref<KeltoEngine::Renderer>& renderer);
} // namespace SceneBehavioursTest
