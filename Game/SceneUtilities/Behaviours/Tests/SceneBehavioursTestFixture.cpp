/*
 * Runs scene scripts frame by frame in a test, with time, input, physics and GUI events driven by
 * hand. The toolkit hooks register the classes and start the managers. SetUp then resets the
 * shared input and the file's static state, and the New... helpers build objects. A test sets
 * keys, pointer or stick first and then calls Frame, which steps the managers and sends Update to
 * the objects it is given. GUI labels are recorded in a static list instead of drawn, until
 * TakeLabels hands them over.
 */
#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Game/Toolkit/Tests/ToolkitSceneModules.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/IMGUI/IMGUIServices.h"
#include "Runtime/Managers/InputEvent.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/KeyNames.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cstdio>

namespace
{
bool s_DebugBuild = true;
std::vector<SceneBehavioursTest::DrawnLabel> s_Labels;

// Reads the flag on every call, so SetDebugBuild takes effect in the middle of a test without
// registering the call again.
bool IsDebugBuildCall() { return s_DebugBuild; }

// Stands in for the engine's label drawing: it stores the rectangle and text and ignores the last
// argument. The content is cast unchecked, so it must be a GUIContent.
void DoLabelCall(const Rectf* rect, System::Object* content, void*)
{
    auto* managed = static_cast<KeltoEngine::GUIContent*>(content);
    s_Labels.push_back({rect->x, rect->y, rect->width, rect->height, managed->get_text()->ToUtf8()});
}
} // namespace

namespace ToolkitTest
{
void MoreEngineClasses()
{
    RegisterSceneModuleClasses();
    // The hook is optional; a suite that needs no further classes leaves it null.
    if (SceneBehavioursTest::MoreSceneClasses)
        SceneBehavioursTest::MoreSceneClasses();
}

void MoreEngineSetUp()
{
    StartSceneModules();
    CreateManagerInSlot<DelayedCallManager>(ManagerContext::kDelayedCallManager);
    Aotrun::AddInternalCall("KeltoEngine.Debug::get_isDebugBuild", &IsDebugBuildCall);
    Aotrun::AddInternalCall(
        "KeltoEngine.GUI::INTERNAL_CALL_DoLabel(KeltoEngine.Rect&,KeltoEngine.GUIContent,System.IntPtr)", &DoLabelCall);
    // The GUI pass as the player runs it: the scripts' master event is the
    // one the manager fills.
    InstallIMGUIServices();
    IMGUIManager::Create();
    // Runs last, so a suite's own set-up finds the managers and internal calls above already in
    // place.
    if (SceneBehavioursTest::MoreSceneSetUp)
        SceneBehavioursTest::MoreSceneSetUp();
}
} // namespace ToolkitTest

namespace SceneBehavioursTest
{
using namespace KeltoEngine;

namespace
{
constexpr int32_t kMainCameraTag = 5;
}

void SceneBehavioursTest::SetUp()
{
    // Before the toolkit notes the live objects: the manager outlives the
    // test's objects, which go first.
    m_Time = std::make_unique<ScriptTimeTestScope>(1.0);
    m_Time->RunFrames(3, 0.02); // past the start-up frames: the virtual clock drives time
    ToolkitTest::SetUp();
    m_Log = std::make_unique<ConsoleCapture>();
    Input().ResetToDefaults();
    Input().SetTouchesDriveMouse(false);
    // The flag and the label list are statics that outlive a test, so both are put back here.
    s_DebugBuild = true;
    s_Labels.clear();
}

void SceneBehavioursTest::TearDown()
{
    // Objects first: their delayed calls and coroutines go with them.
    ToolkitTest::TearDown();
    // Drops whatever is still queued, so that no call left by this test runs in the next one.
    GetDelayedCallManager()->ClearAll();
    m_Time.reset();
    m_Log.reset();
}

Ref<GameObject> SceneBehavioursTest::NewObject(const char* name, Vector3 position,
                                               std::initializer_list<const char*> components)
{
    Ref<GameObject> object = New<GameObject>(System::String::New(name));
    for (const char* component : components)
        object->AddComponent(System::String::New(component));
    // The position is set after the components are added, so code that runs during AddComponent
    // does not see it yet.
    object->get_transform()->set_position(position);
    return object;
}

Ref<GameObject> SceneBehavioursTest::NewBox(const char* name, Vector3 position, Vector3 size)
{
    Ref<GameObject> object = NewObject(name, position, {"BoxCollider"});
    // The size is set on the native collider, reached through the pointer cached in the managed
    // object.
    auto* native = static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(object.Get()));
    native->QueryComponent<::BoxCollider>()->SetSize(Vector3f(size.x, size.y, size.z));
    return object;
}

