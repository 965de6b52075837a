// The toolkit's support code in-process: the object pool, hierarchy colours,
// array factories, real-time waits on a virtual clock, text wrapping,
// shuffling, touch drags and the frame-rate read-out.
#include "Game/Toolkit/Tests/ToolkitTestFixture.h"

#include "Game/Toolkit/ArrayFactory.h"
#include "Game/Toolkit/FrameStatsDisplay.h"
#include "Game/Toolkit/ObjectPool.h"
#include "Game/Toolkit/RealtimeWait.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/Shader.h"
#include "ScriptingApi/Text/Font.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Managers/InputEvent.h"
#include "Runtime/Managers/Testing/ScriptTimeTestScope.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Testing/LayoutTestFont.h"

#include <algorithm>
#include <string>
#include <vector>

namespace HelperTests
{
using namespace ToolkitTest;
using Game::ArrayFactory;
using Game::GuiUtil;
using Game::ObjectPool;
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::Transform;
using KeltoEngine::Vector2;
using System::String;

// Drives the toolkit's helpers on real engine objects and checks what they leave behind: list
// contents, material colours, label texts, recorded lines. Most tests build a small scene, call
// one helper and read the result back; expected failures go through Raised, whose text is matched
// by its opening exception name. Time-based tests move a virtual clock by hand, so a step or an
// Update sees only the frames run before it. FrameStatsTest builds on HelperTest and adds the
// labels, the display component and a frame loop. Colours are compared exactly, channel by
// channel, so a value that merely comes close fails.
bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Node builds the hierarchies and MaterialColor reads them back. Both work through the renderer's
// own material, so a colour found on one node was set on that node and not on a shared material.
class HelperTest : public ToolkitTest::ToolkitTest
{
protected:
    // A game object with a mesh renderer on its own material, under parent.
    Ref<Transform> Node(const char* name, bool withRenderer, const Ref<Transform>& parent)
    {
        Ref<GameObject> object = New<GameObject>(String::New(name));
        if (withRenderer)
        {
            // Adding by class name hands back a general component, hence the cast before the
            // material can be set.
            Ref<KeltoEngine::Renderer> renderer = Cast<KeltoEngine::Renderer>(object->AddComponent("MeshRenderer"_s));
            renderer->set_material(Wrap<KeltoEngine::Material>(NewTextMaterial(name)));
        }
        Ref<Transform> transform = object->get_transform();
        transform->set_parent(parent);
        return transform;
    }
    static Color MaterialColor(const Ref<Transform>& node)
    {
        // The renderer is used without a check, so pass only nodes made with withRenderer true.
        return node->get_gameObject()->GetComponent<KeltoEngine::Renderer>()->get_material()->get_color();
    }
};

// ---- object pool ----

TEST_F(HelperTest, PoolHandsOutClonesFirstInFirstOutByPrefabName)
{
    Ref<GameObject> spark = New<GameObject>("Spark"_s);
    // The twin shares its name with the first prefab on purpose: the pool looks lists up by name,
    // and this shows which list wins.
    Ref<GameObject> sparkTwin = New<GameObject>("Spark"_s);
    Ref<GameObject> smoke = New<GameObject>("Smoke"_s);
    // Smoke gets a child so that the checks below can tell whether activation is set on the whole
    // hierarchy or just on the top object.
    New<GameObject>("Child"_s)->get_transform()->set_parent(smoke->get_transform());
    Ref<ObjectPool> pool = New<GameObject>("Pool"_s)->AddComponent<ObjectPool>();
    EXPECT_TRUE(ObjectPool::Statics().instance == pool); // registered when it woke
    EXPECT_EQ(pool->defaultPreloadCount, 3);
    // Three prefabs but two counts: the third, Smoke, has none of its own and falls back to
    // defaultPreloadCount, 3.
    pool->prefabs = Array<GameObject>::New({spark, sparkTwin, smoke});
    pool->preloadCounts = Array<int32_t>::New({2, 1});
    // Before Build there is nothing to spawn from, and the call raises instead of returning null.
    // rfind with position 0 yields 0 only when the text starts with the given name, so this is a
    // prefix test.
    EXPECT_EQ(Raised([&] { pool->Spawn("Spark"_s, false); }).rfind("System.NullReferenceException", 0), 0u);
    pool->Build();

    // Two prefabs of one name: every clone in the first list, built ones too.
    EXPECT_EQ(pool->pools[0]->get_Count(), 3);
    // Spark's 2 clones and the twin's 1 all land in list 0, giving 3 there and none here, because
    // the name search stops at the first match.
    EXPECT_EQ(pool->pools[1]->get_Count(), 0);
    EXPECT_EQ(pool->pools[2]->get_Count(), 3); // the default count
    for (Ref<GameObject> clone : *pool->pools[2])
    {
        EXPECT_FALSE(clone->get_activeSelf());
        // activeSelf ignores the parent's state, so this proves that the child itself was switched
        // off.
        EXPECT_FALSE(clone->get_transform()->GetChild(0)->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(clone->get_transform()->get_parent() == pool->root->get_transform());
        // The pooled clone carries the bare prefab name, without a "(Clone)" suffix. That name is
        // what leads it back to its list on Despawn.
        EXPECT_EQ(clone->get_name()->ToUtf8(), "Smoke");
    }
    EXPECT_EQ(pool->root->get_name()->ToUtf8(), ObjectPool::kRootName);

    // First despawned, first spawned; a spawned clone is active at the scene root.
    Ref<GameObject> first = pool->pools[2]->get_Item(0);
    // Takes the front entry; three were preloaded, so b and c below empty the list.
    Ref<GameObject> a = pool->Spawn("Smoke"_s, true);
    EXPECT_TRUE(a == first);
    EXPECT_TRUE(a->get_activeSelf());
    EXPECT_TRUE(a->get_transform()->GetChild(0)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(a->get_transform()->get_parent());
    Ref<GameObject> b = pool->Spawn("Smoke"_s, true);
    Ref<GameObject> c = pool->Spawn("Smoke"_s, true);
    // c goes back before a, the reverse of the order in which they were spawned, so a last-in,
    // first-out list would fail the next two checks.
    pool->Despawn(c);
    pool->Despawn(a);
    EXPECT_TRUE(pool->Spawn("Smoke"_s, true) == c);
    // The list is empty again after this, with a, b and c all out; the empty-list checks that
    // follow depend on it.
    EXPECT_TRUE(pool->Spawn("Smoke"_s, true) == a);

    // An empty list: null when only pooled clones will do, else a fresh
    // "(Clone)" that Despawn leaves alone.
    EXPECT_FALSE(pool->Spawn("Smoke"_s, true));
    Ref<GameObject> fresh = pool->Spawn("Smoke"_s, false);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->get_name()->ToUtf8(), "Smoke(Clone)");
    pool->Despawn(fresh);
    // The suffix keeps this name from matching a prefab, so Despawn neither deactivates the object
    // nor stores it.
    EXPECT_TRUE(fresh->get_activeSelf());
    EXPECT_EQ(pool->pools[2]->get_Count(), 0);
    // The false flag permits a new object, but only for a known prefab; an unknown name gives
    // null.
    EXPECT_FALSE(pool->Spawn("Fog"_s, false)); // no such prefab

    // A second despawn of a pooled clone is one entry: two later spawns hand
    // out two different objects.
    pool->Despawn(b);
    pool->Despawn(b);
    EXPECT_EQ(pool->pools[2]->get_Count(), 1);
    Ref<GameObject> once = pool->Spawn("Smoke"_s, true);
    EXPECT_TRUE(once == b);
    // Null here shows that the single entry was used up and no duplicate stayed behind.
    EXPECT_FALSE(pool->Spawn("Smoke"_s, true));
}

// ---- hierarchy colours ----

TEST_F(HelperTest, HierarchyColoursReachExactlyTheRenderers)
{
    // root (renderer) - bare - leaf (renderer); root - last (renderer)
    Ref<Transform> root = Node("root", true, nullptr);
    // A node without a renderer in the middle: the colour has to pass through it to reach leaf.
    Ref<Transform> bare = Node("bare", false, root);
    Ref<Transform> leaf = Node("leaf", true, bare);
    Ref<Transform> last = Node("last", true, root);
    Ref<Transform> outside = Node("outside", true, nullptr);
    const Color tint(0.25f, 0.5f, 0.75f, 1);
    GuiUtil::SetColorRecursive(root, tint);
    for (const Ref<Transform>& node : {root, leaf, last})
        EXPECT_TRUE(Same(MaterialColor(node), tint)) << node->get_name()->ToUtf8();
    EXPECT_TRUE(Same(MaterialColor(outside), Color(1, 1, 1, 1)));

    // The answer of the last leaf; a last subtree without a renderer is clear.
    GuiUtil::SetColorRecursive(last, Color(0, 1, 0, 1));
    // Root's own material still holds tint, yet the answer is green: the child visited last
    // decides, and a node's own colour counts only if no child replaces it.
    EXPECT_TRUE(Same(GuiUtil::GetColorRecursive(root), Color(0, 1, 0, 1)));
    // bare has no colour to offer, so its answer comes from leaf, which kept the first tint.
    EXPECT_TRUE(Same(GuiUtil::GetColorRecursive(bare), tint));
    // Added last, this node becomes root's final child and turns the answer clear, although three
    // renderers hang in the tree.
    Node("empty", false, root);
    EXPECT_TRUE(Same(GuiUtil::GetColorRecursive(root), Color(0, 0, 0, 0)));
    EXPECT_EQ(Raised([] { GuiUtil::SetColorRecursive(nullptr, Color(0, 0, 0, 1)); })
                  .rfind("System.NullReferenceException", 0),
              0u);
}

TEST_F(HelperTest, TransparencyChangesShaderAndAlphaOnlyWhenEnabled)
{
    Ref<Transform> root = Node("root", true, nullptr);
    Ref<Transform> child = Node("child", true, root);
    GuiUtil::SetColorRecursive(root, Color(0.2f, 0.4f, 0.6f, 1));
    Ref<KeltoEngine::Material> material = root->get_gameObject()->GetComponent<KeltoEngine::Renderer>()->get_material();
    Ref<KeltoEngine::Shader> original = material->get_shader();
    ::Shader* see = NewShader(R"(Shader "Transparent/VertexLit" {
  Properties { _Color ("C", Color) = (1, 1, 1, 1) _MainTex ("T", 2D) = "white" { } }
  SubShader { Pass { } } })");
    // Registers the shader under the name the helper looks up. It has to be in place before the
    // enabled call below.
    SetShaderForFind(GuiUtil::kTransparentShader, see);

    // The disabled call comes first, while the shader and alpha are still the original ones, so
    // any change it made would show.
    GuiUtil::SetTransparentRecursive(root, false, 0.5f);
    EXPECT_TRUE(material->get_shader() == original);
    EXPECT_TRUE(Same(material->get_color(), Color(0.2f, 0.4f, 0.6f, 1)));

    GuiUtil::SetTransparentRecursive(root, true, 0.5f);
    for (const Ref<Transform>& node : {root, child})
    {
        Ref<KeltoEngine::Material> m = node->get_gameObject()->GetComponent<KeltoEngine::Renderer>()->get_material();
        EXPECT_TRUE(m->get_shader() == Wrap<KeltoEngine::Shader>(see));
        // Only alpha is replaced, 1 by 0.5; red, green and blue stay as they were set before.
        EXPECT_TRUE(Same(m->get_color(), Color(0.2f, 0.4f, 0.6f, 0.5f)));
    }
}

// What the engine's debug-line call received.
struct DrawnLine
{
    Vector3f start, end;
    ColorRGBA color;
    float duration;
    bool depthTest;
};
// Kept at namespace level because the engine call takes a plain function pointer, which can't
// carry test state. It outlives a single test, so clear it before recording.
std::vector<DrawnLine> s_Lines;

void RecordLine(const Vector3f* start, const Vector3f* end, const ColorRGBA* color, float duration, bool depthTest)
{
    // Copies the values behind the pointers, so the records don't depend on the caller's storage
    // after the call returns.
    s_Lines.push_back({*start, *end, *color, duration, depthTest});
}

TEST_F(HelperTest, AxesAreThreeTenUnitLinesFromTheWorldPosition)
{
    // Puts the recorder in place of the engine's line drawing; do this before the first DrawAxes.
    Aotrun::AddInternalCall("KeltoEngine.Debug::INTERNAL_CALL_DrawLine", &RecordLine);
    s_Lines.clear();
    Ref<Transform> parent = Node("parent", false, nullptr);
    parent->set_position(KeltoEngine::Vector3(1, 2, 3));
    Ref<Transform> child = Node("child", false, parent);
    // With the parent at (1, 2, 3) the child's world position is (1, 2, 4). The lines should start
    // there, not at the local (0, 0, 1).
    child->set_localPosition(KeltoEngine::Vector3(0, 0, 1));
    GuiUtil::DrawAxes(child);
    GuiUtil::DrawAxes(nullptr); // draws nothing
    ASSERT_EQ(s_Lines.size(), 3u);
    // In drawing order: x in red, z in blue, y in yellow, each 10 units from (1, 2, 4), for
    // instance 1 + 10 = 11 on x.
    const struct
    {
        Vector3f end;
        ColorRGBA color;
    } kExpected[] = {{Vector3f(11, 2, 4), ColorRGBA(1, 0, 0, 1)},
                     {Vector3f(1, 2, 14), ColorRGBA(0, 0, 1, 1)},
                     {Vector3f(1, 12, 4), ColorRGBA(1, 0.92156863f, 0.015686275f, 1)}};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const DrawnLine& line = s_Lines[i];
        EXPECT_FLOAT_EQ(line.start.x, 1);
        EXPECT_FLOAT_EQ(line.start.z, 4);
        EXPECT_FLOAT_EQ(line.end.x, kExpected[i].end.x);
        EXPECT_FLOAT_EQ(line.end.y, kExpected[i].end.y);
        EXPECT_FLOAT_EQ(line.end.z, kExpected[i].end.z);
        EXPECT_FLOAT_EQ(line.color.r, kExpected[i].color.r);
        EXPECT_FLOAT_EQ(line.color.g, kExpected[i].color.g);
        EXPECT_FLOAT_EQ(line.color.b, kExpected[i].color.b);
        EXPECT_EQ(line.duration, 0.0f);
        EXPECT_TRUE(line.depthTest);
    }
}

