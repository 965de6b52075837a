/*
 * Feeds scripts a clock, a random source and a screen resolution that live in file-level
 * variables. MoreEngineSetUp binds the script-side calls to functions that read those variables,
 * and the test class writes them, so a script sees what the test last set. AdvanceTime also passes
 * the new time to the native TimeManager, which keeps the two clocks in step. The variables
 * outlive a test, so SetUp writes each of them before it runs Build. The other helpers build
 * native objects, add components by name and hand back script wrappers.
 */
#include "Game/SceneControls/Tests/SceneControlsTestFixture.h"

#include "Game/Toolkit/Tests/ToolkitSceneModules.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/RenderingRecords.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/PlatformServices/ScreenResolution.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <cstdio>
#include <deque>

namespace
{
float s_Time = 0;
float s_DeltaTime = 0;
int32_t s_FrameCount = 0;
std::deque<int32_t> s_Randoms;
::Resolution s_Resolution;

// Internal calls are bound as plain function pointers, so these read file-level state and not a
// fixture object.
float ScriptTimeCall() { return s_Time; }
float DeltaTimeCall() { return s_DeltaTime; }
int32_t FrameCountCall() { return s_FrameCount; }
// The upper bound is ignored and queued values are not checked against the range: with 7 queued, a
// call for (0, 3) answers 7, and the next one, with the queue empty, answers 0.
int32_t RandomRangeIntCall(int32_t min, int32_t)
{
    if (s_Randoms.empty())
        return min;
    const int32_t value = s_Randoms.front();
    s_Randoms.pop_front();
    return value;
}
::Resolution CurrentResolutionCall() { return s_Resolution; }
} // namespace

namespace ToolkitTest
{
void MoreEngineClasses() { RegisterSceneModuleClasses(); }

void MoreEngineSetUp()
{
    StartSceneModules();
    // The engine side's frame time (character controller velocities).
    CreateManagerInSlot<TimeManager>(ManagerContext::kTimeManager);
    // The script clock and random source, before any script reads them.
    Aotrun::AddInternalCall("KeltoEngine.Time::get_time", &ScriptTimeCall);
    Aotrun::AddInternalCall("KeltoEngine.Time::get_deltaTime", &DeltaTimeCall);
    Aotrun::AddInternalCall("KeltoEngine.Time::get_frameCount", &FrameCountCall);
    Aotrun::AddInternalCall("KeltoEngine.Random::RandomRangeInt", &RandomRangeIntCall);
    Aotrun::AddInternalCall("KeltoEngine.Screen::get_currentResolution", &CurrentResolutionCall);
}
} // namespace ToolkitTest

