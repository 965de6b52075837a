/*
 * Runs the toolkit's scripts inside a test process. A global environment starts the engine once
 * per program and binds the platform's internal calls to functions that answer from the variables
 * below. Each test sets those variables through the fixture's static methods, and scripts see a
 * change at their next call. SetUp returns the variables to their defaults and notes which objects
 * exist; TearDown destroys whatever came later. Touches go from TouchFrame into the platform's
 * snapshot and become visible to scripts when NextFrame latches them.
 */
#include "Game/Toolkit/Tests/ToolkitTestFixture.h"

#include "Game/GameImage.h"
#include "Game/Toolkit/GuiInputState.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Rendering/Tests/NullDeviceStartup.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/PlatformServices/TouchInput.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <map>

namespace ToolkitTest
{
namespace
{
// Shared by the whole process, so SetUp has to write these again before each test.
int32_t s_Width = 1136;
int32_t s_Height = 640;
int32_t s_Platform = 8;
std::string s_PersistentDataPath = "/nonexistent/home";
// Holding IDs instead of pointers means an entry is looked up anew at each load and never keeps a
// native pointer.
std::map<std::string, int32_t> s_Resources; // path -> instance ID
std::map<std::string, int> s_Loads;          // path -> Resources.Load calls
std::map<std::string, int32_t> s_Shaders;    // name -> instance ID

int32_t ScreenWidth() { return s_Width; }
int32_t ScreenHeight() { return s_Height; }
int32_t PlatformCode() { return s_Platform; }
System::String* PersistentDataPath() { return System::String::New(s_PersistentDataPath).Get(); }

// The requested type is ignored, so a path can hand out an object of another class than the script
// expects.
System::Object* LoadResource(System::String* path, System::Object*)
{
    if (!path)
        return nullptr;
    // Counted before the lookup, so a load that finds nothing counts too. A null path does not.
    ++s_Loads[path->ToUtf8()];
    auto found = s_Resources.find(path->ToUtf8());
    Object* object = found == s_Resources.end() ? nullptr : Object::FindByInstanceID(found->second);
    return object ? GetOrCreateScriptingWrapper(object) : nullptr;
}

System::Object* FindShader(System::String* name)
{
    // A null name takes the same way as an unknown one and gives null.
    auto found = name ? s_Shaders.find(name->ToUtf8()) : s_Shaders.end();
    Object* object = found == s_Shaders.end() ? nullptr : Object::FindByInstanceID(found->second);
    return object ? GetOrCreateScriptingWrapper(object) : nullptr;
}

class ToolkitEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The hook is a weak symbol whose address is null when the program does not define it, so
        // it is tested before being passed on.
        StartRenderingApiEngineOnNullDevice(MoreEngineClasses ? &MoreEngineClasses : nullptr);
        Game::RegisterGameImage();
        StartRenderingApiScripting({"KeltoEngine.dll", "Assembly-CSharp.dll"});
        // What the player's platform layer answers, settable per test.
        Aotrun::AddInternalCall("KeltoEngine.Screen::get_width", &ScreenWidth);
        Aotrun::AddInternalCall("KeltoEngine.Screen::get_height", &ScreenHeight);
        Aotrun::AddInternalCall("KeltoEngine.Application::get_platform", &PlatformCode);
        Aotrun::AddInternalCall("KeltoEngine.Application::get_persistentDataPath", &PersistentDataPath);
        Aotrun::AddInternalCall("KeltoEngine.Resources::Load", &LoadResource);
        Aotrun::AddInternalCall("KeltoEngine.Shader::Find", &FindShader);
        InitTouchInput();
        // Runs last, when the scripting runtime and the calls above are in place, so a program's
        // own set-up can build on them.
        if (MoreEngineSetUp)
            MoreEngineSetUp();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);
} // namespace

void ToolkitTest::SetUp()
{
    // Taken before the input manager is created, so that TearDown destroys the manager with the
    // test's other objects.
    m_Kept = LiveInstanceIDs();
    m_Input = KELTO_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(m_Input);
    SetManagerInContext(ManagerContext::kInputManager, m_Input);
    // The reset clears the platform's side and the latch carries that over to what scripts read.
    // Both are needed to start without touches.
    ResetTouches();
    LatchTouches();
    SetScreen(1136, 640);
    SetPlatform(8);
    SetPersistentDataPath("/nonexistent/home");
    s_Resources.clear();
    s_Loads.clear();
    s_Shaders.clear();
    // Static state as the first touch of each class leaves it.
    Game::ScreenScale::cctor();
    // Chained assignment clears all five flags, so a flag raised by one test cannot reach the
    // next.
    auto& flags = Game::GuiInputState::Statics();
    flags.anyInputSeen = flags.releaseRequested = flags.elementActivated = flags.touchOnElement =
        flags.pointerOverGuiRect = false;
}

void ToolkitTest::TearDown()
{
    ResetTouches();
    LatchTouches();
    // Unhooked first, because the manager is not among the kept objects and the next line destroys
    // it. The context must not go on pointing to it.
    SetManagerInContext(ManagerContext::kInputManager, nullptr);
    DestroyObjectsNotIn(m_Kept);
}

void ToolkitTest::SetScreen(int32_t width, int32_t height)
{
    s_Width = width;
    s_Height = height;
    // The window rect has to follow the two variables, or the GUI would lay out and hit-test
    // against another size than the scripts read.
    GetRenderManager().SetWindowRect(Rectf(0, 0, float(width), float(height)));
}