Ref<KeltoEngine::Camera> SceneBehavioursTest::NewMainCamera(Vector3 position, Vector3 target)
{
    Ref<GameObject> object = NewObject("Main Camera", position, {"Camera"});
    static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(object.Get()))->SetTag(kMainCameraTag);
    // LookAt depends on where the camera stands, so it must follow NewObject, which has already
    // placed it.
    object->get_transform()->LookAt(target);
    Ref<KeltoEngine::Camera> camera = object->GetComponent<KeltoEngine::Camera>();
    camera->set_fieldOfView(60);
    return camera;
}

// Advances one frame of dt seconds in a fixed order: time, input, start-up calls, physics, Update,
// then the remaining delayed calls. Only the listed objects get Update, in list order, and one
// without an Update method is accepted. Physics steps exactly once per call, whatever dt is.
void SceneBehavioursTest::Frame(float dt, std::initializer_list<Ref<GameObject>> updated)
{
    m_Time->RunFrames(1, dt);
    Input().ProcessFrame();
    // Pending start messages run here, before the frame's first Update.
    GetDelayedCallManager()->Update(DelayedCallManager::kRunStartupFrame);
    GetPhysicsManager().FixedUpdate();
    for (const Ref<GameObject>& object : updated)
        object->SendMessage("Update"_s, SendMessageOptions::DontRequireReceiver);
    GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
    Input().EndFrame();
}

void SceneBehavioursTest::Key(const char* name, bool down) { Input().ReportKey(StringToKeyCode(name), down); }

void SceneBehavioursTest::Pointer(float x, float y) { Input().SetMousePosition(Vector2f(x, y)); }

// Always reports for joystick number 1; axis selects among its axes.
void SceneBehavioursTest::Stick(int32_t axis, float value) { Input().SetJoystickAxis(1, axis, value); }

void SceneBehavioursTest::SetDebugBuild(bool debug) { s_DebugBuild = debug; }

std::vector<DrawnLabel> SceneBehavioursTest::TakeLabels()
{
    std::vector<DrawnLabel> labels;
    // Swapping with an empty vector also clears the record, so each call returns just the labels
    // drawn since the one before.
    labels.swap(s_Labels);
    return labels;
}

void SceneBehavioursTest::GUIEvent(int32_t type)
{
    // Repaint has its own entry point in the manager; other types are wrapped in an InputEvent
    // that carries nothing but the type set here.
    if (type == kGUIRepaint)
    {
        GetIMGUIManager()->Repaint(); // as the render step sends it
        return;
    }
    InputEvent event;
    event.type = type;
    GetIMGUIManager()->DispatchEvent(event, true);
}

std::string Show(Vector3 v)
{
    char text[96];
    // Adding 0.0 turns negative zero into plain zero, so a component of -0.0 prints as "0.00" and
    // not "-0.00". Expected strings then need not care about the sign of a zero.
    std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", double(v.x) + 0.0, double(v.y) + 0.0, double(v.z) + 0.0);
    return text;
}

namespace
{
// Copies a texture entry's offset, or its scale when asked, into x and y with z at 0. With no
// saved texture entries it returns false and leaves the output untouched.
bool FindMainTextureOffset(const Ref<KeltoEngine::Renderer>& renderer, Vector3& offset, bool scale = false)
{
    auto* material = static_cast<Kelto::Material*>(GetCachedPtrFromScriptingObject(renderer->get_material().Get()));
    for (const auto& [name, env] : material->GetSavedProperties().m_TexEnvs)
    {
        offset = scale ? Vector3(env.m_Scale.x, env.m_Scale.y, 0) : Vector3(env.m_Offset.x, env.m_Offset.y, 0);
        return true;
    }
    return false;
}
} // namespace

Vector3 MainTextureOffsetOf(const Ref<KeltoEngine::Renderer>& renderer)
{
    Vector3 offset(0, 0, 0);
    // A material without a texture fails the test but does not stop it; the caller then gets (0,
    // 0, 0).
    EXPECT_TRUE(FindMainTextureOffset(renderer, offset)) << "no texture";
    return offset;
}

Vector3 MainTextureScaleOf(const Ref<KeltoEngine::Renderer>& renderer)
{
    Vector3 scale(0, 0, 0);
    EXPECT_TRUE(FindMainTextureOffset(renderer, scale, true)) << "no texture";
    return scale;
}

std::string MainTextureOffset(const Ref<KeltoEngine::Renderer>& renderer)
{
    Vector3 offset(0, 0, 0);
    // Unlike MainTextureOffsetOf, a missing texture is no failure here but a text the test can
    // compare against.
    return FindMainTextureOffset(renderer, offset) ? Show(offset) : "no texture";
}
} // namespace SceneBehavioursTest