namespace SceneControlsTest
{
using namespace KeltoEngine;

void SceneControlsTest::SetUp()
{
    ToolkitTest::SetUp();
    m_Log = std::make_unique<ConsoleCapture>();
    Input().ResetToDefaults();
    s_Time = 1;
    s_DeltaTime = 0.02f;
    // The native manager is handed times only, never a delta, so two calls, at 0.98 and then at 1,
    // give it the same 0.02 step that the script clock reports.
    GetTimeManager()->SetFrameTime(s_Time - s_DeltaTime);
    GetTimeManager()->SetFrameTime(s_Time);
    s_FrameCount = 100;
    s_Randoms.clear();
    SetResolution(1136, 640);
    // Build comes last so that an override finds the clock, frame 100 and the resolution in place.
    // A failed ASSERT in SetUp keeps the test body from running.
    ASSERT_EQ(Raised([&] { Build(); }), "");
}

void SceneControlsTest::TearDown()
{
    // Released before the base teardown, in the reverse order of SetUp.
    m_Log.reset();
    ToolkitTest::TearDown();
}

void SceneControlsTest::AdvanceTime(float dt)
{
    // From time 1, a dt of 0.02 gives 1.02 and frame 101. No script runs here: the test calls the
    // per-frame operations afterwards.
    s_DeltaTime = dt;
    s_Time += dt;
    ++s_FrameCount;
    GetTimeManager()->SetFrameTime(s_Time);
}

float SceneControlsTest::ScriptTime() { return s_Time; }

int32_t SceneControlsTest::FrameCount() { return s_FrameCount; }

void SceneControlsTest::QueueRandom(std::initializer_list<int32_t> values)
{
    // Appended, so several calls play in order: {1, 2} and then {3} answer 1, 2, 3.
    s_Randoms.insert(s_Randoms.end(), values.begin(), values.end());
}

void SceneControlsTest::SetResolution(int32_t width, int32_t height)
{
    s_Resolution.width = width;
    s_Resolution.height = height;
}

Ref<GameObject> SceneControlsTest::NewObject(const char* name, Vector3 position,
                                             std::initializer_list<const char*> components)
{
    // Components are added in list order, before the position is set.
    Kelto::GameObject* object = Kelto::CreateGameObjectWithName(name);
    for (const char* component : components)
        Kelto::AddComponent(*object, component, nullptr);
    Ref<GameObject> wrapper = Wrap<GameObject>(object);
    wrapper->get_transform()->set_position(position);
    return wrapper;
}

Ref<KeltoEngine::Camera> SceneControlsTest::NewMainCamera(Vector3 position)
{
    Ref<GameObject> object = NewObject("Main Camera", position, {"Camera"});
    static_cast<Kelto::GameObject*>(NativeOf(object))->SetTag(5);
    Ref<KeltoEngine::Camera> camera = object->GetComponent<KeltoEngine::Camera>();
    camera->set_fieldOfView(60);
    return camera;
}

Ref<KeltoEngine::Camera> SceneControlsTest::NewGroundAndCamera()
{
    // A centre at y = -0.5 with height 1 puts the top face at y = 0.
    NewBox("Ground", Vector3(0, -0.5f, 0), Vector3(60, 1, 60));
    Ref<KeltoEngine::Camera> camera = NewMainCamera(Vector3(0, 12, -12));
    camera->get_transform()->LookAt(Vector3(0, 0, 0));
    return camera;
}

Ref<GameObject> SceneControlsTest::NewCapsuleWalker(Vector3 position)
{
    Ref<GameObject> walker = NewObject("Walker", position, {"CharacterController"});
    walker->set_layer(2);
    auto* capsule = static_cast<Kelto::GameObject*>(NativeOf(walker))->QueryComponent<::CharacterController>();
    capsule->SetHeight(1);
    capsule->SetRadius(0.3f);
    return walker;
}

Ref<GameObject> SceneControlsTest::NewBox(const char* name, Vector3 position, Vector3 size)
{
    Ref<GameObject> object = NewObject(name, position, {"BoxCollider"});
    auto* native = static_cast<Kelto::GameObject*>(NativeOf(object));
    // The size goes on the collider and the transform's scale is left alone.
    native->QueryComponent<::BoxCollider>()->SetSize(Vector3f(size.x, size.y, size.z));
    return object;
}

::Object* SceneControlsTest::NativeOf(const Ref<KeltoEngine::Object>& wrapper)
{
    // Callers downcast the result with static_cast, so they must know the native type behind the
    // wrapper.
    return GetCachedPtrFromScriptingObject(wrapper.Get());
}

Ref<KeltoEngine::Component> SceneControlsTest::AddScriptOfType(Ref<GameObject> object, Ref<System::Type> type, const char* className)
{
    // The asset is found by type but the component is added by name, so both arguments must mean
    // the same class. The asset is created only when the class has none, which lets a second
    // component of that type reuse it.
    ScriptingClass* klass = ScriptingClassFromSystemType(type.Get());
    if (!FindScriptAssetForClass(GetScriptingManager()->GetScripts(), klass))
        CreateScriptAssetForClass(klass);
    return object->AddComponent(System::String::New(className));
}

std::string Show(Vector3 v)
{
    char text[96];
    // Adding 0.0 turns a negative zero into a positive one, so "-0.00" does not spoil a text
    // comparison for an exact zero. Text too long for the buffer is cut by snprintf.
    std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", double(v.x) + 0.0, double(v.y) + 0.0, double(v.z) + 0.0);
    return text;
}
} // namespace SceneControlsTest
