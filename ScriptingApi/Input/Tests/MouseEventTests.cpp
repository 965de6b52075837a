// The mouse-event dispatch as the player loop drives it: cameras, colliders
// and the pointer, each frame's messages written by C++ script behaviours
// into one trace, and whole traces compared.
#include "ScriptingApi/Rendering/Tests/NullDeviceStartup.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/Physics/PhysicsClassList.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Scripting/PhysicsBindings/PhysicsBindings.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/KeyNames.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MouseScripts
{
using namespace Aotrun;

// Shared by every script instance, so the order of entries is the order in which messages arrived
// across objects, and comparing whole traces checks that order too.
std::vector<std::string> s_Trace;

// Reads the name from the game object, so it has to run while that object still exists. A script
// on the object "A" passing "OnMouseUp" adds "A.OnMouseUp".
void Record(KeltoEngine::ScriptBehaviour& self, const char* message)
{
    s_Trace.push_back(self.get_gameObject()->get_name()->ToUtf8() + "." + message);
}

// Writes "<object>.<message>" for every mouse message.
class Recorder : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Recorder, KeltoEngine::ScriptBehaviour)
    KELTO_METHOD(public, void, OnMouseEnter, ());
    KELTO_METHOD(public, void, OnMouseOver, ());
    KELTO_METHOD(public, void, OnMouseExit, ());
    KELTO_METHOD(public, void, OnMouseDown, ());
    KELTO_METHOD(public, void, OnMouseDrag, ());
    KELTO_METHOD(public, void, OnMouseUp, ());
    KELTO_METHOD(public, void, OnMouseClick, ());
};

// Destroys its own game object at once when pressed.
class Vanisher : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Vanisher, KeltoEngine::ScriptBehaviour)
    KELTO_METHOD(public, void, OnMouseDown, ());
    // Enter and over are recorded so that either one reaching the object after its destruction
    // would show up in the trace.
    KELTO_METHOD(public, void, OnMouseEnter, ());
    KELTO_METHOD(public, void, OnMouseOver, ());
};

void Recorder::OnMouseEnter() { Record(*this, "OnMouseEnter"); }
void Recorder::OnMouseOver() { Record(*this, "OnMouseOver"); }
void Recorder::OnMouseExit() { Record(*this, "OnMouseExit"); }
void Recorder::OnMouseDown() { Record(*this, "OnMouseDown"); }
void Recorder::OnMouseDrag() { Record(*this, "OnMouseDrag"); }
void Recorder::OnMouseUp() { Record(*this, "OnMouseUp"); }
void Recorder::OnMouseClick() { Record(*this, "OnMouseClick"); }

void Vanisher::OnMouseDown()
{
    // Recorded first, because Record needs the name of the game object that the next line
    // destroys.
    Record(*this, "OnMouseDown");
    // Immediate destruction makes the target disappear in the middle of the dispatch, between its
    // down message and the enter and over that would follow in the same frame.
    KeltoEngine::Object::DestroyImmediate(get_gameObject());
}
void Vanisher::OnMouseEnter() { Record(*this, "OnMouseEnter"); }
void Vanisher::OnMouseOver() { Record(*this, "OnMouseOver"); }
} // namespace MouseScripts

// The assembly name matches the image that MouseEventEnvironment adds, whose callback asks for
// both script classes.
KELTO_REGISTER_CLASS(MouseScripts::Recorder, "Assembly-CSharp", "", "Recorder") {}
KELTO_REGISTER_CLASS(MouseScripts::Vanisher, "Assembly-CSharp", "", "Vanisher") {}

namespace
{
using Lines = std::vector<std::string>;

// Creates the manager from T's class ID and puts it in the given context slot. The cast is
// unchecked, so T has to be the type that its kClassID creates. The pointer is returned so that a
// caller can go on with set-up, as is done for the physics manager.
template<class T>
T* CreateManagerInSlot(int32_t slot)
{
    auto* manager = static_cast<T*>(CreateGameManagerFromCode(T::kClassID));
    SetManagerInContext(slot, manager);
    return manager;
}

// GoogleTest runs this once before the first test. The engine, the scripting runtime and the
// managers then live on through all the tests, which is why the fixture has to clear input state
// and objects between them.
class MouseEventEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        StartRenderingApiEngineOnNullDevice(&RegisterPhysicsClasses);
        // Added before scripting starts, because the start-up call below lists this assembly among
        // those it is given.
        aotrun_add_image("Assembly-CSharp", [] {
            MouseScripts::Recorder::GetClass();
            MouseScripts::Vanisher::GetClass();
        });
        StartRenderingApiScripting({"KeltoEngine.dll", "Assembly-CSharp.dll"});
        RegisterPhysicsInternalCalls();
        CreateManagerInSlot<InputManager>(ManagerContext::kInputManager);
        // The physics manager also gets its awake call here; the input manager is just created and
        // placed in its slot.
        CreateManagerInSlot<PhysicsManager>(ManagerContext::kPhysicsManager)->AwakeAfterLoad(kAwakePlain);
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new MouseEventEnvironment);

