#pragma once
// The scene-control scripts in-process: the toolkit's engine (rendering and
// text on a recording null device, touches, screen and platform stand-ins)
// with the physics and legacy animation areas added, and a script clock and
// random source the test sets: Time.time, deltaTime and frameCount answer
// what AdvanceTime made them, Random.Range(int, int) the queued values.
// Scripts are added as the engine adds them (awake runs at once); the test
// calls their start and per-frame operations itself, in the engine's order.

#include "Game/Toolkit/Tests/ToolkitTestFixture.h"

#include "ScriptingApi/Core/Component.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Vector3.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace KeltoEngine
{
class Camera;
}
class Object;

namespace SceneControlsTest
{
using namespace Aotrun;

class SceneControlsTest : public ToolkitTest::ToolkitTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The test's scene, made at the end of SetUp; a managed exception it
    // raises fails the test there.
    virtual void Build() {}

    // The next frame of script time: frameCount + 1, time + dt, deltaTime dt.
    static void AdvanceTime(float dt);
    static float ScriptTime();
    static int32_t FrameCount();
    // What Random.Range(int, int) answers next, in turn; once they are used
    // up it answers its minimum.
    static void QueueRandom(std::initializer_list<int32_t> values);
    // Screen.currentResolution.
    static void SetResolution(int32_t width, int32_t height);

    // An active game object at position with the named engine components.
    static Ref<KeltoEngine::GameObject> NewObject(const char* name, KeltoEngine::Vector3 position,
                                                  std::initializer_list<const char*> components);
    // A camera object tagged as the main camera, looking along +z from
    // position (field of view 60, near plane 0.3).
    static Ref<KeltoEngine::Camera> NewMainCamera(KeltoEngine::Vector3 position);
    // A static box collider of that size centred at position.
    static Ref<KeltoEngine::GameObject> NewBox(const char* name, KeltoEngine::Vector3 position,
                                               KeltoEngine::Vector3 size);
    // Flat ground (60 x 60, its top at y = 0) and a main camera 12 up and 12
    // back looking at the origin.
    static Ref<KeltoEngine::Camera> NewGroundAndCamera();
    // A small capsule walker (height 1, radius 0.3) at position, on the
    // ignore-raycast layer so that rays pass it.
    static Ref<KeltoEngine::GameObject> NewCapsuleWalker(KeltoEngine::Vector3 position);
    // The script component of class T (named className) added to object.
    template<class T>
    static Ref<T> AddScript(Ref<KeltoEngine::GameObject> object, const char* className)
    {
        return Cast<T>(AddScriptOfType(object, TypeObjectOf<T>(), className));
    }
    template<class T>
    static Ref<T> Component(Ref<KeltoEngine::GameObject> object)
    {
        return object->GetComponent<T>();
    }

    // The engine object behind a wrapper.
    static ::Object* NativeOf(const Ref<KeltoEngine::Object>& wrapper);
    // The log since the test began (Debug.Log and engine lines).
    ConsoleCapture& Log() { return *m_Log; }

private:
    static Ref<KeltoEngine::Component> AddScriptOfType(Ref<KeltoEngine::GameObject> object, Ref<System::Type> type,
                                                       const char* className);
    std::unique_ptr<ConsoleCapture> m_Log;
};

// "(x, y, z)" to two decimals, for messages and expectations.
std::string Show(KeltoEngine::Vector3 v);
} // namespace SceneControlsTest