void ToolkitTest::SetPlatform(int32_t platform) { s_Platform = platform; }

void ToolkitTest::SetPersistentDataPath(const std::string& path) { s_PersistentDataPath = path; }

void ToolkitTest::SetResource(const std::string& path, Object* object)
{
    // Null is stored as ID 0, which leaves an entry for the path instead of removing it.
    s_Resources[path] = object ? object->GetInstanceID() : 0;
}

void ToolkitTest::SetResource(const std::string& path, const Ref<KeltoEngine::Object>& object)
{
    s_Resources[path] = object ? object->GetInstanceID() : 0;
}

int ToolkitTest::LoadsOf(const std::string& path)
{
    // Uses find because the index operator would add an entry for a path nobody loaded.
    auto found = s_Loads.find(path);
    return found == s_Loads.end() ? 0 : found->second;
}

// Finger numbers index the arrays of eight, so they must lie between 0 and 7.
void ToolkitTest::TouchFrame(const std::vector<FingerEvent>& events)
{
    // Points equal pixels; the platform's view has its origin upper left.
    const Vector2f size{float(s_Width), float(s_Height)};
    std::vector<PlatformTouch> touches;
    for (const FingerEvent& e : events)
    {
        PlatformTouch touch;
        // The element's address is the finger's identity across frames. It stays valid because
        // m_Fingers is never resized.
        touch.touch = &m_Fingers[e.finger];
        touch.view = &m_Fingers;
        touch.phase = e.phase;
        touch.timestamp = m_Time;
        touch.tapCount = 1;
        // Flips y: a touch at 150 on a 640 high screen goes in as 490.
        touch.location = Vector2f(e.x, size.y - e.y);
        // Where the finger was: its movement is the frame's delta.
        touch.previousLocation = e.phase == kTouchBegan ? touch.location : m_Last[e.finger];
        // Has to follow the line above, which still needs the location of the frame before.
        m_Last[e.finger] = touch.location;
        touch.referenceSize = size;
        touches.push_back(touch);
        // Taken out first and added back only while held, so a finger stands in the list at most
        // once however many events it has.
        std::erase(m_Down, e.finger);
        if (e.phase != kTouchEnded && e.phase != kTouchCanceled)
            m_Down.push_back(e.finger);
    }
    std::vector<const void*> all;
    for (int finger : m_Down)
        all.push_back(&m_Fingers[finger]);
    // A finger that lifts in this frame has already left m_Down, yet it must still be among the
    // frame's touches for its end to be seen.
    for (const FingerEvent& e : events)
        if (e.phase == kTouchEnded || e.phase == kTouchCanceled)
            all.push_back(&m_Fingers[e.finger]);
    ProcessTouches(touches, all, size);
    NextFrame();
}

void ToolkitTest::NextFrame()
{
    // Closes the input manager's frame before the latch, so key edges and touches both move on by
    // one frame together.
    m_Input->EndFrame();
    LatchTouches();
    // Touch timestamps come from this clock, so successive frames lie 0.02 seconds apart.
    m_Time += 0.02;
}

Ref<KeltoEngine::GUITexture> ToolkitTest::MakeTexture(const char* name, KeltoEngine::Rect inset)
{
    Kelto::GameObject* object = Kelto::CreateGameObject(name, {"GUITexture"});
    // With no scale of its own, the element's size comes from the pixel inset alone.
    object->GetTransform()->SetLocalScale(Vector3f(0, 0, 0));
    Ref<KeltoEngine::GUITexture> texture =
        Wrap<KeltoEngine::GUITexture>(reinterpret_cast<Object*>(object->QueryComponentDerivedFrom(ClassID::GUITexture)));
    texture->set_pixelInset(inset);
    return texture;
}

Ref<KeltoEngine::GUIText> ToolkitTest::MakeText(const char* name)
{
    Kelto::GameObject* object = Kelto::CreateGameObject(name, {"GUIText"});
    return Wrap<KeltoEngine::GUIText>(reinterpret_cast<Object*>(object->QueryComponentDerivedFrom(ClassID::GUIText)));
}

::Shader* ToolkitTest::NewShader(const char* source)
{
    ::Shader* shader = KELTO_NEW(::Shader, kMemBaseObject)(kMemShader, kRegisterNow);
    ::Object::AssignRuntimeInstanceID(shader);
    shader->ResetToDefaults();
    shader->SetScriptText(source);
    return shader;
}

void ToolkitTest::SetShaderForFind(const std::string& name, ::Shader* shader)
{
    s_Shaders[name] = shader ? shader->GetInstanceID() : 0;
}

Kelto::Material* ToolkitTest::NewTextMaterial(const char* name)
{
    Kelto::Material* material = Kelto::Material::CreateObjectFromCode();
    material->SetName(name);
    // Parses a new shader on each call, so no two of these materials share one. _Color and
    // _MainTex are there for code that tints or textures text.
    material->SetShader(NewShader(R"(Shader "Test/Text" {
  Properties { _Color ("C", Color) = (1, 1, 1, 1) _MainTex ("T", 2D) = "white" { } }
  SubShader { Pass { } } })"));
    return material;
}

System::Object* ToolkitTest::WrapperOf(Object* object) { return GetOrCreateScriptingWrapper(object); }

} // namespace ToolkitTest