// Tests play frames by hand: they place the pointer and button, call Frame to run one dispatch,
// then call Take to compare what that frame wrote. Nothing reaches the trace from Press or Release
// alone.
class MouseEventTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the test creates anything, so TearDown can destroy just what the test added
        // and leave the engine's own objects alone.
        m_Kept = LiveInstanceIDs();
        MouseScripts::s_Trace.clear();
        // Whatever a test left pressed or hovered goes out in a frame of its
        // own (with nothing under the pointer).
        Input().SetMousePosition(Vector2f(-1000, -1000));
        // The button state lives in the input manager, which outlasts each test, so a press left
        // over from one test would otherwise carry into the next.
        Input().ReportKey(kFirstMouseButtonKeyCode, false);
        Frame();
        // Cleared a second time because the flushing frame may itself write messages.
        MouseScripts::s_Trace.clear();
    }
    void TearDown() override { DestroyObjectsNotIn(m_Kept); }

    static InputManager& Input() { return *GetInputManager(); }

    // A screen camera at z -10 looking along +z.
    static Camera& NewCamera(const char* name, float depth = 0)
    {
        Kelto::GameObject& object = *Kelto::CreateGameObject(name, {"Camera"});
        object.GetTransform()->SetPosition(Vector3f(0, 0, -10));
        // The dereference relies on the object having been created with a Camera component two
        // lines above.
        auto& camera = *object.QueryComponent<Camera>();
        camera.SetDepth(depth);
        GetRenderManager().AddCamera(&camera);  // placed again by its depth
        return camera;
    }
    // A unit box at position with a recording script.
    template<class Script = MouseScripts::Recorder>
    static Kelto::GameObject& NewTarget(const char* name, const Vector3f& position)
    {
        // The name becomes the prefix of the trace entries, so targets within one test need
        // different names to be told apart.
        Kelto::GameObject& object = *Kelto::CreateGameObject(name, {"BoxCollider"});
        object.GetTransform()->SetPosition(position);
        auto* script = static_cast<ScriptBehaviour*>(Kelto::AddComponent(object, ClassID::ScriptBehaviour, nullptr));
        System::Object* instance = Aotrun::CreateInstance(Script::GetClass());
        // Binds the managed instance to the native component. The class is read back from the
        // instance, so the two arguments cannot disagree.
        script->SetScriptClass(GetScriptingObjectClass(instance), instance);
        return object;
    }
    // Where a world point shows on the screen through camera.
    static Vector2f ScreenPointOf(Camera& camera, const Vector3f& world)
    {
        // The third component is dropped, since the pointer needs just x and y. For the camera at
        // (0, 0, -10), the world point (0, 0, 0) lies on the view axis and so lands in the middle
        // of its view.
        const Vector3f p = camera.WorldToScreenPoint(world);
        return Vector2f(p.x, p.y);
    }

    // One frame: the pointer, the button, the dispatch, the frame's end.
    static void Frame(int mouseUsed = 0)
    {
        // Goes through the method held in the scripting manager's common classes instead of
        // calling the C++ function directly, so the tests also cover that route.
        ScriptingInvocation invocation(GetScriptingManager()->GetCommonClasses().sendMouseEvents_DoSendMouseEvents);
        // Arguments are positional, with mouseUsed first: 0 is an ordinary frame, and 1 stands for
        // the GUI using the mouse.
        invocation.AddInt(mouseUsed);
        invocation.AddInt(1);
        invocation.Invoke();
        // Comes after the dispatch has read the input. A button held into the following frame then
        // gives OnMouseDrag and no second OnMouseDown.
        Input().EndFrame();
    }
    // Changes input state and nothing more; the down message appears with the next Frame.
    static void Press(const Vector2f& at)
    {
        Input().SetMousePosition(at);
        Input().ReportKey(kFirstMouseButtonKeyCode, true);
    }
    static void Release(const Vector2f& at)
    {
        Input().SetMousePosition(at);
        Input().ReportKey(kFirstMouseButtonKeyCode, false);
    }
    // Swapping hands over the messages and leaves the trace empty, so the next Take returns just
    // what was written since this one.
    static Lines Take()
    {
        Lines lines;
        lines.swap(MouseScripts::s_Trace);
        return lines;
    }

    std::vector<int32_t> m_Kept;
};