// ---- arrays and waits ----

TEST_F(HelperTest, ArrayFactoriesMakeZeroedBlocksAndNullRows)
{
    // Only the outer array is made; a caller has to assign each row before indexing into it.
    Ref<Array<Array<int32_t>>> jagged = ArrayFactory::NewIntJagged(3);
    ASSERT_EQ(jagged->get_Length(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(jagged[i]);
    EXPECT_EQ(ArrayFactory::NewStringJagged(2)->get_Length(), 2);
    EXPECT_FALSE(ArrayFactory::NewFloatJagged(1)[0]);

    Ref<Array<Array<Array<float>>>> block = ArrayFactory::NewFloat3D(2, 3, 4);
    ASSERT_EQ(block->get_Length(), 2);
    ASSERT_EQ(block[1]->get_Length(), 3);
    ASSERT_EQ(block[1][2]->get_Length(), 4);
    EXPECT_EQ(block[1][2][3], 0.0f);
    // Compares references, not contents: a row shared between blocks would let a write to one show
    // up in the other.
    EXPECT_FALSE(block[0][0] == block[1][0]); // no shared rows
    EXPECT_FALSE(ArrayFactory::NewString2D(1, 2)[0][1]);
    EXPECT_EQ(ArrayFactory::NewInt3D(1, 1, 5)[0][0]->get_Length(), 5);
    // A negative inner length is refused with an exception while the rows are being made.
    EXPECT_EQ(Raised([] { ArrayFactory::NewInt2D(2, -1); }).rfind("System.OverflowException", 0), 0u);
    // The outer length is 2, so row 2 is one past the end and the checked index raises before any
    // element is touched.
    EXPECT_EQ(Raised([] { ArrayFactory::NewInt2D(2, 2)[2][0]; }).rfind("System.IndexOutOfRangeException", 0),
              0u);
}

// Each step reads the real time afresh: at time scale 0 (no game time
// passes) a 2 s wait yields until 2 real seconds have passed.
TEST_F(HelperTest, RealtimeWaitsRunOnWhileTheGameIsPausedAndEndAtTheirTime)
{
    ScriptTimeTestScope time(5.0);
    // Stopped before the first frame, so no game time passes anywhere in this test and only the
    // real clock can end a wait.
    time.Manager()->SetTimeScale(0);
    time.RunFrames(3, 0.5); // start-up frames: the clock is 1.5 s in
    for (bool logged : {true, false})
    {
        SCOPED_TRACE(logged ? "WaitRealtimeLogged" : "WaitRealtime");
        Ref<System::Collections::IEnumerator> wait = logged ? GuiUtil::WaitRealtimeLogged(2) : GuiUtil::WaitRealtime(2);
        EXPECT_TRUE(wait->MoveNext());
        // Real time since the wait began goes 1.0, then 1.75, both short of 2, then exactly 2.0.
        // The wait ends on that last step, so reaching the duration is enough. The steps are exact
        // in binary, so rounding can't shift the result.
        time.RunFrames(1, 1.0);
        EXPECT_EQ(KeltoEngine::Time::get_deltaTime(), 0.0f); // paused: no game time
        EXPECT_TRUE(wait->MoveNext());
        time.RunFrames(1, 0.75);
        EXPECT_TRUE(wait->MoveNext());
        time.RunFrames(1, 0.25);
        EXPECT_FALSE(wait->MoveNext());
        EXPECT_FALSE(wait->MoveNext()); // single use
        EXPECT_EQ(Raised([&] { wait->Reset(); }).rfind("System.NotSupportedException", 0), 0u);
    }
    // What each yields: the logged wait a boxed 0, the plain one null.
    Ref<Game::WaitRealtimeEnumerator> logged =
        Cast<Game::WaitRealtimeEnumerator>(Ref<System::Object>(reinterpret_cast<System::Object*>(GuiUtil::WaitRealtimeLogged(1).Get())));
    // Casting to the concrete enumerator gives access to its fields and to Dispose, which the
    // interface reference used above doesn't show.
    EXPECT_EQ(logged->seconds, 1.0f);
    ASSERT_TRUE(logged->MoveNext());
    EXPECT_EQ(Unbox<int32_t>(logged->get_Current()), 0);
    Ref<Game::DelayRealtimeEnumerator> plain =
        Cast<Game::DelayRealtimeEnumerator>(Ref<System::Object>(reinterpret_cast<System::Object*>(GuiUtil::WaitRealtime(1).Get())));
    ASSERT_TRUE(plain->MoveNext());
    EXPECT_FALSE(plain->get_Current());
    // No frame has run since the first step, so the wait still has its full second left; it is
    // Dispose that makes the next MoveNext return false.
    plain->Dispose();
    EXPECT_FALSE(plain->MoveNext());
    // Duration 0 (or less) ends at the first step.
    for (float seconds : {0.0f, -1.0f})
    {
        // The very first step already finds the duration reached, so the caller isn't held up for
        // even one frame.
        EXPECT_FALSE(GuiUtil::WaitRealtime(seconds)->MoveNext()) << seconds;
        EXPECT_FALSE(GuiUtil::WaitRealtimeLogged(seconds)->MoveNext()) << seconds;
    }
}

// ---- text and arrays ----

TEST_F(HelperTest, WrapTextBreaksAtLineLengthKeepingOrCuttingLongWords)
{
    // The break goes in front of the word that is open when the line fills. In the first case
    // "abcde fg" makes 8 characters, so the newline lands before "fghij" and the space stays on
    // the old line. A line can therefore start empty, or run past the length when a long word is
    // kept whole. With breakWords the first break still goes before the word, which leaves a first
    // piece of five letters and later ones of at most four.
    const struct
    {
        const char* text;
        int32_t length;
        bool breakWords;
        const char* expected;
    } kCases[] = {
        {"abcde fghij", 8, false, "abcde \nfghij"},       // the open word moves on
        {"abc", 5, false, "abc"},                          // shorter than a line
        {"abc", 3, false, "\nabc"},                        // the line fills inside the first word
        {"abcdefghij", 4, false, "\nabcdefghij"},          // a long word stays whole
        {"abcdefghij", 4, true, "\nabcde\nfghi\nj"},      // cut each time it fills again
        {"ab\ncd\nef gh", 4, false, "ab\ncd\nef \ngh"},    // newlines restart the count
        {"one two three four", 9, false, "one two \nthree \nfour"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(GuiUtil::WrapText(String::New(c.text), c.length, c.breakWords)->ToUtf8(), c.expected)
            << c.text << " / " << c.length;
    EXPECT_EQ(GuiUtil::PassText("same"_s, 1, 2)->ToUtf8(), "same");
}

TEST_F(HelperTest, WrapWordsKeepsLinesWithinEightyCharacters)
{
    const std::string word9 = "abcdefgh ";
    std::string text;
    // Ten words of 9 characters plus "end" make 93, enough for exactly one break.
    for (int i = 0; i < 10; ++i)
        text += word9;
    text += "end";
    // Eight words fill 71 characters; with a ninth the line would need 81.
    const std::string wrapped = GuiUtil::WrapWords(String::New(text))->ToUtf8();
    // The space at the break is replaced by the newline, not kept. Nine words without a final
    // space would be 9 * 9 - 1 = 80 characters; the 81 counts that space, which is why the ninth
    // word moves down.
    EXPECT_EQ(wrapped, "abcdefgh abcdefgh abcdefgh abcdefgh abcdefgh abcdefgh abcdefgh abcdefgh\n"
                       "abcdefgh abcdefgh end");
    EXPECT_EQ(GuiUtil::WrapWords("short text"_s)->ToUtf8(), "short text");
}

TEST_F(HelperTest, ShuffleKeepsTheElementsAndLeavesTinyArraysAlone)
{
    for (int32_t count : {0, 1})
    {
        Ref<Array<int32_t>> values = Array<int32_t>::New(count);
        if (count)
            values[0] = 42;
        // The same array object comes back: the shuffle works in place, and callers that hold the
        // array see the new order.
        EXPECT_TRUE(GuiUtil::ShuffleInts(values) == values);
        if (count)
        {
            EXPECT_EQ(values[0], 42);
        }
    }
    Ref<Array<int32_t>> values = Array<int32_t>::New({1, 2, 3, 4, 5, 6, 7, 8});
    GuiUtil::ShuffleInts(values);
    std::vector<int32_t> seen;
    for (int32_t value : *values)
        seen.push_back(value);
    // The resulting order is random, so only the set of values is checked; a lost or doubled
    // element would show after sorting.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The drag step needs touch 0 moving and the GUI pointer in the area.
TEST_F(HelperTest, TouchDragDeltaIsZeroUnlessTouchZeroMovesInsideTheArea)
{
    // Event's native calls must be registered before the master event is made current and its
    // native side is read.
    Register_KeltoEngine_Event_Init();
    Register_KeltoEngine_Event_Cleanup();
    Register_KeltoEngine_Event_Internal_GetMousePosition();
    Register_KeltoEngine_Event_Internal_SetNativeEvent();
    KeltoEngine::Event::Internal_MakeMasterEventCurrent();
    auto* event = static_cast<InputEvent*>(KeltoEngine::Event::get_current()->NativeEvent());
    const KeltoEngine::Rect area(0, 0, 100, 100);
    // Writes the GUI pointer straight into the native event. The pointer and the touch are
    // separate inputs here, so each condition can be broken on its own.
    auto dragAt = [&](float x, float y) {
        event->mousePosition[0] = x;
        event->mousePosition[1] = y;
        return GuiUtil::GetTouchDragDelta(area, 3, 2);
    };
    auto isZero = [](Vector2 v) { return v.x == 0 && v.y == 0; };
    EXPECT_TRUE(isZero(dragAt(50, 50))) << "no touch";
    TouchFrame({{0, 0, 50, 590}});
    EXPECT_TRUE(isZero(dragAt(50, 50))) << "just began";
    // A frame without a new touch report leaves the finger down but still, which must not count as
    // a drag.
    NextFrame();
    EXPECT_TRUE(isZero(dragAt(50, 50))) << "stationary";
    // The finger goes from (50, 590) to (60, 586), a movement of (10, -4). The next two calls
    // share it and differ only in the pointer position.
    TouchFrame({{0, 1, 60, 586}});
    EXPECT_TRUE(isZero(dragAt(150, 50))) << "pointer outside the area";
    const Vector2 step = dragAt(50, 50);
    // The movement is multiplied by 3 and divided by 2: 10 becomes 15 and -4 becomes -6, with the
    // sign of y kept.
    EXPECT_FLOAT_EQ(step.x, 10 * 3 / 2.0f);
    EXPECT_FLOAT_EQ(step.y, -4 * 3 / 2.0f);
}

// ---- frame-rate read-out ----

class FrameStatsTest : public HelperTest
{
protected:
    // Each label gets its own material, so a colour change on the frame-rate label can't leak into
    // the others. The texts start as "unset" to make it visible when Start empties them.
    void SetUp() override
    {
        HelperTest::SetUp();
        m_Time.RunFrames(3, 1.0 / 60); // past the start-up frames
        m_Object = New<GameObject>("Stats"_s);
        for (Ref<KeltoEngine::GUIText>* text : {&m_Fps, &m_System, &m_Graphics})
        {
            *text = MakeText("stat");
            (*text)->set_font(Wrap<KeltoEngine::Font>(NewLayoutTestFont()));
            (*text)->set_material(Wrap<KeltoEngine::Material>(NewTextMaterial("stat")));
            (*text)->set_text("unset"_s);
        }
        // The labels are assigned after the component is added but before Start is sent, which
        // leaves a test room to change its options in between.
        m_Stats = m_Object->AddComponent<Game::FrameStatsDisplay>();
        m_Stats->fpsText = m_Fps;
        m_Stats->systemMemoryText = m_System;
        m_Stats->graphicsMemoryText = m_Graphics;
    }
    void Start() { m_Object->SendMessage("Start"_s, KeltoEngine::SendMessageOptions::RequireReceiver); }
    // frames of dt real seconds each, Update after each; the frames (1-based)
    // in which the read-out was written.
    std::vector<int> Run(int frames, double dt)
    {
        std::vector<int> written;
        for (int frame = 1; frame <= frames; ++frame)
        {
            // The marker is put back before each frame, so a read-out is noticed even when it
            // writes the same text as the last one.
            m_Fps->set_text("-"_s);
            m_Time.RunFrames(1, dt);
            m_Object->SendMessage("Update"_s, KeltoEngine::SendMessageOptions::RequireReceiver);
            const std::string shown = m_Fps->get_text()->ToUtf8();
            if (shown != "-")
            {
                written.push_back(frame);
                // Kept aside because the next frame overwrites the label with the marker.
                m_Shown = shown;
            }
        }
        return written;
    }
    // The read-out written last.
    std::string Shown() const { return m_Shown; }
    Color ShownColor() const { return m_Fps->get_material()->get_color(); }

    ScriptTimeTestScope m_Time{1.0};
    Ref<GameObject> m_Object;
    Ref<Game::FrameStatsDisplay> m_Stats;
    Ref<KeltoEngine::GUIText> m_Fps, m_System, m_Graphics;
    std::string m_Shown;
};

TEST_F(FrameStatsTest, ReadOutShowsTheFrameRateInItsColourEveryHalfGameSecond)
{
    Start();
    // Start alone sets red; no Update has run and no rate has been measured yet.
    EXPECT_TRUE(Same(ShownColor(), Color(1, 0, 0, 1))); // the label colour at start
    EXPECT_EQ(m_System->get_text()->ToUtf8(), "");       // hidden by default: emptied
    EXPECT_EQ(m_Graphics->get_text()->ToUtf8(), "");
    const Color kGreen(0, 1, 0, 1), kRed(1, 0, 0, 1);
    // A read-out is due after 0.5 game seconds: 30 frames at 60 per second, 10 at 20, 4 at 8. At
    // time scale 0.5 each frame adds half as much game time, so 60 frames are needed.
    const struct
    {
        double fps;
        float timeScale;
        std::vector<int> written; // frames of a read-out within the run
        const char* shown;
        Color color;
    } kCases[] = {
        {60, 1, {30, 60, 90}, "60.0 FPS", kGreen},
        {20, 1, {10, 20, 30}, "20.0 FPS", KeltoEngine::Color::get_yellow()},
        {8, 1, {4, 8, 12}, "8.0 FPS", kRed},
        {60, 0.5f, {60}, "60.0 FPS", kGreen}, // every 0.5 game seconds: 1 real second
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.fps);
        m_Time.Manager()->SetTimeScale(c.timeScale);
        // One real second at the new rate, so that a measuring interval mixing the old and new
        // rates is finished before the frames are counted.
        Run(int(c.fps), 1.0 / c.fps); // settle on the new rate
        // A tenth of a second of slack past the last expected read-out: 90 + 6 = 96 frames at 60
        // per second, 12 + 0 at 8.
        const int frames = c.written.back() + int(c.fps * 0.1);
        std::vector<int> written;
        for (int frame : Run(frames, 1.0 / c.fps))
            written.push_back(frame);
        // Within a frame of each expected read-out (float sums of 1/fps).
        ASSERT_EQ(written.size(), c.written.size());
        // Positions are taken relative to the first read-out, since the settling run may end
        // partway through an interval. What is really checked is the spacing, to within one frame.
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_NEAR(written[i], c.written[i] + (written[0] - c.written[0]), 1) << i;
        // The slowed case also expects 60.0: the time scale stretches the interval but doesn't
        // change the rate shown.
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_TRUE(Same(ShownColor(), c.color));
    }
}

TEST_F(FrameStatsTest, PausedGameKeepsTheReadOutAndResumesWithoutAGap)
{
    // Set before Start, which empties the label while this option is off.
    m_Stats->showSystemMemory = true;
    Start();
    // 40 frames are about 0.67 game seconds, enough for one read-out.
    Run(40, 1.0 / 60);
    EXPECT_EQ(Shown(), "60.0 FPS");
    // Only the label's wording is checked, because the amount depends on the running process.
    EXPECT_NE(m_System->get_text()->ToUtf8().find("System memory: "), std::string::npos);
    m_Time.Manager()->SetTimeScale(0);
    EXPECT_TRUE(Run(120, 1.0 / 60).empty()); // two real seconds paused: no read-out
    m_Time.Manager()->SetTimeScale(1);
    // The paused frames had no game time: the first read-out after them
    // still reads the real rate.
    Run(35, 1.0 / 60);
    EXPECT_EQ(Shown(), "60.0 FPS");
    EXPECT_TRUE(Same(ShownColor(), Color(0, 1, 0, 1)));
}
} // namespace HelperTests