TEST_F(MouseEventTest, ATapOnAColliderOverThreeFramesThenAMoveAway)
{
    Camera& camera = NewCamera("camera");
    NewTarget("A", Vector3f(0, 0, 0));
    const Vector2f onA = ScreenPointOf(camera, Vector3f(0, 0, 0));
    Press(onA);
    Frame();
    // The press is reported before the hover, even though the pointer arrived in the same frame.
    EXPECT_EQ(Take(), (Lines{"A.OnMouseDown", "A.OnMouseEnter", "A.OnMouseOver"}));
    Release(onA);
    Frame();
    // Released over the object it was pressed on, so a click comes too, ahead of the up message.
    EXPECT_EQ(Take(), (Lines{"A.OnMouseClick", "A.OnMouseUp", "A.OnMouseOver"}));
    Frame();
    EXPECT_EQ(Take(), (Lines{"A.OnMouseOver"}));
    // The unit box at the origin spans -0.5 to 0.5 in x, so a point at x = 3 is well clear of it.
    Input().SetMousePosition(ScreenPointOf(camera, Vector3f(3, 0, 0)));
    Frame();
    EXPECT_EQ(Take(), (Lines{"A.OnMouseExit"}));
}

TEST_F(MouseEventTest, PressOnADragOntoBReleaseOverB)
{
    Camera& camera = NewCamera("camera");
    NewTarget("A", Vector3f(-2, 0, 0));
    NewTarget("B", Vector3f(2, 0, 0));
    // The boxes cover x from -2.5 to -1.5 and from 1.5 to 2.5, so neither point can hit the other
    // box.
    const Vector2f onA = ScreenPointOf(camera, Vector3f(-2, 0, 0)), onB = ScreenPointOf(camera, Vector3f(2, 0, 0));
    Press(onA);
    Frame();
    EXPECT_EQ(Take(), (Lines{"A.OnMouseDown", "A.OnMouseEnter", "A.OnMouseOver"}));
    Input().SetMousePosition(onB);
    Frame();
    // The press stays with A while the hover moves to B: A gets the drag although the pointer has
    // left it, and its exit comes before B's enter.
    EXPECT_EQ(Take(), (Lines{"A.OnMouseDrag", "A.OnMouseExit", "B.OnMouseEnter", "B.OnMouseOver"}));
    Frame();
    EXPECT_EQ(Take(), (Lines{"A.OnMouseDrag", "B.OnMouseOver"}));
    Release(onB);
    Frame();
    // The up message goes to the object that was pressed. There is no click, because the release
    // happened over a different one.
    EXPECT_EQ(Take(), (Lines{"A.OnMouseUp", "B.OnMouseOver"}));
}

// One row per reason a collider under the pointer gets nothing.
TEST_F(MouseEventTest, LayersMasksAndTextureCamerasKeepMessagesAway)
{
    struct Row
    {
        // Names the row in a failure message, since the rows share the same assertions.
        const char* what;
        int32_t layer;
        uint32_t cullingMask, eventMask;
        bool textureCamera;
        bool reached;
    };
    // The first row is the control that proves the scene delivers messages at all. In the mask
    // rows for layer 3, ~(1u << 3) is 0xFFFFFFF7, which clears that one layer's bit; the layer 2
    // row keeps both masks full, so the layer alone decides.
    const Row rows[] = {
        {"a plain collider", 0, 0xFFFFFFFF, 0xFFFFFFFF, false, true},
        {"layer 2 (Ignore Raycast)", 2, 0xFFFFFFFF, 0xFFFFFFFF, false, false},
        {"outside the culling mask", 3, ~(1u << 3), 0xFFFFFFFF, false, false},
        {"outside the event mask", 3, 0xFFFFFFFF, ~(1u << 3), false, false},
        {"event mask 0", 0, 0xFFFFFFFF, 0, false, false},
        {"a camera drawing into a texture", 0, 0xFFFFFFFF, 0xFFFFFFFF, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Camera& camera = NewCamera("camera");
        camera.SetCullingMask(row.cullingMask);
        camera.SetEventMask(row.eventMask);
        RenderTexture* texture = nullptr;
        if (row.textureCamera)
        {
            texture = static_cast<RenderTexture*>(Object::Produce(ClassID::RenderTexture, 0, kMemBaseObject, kRegisterNow));
            texture->ResetToDefaults();
            texture->SetWidth(64);
            texture->SetHeight(64);
            // The camera refers to the texture by instance ID, so the texture has to stay alive
            // until the camera is destroyed at the end of the row.
            camera.SetTargetTexture(RenderTextureReference{texture->GetInstanceID()});
            // NewCamera added the camera before it had a target texture, so it is added again now
            // that the target is set.
            GetRenderManager().AddCamera(&camera);
        }
        Kelto::GameObject& target = NewTarget("A", Vector3f(0, 0, 0));
        target.SetLayer(row.layer);
        Press(ScreenPointOf(camera, Vector3f(0, 0, 0)));
        Frame();
        const Lines reached{"A.OnMouseDown", "A.OnMouseEnter", "A.OnMouseOver"};
        EXPECT_EQ(Take(), row.reached ? reached : Lines{});
        // Ends press and hover while the target still exists, so the next row starts with neither.
        // In the control row this frame produces messages, which the Take below throws away.
        Release(Vector2f(-1000, -1000));
        Frame();
        Take();
        // Destroyed within the row because TearDown runs once, after the whole loop; otherwise the
        // next row would find this target and camera at the same positions.
        Kelto::DestroyObjectChecked(&target, false);
        Kelto::DestroyObjectChecked(camera.GetGameObjectPtr(), false);
        if (texture)
            DestroySingleObject(texture);
    }
}

TEST_F(MouseEventTest, WhileTheGUIUsesTheMouseHitsAreEmptyButThePressRunsOut)
{
    Camera& camera = NewCamera("camera");
    NewTarget("A", Vector3f(0, 0, 0));
    const Vector2f onA = ScreenPointOf(camera, Vector3f(0, 0, 0));
    Press(onA);
    Frame();
    Take();
    Frame(1);
    // The empty hit ends the hover, but the press made earlier still yields a drag.
    EXPECT_EQ(Take(), (Lines{"A.OnMouseDrag", "A.OnMouseExit"}));
    Frame(1);
    EXPECT_EQ(Take(), (Lines{"A.OnMouseDrag"}));
    Release(onA);
    Frame(1);
    // The pointer is over A, yet no click comes: the hit is empty in this frame, so release and
    // press do not meet on the same object.
    EXPECT_EQ(Take(), (Lines{"A.OnMouseUp"}));
}

TEST_F(MouseEventTest, TheDeeperCameraWinsTheColliderChannel)
{
    // Both cameras see the pointer over their own collider: the depth-1
    // camera, listed after the depth-0 one, has the last word.
    Camera& low = NewCamera("low", 0);
    Camera& high = NewCamera("high", 1);
    // Moved by 100 together with its target, so each camera sees its own box from the same offset
    // and one screen point falls on both.
    high.GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(100, 0, -10));
    NewTarget("seenByLow", Vector3f(0, 0, 0));
    NewTarget("seenByHigh", Vector3f(100, 0, 0));
    Input().SetMousePosition(ScreenPointOf(low, Vector3f(0, 0, 0)));
    Frame();
    EXPECT_EQ(Take(), (Lines{"seenByHigh.OnMouseEnter", "seenByHigh.OnMouseOver"}));
    // Swapped depths: the other camera wins.
    low.SetDepth(2);
    // Places the camera again after its depth changed, as NewCamera does. With depths 2 and 1, low
    // now comes after high.
    GetRenderManager().AddCamera(&low);
    Frame();
    // The pointer has not moved; the change of camera order alone moves the hover, with the exit
    // first.
    EXPECT_EQ(Take(), (Lines{"seenByHigh.OnMouseExit", "seenByLow.OnMouseEnter", "seenByLow.OnMouseOver"}));
}

TEST_F(MouseEventTest, AReceiverDestroyingItsTargetLeavesTheRestOfTheDispatchRunning)
{
    Camera& camera = NewCamera("camera");
    NewTarget<MouseScripts::Vanisher>("front", Vector3f(0, 0, 0));
    // On the same line of sight, with near faces 9.5 and 12.5 units from the camera, so "front"
    // hides this one until it is destroyed.
    NewTarget("behind", Vector3f(0, 0, 3));
    const Vector2f at = ScreenPointOf(camera, Vector3f(0, 0, 0));
    // Starts before the press so that it covers the dispatch in which the target disappears.
    ConsoleCapture console;
    Press(at);
    Frame();
    // The destroyed target takes no enter or over; nothing raises.
    EXPECT_EQ(Take(), (Lines{"front.OnMouseDown"}));
    EXPECT_FALSE(console.Contains("NullReferenceException"));
    Frame();
    // The button is still held, but "behind" gets neither down nor drag, because the press was
    // made on the destroyed object.
    EXPECT_EQ(Take(), (Lines{"behind.OnMouseEnter", "behind.OnMouseOver"}));
    Release(at);
    Frame();
    // For the same reason the release brings no up or click.
    EXPECT_EQ(Take(), (Lines{"behind.OnMouseOver"}));
    EXPECT_EQ(console.WriteCount(), 0u);
}
} // namespace
