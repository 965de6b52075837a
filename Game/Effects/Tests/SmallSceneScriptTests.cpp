// The small scene scripts: the light fade, the texture flip-book, the
// scrolling texture, the activator and hider, the gizmo icon, the name
// logger, the collision name logger and the drag setter.
#include "Game/Effects/Tests/EffectsTestFixture.h"

#include "Game/Effects/ChildNameLogger.h"
#include "Game/Effects/CollisionNameLogger.h"
#include "Game/Effects/DescendantHider.h"
#include "Game/Effects/EffectTexts.h"
#include "Game/Effects/EmptyBehaviour.h"
#include "Game/Effects/GizmoIcon.h"
#include "Game/Effects/LightFade.h"
#include "Game/Effects/ObjectActivator.h"
#include "Game/Effects/RigidbodyDragSetter.h"
#include "Game/Effects/ScrollingTexture.h"
#include "Game/Effects/TextureFlipBook.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Light.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/Texture2D.h"


namespace EffectsTest
{
namespace
{
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;
namespace Texts = Game::EffectTexts;

// Adds nothing to the fixture and only groups these tests under a name of their own.
class SmallScriptTest : public EffectsTest
{
};

TEST_F(SmallScriptTest, LightFadeDimsAfterItsDelayOverTheDurationsLength)
{
    // A duration of 0 counts as 1 s and a negative one by its size, so -4 fades over 4 s. The
    // starting intensity does not change the time: in the third case 1 falls to dark in 2 s, just
    // as a brighter light would.
    const struct
    {
        float delay, duration, intensity;
        float darkAfter; // seconds after the delay
    } kCases[] = {{0.5f, 0, 2, 1.0f}, {0, -4, 2, 4.0f}, {1, 2, 1, 2.0f}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.duration);
        Ref<GameObject> lamp = NewObject("lamp", Vector3(0, 0, 0), {"Light"});
        Ref<KeltoEngine::Light> light = lamp->GetComponent<KeltoEngine::Light>();
        light->set_intensity(c.intensity);
        Ref<Game::LightFade> fade = lamp->AddComponent<Game::LightFade>();
        fade->delay = c.delay;
        fade->duration = c.duration;
        // Lists no object, so the start message runs but no update does, and the clock below is
        // read before any delay or fading is counted.
        Frame(kFrame, {}); // start
        float darkAt = -1, lastLit = 0;
        const float started = GameTime();
        // 400 frames of 0.02 s are 8 s, twice the longest fade, so a light that never goes dark
        // ends the loop and fails the check on darkAt.
        for (int frame = 0; frame < 400 && darkAt < 0; ++frame)
        {
            Frame(0.02f, {lamp});
            const float now = GameTime() - started;
            // The slack absorbs rounding in the summed frame times, so the frame in which the
            // delay runs out is not taken for a waiting one.
            if (now < c.delay - 1e-4f)
            {
                ASSERT_EQ(light->get_intensity(), c.intensity) << "still waiting at " << now;
            }
            if (light->get_intensity() <= 0)
                darkAt = now;
            else
                lastLit = light->get_intensity();
        }
        // The frame the delay runs out in does nothing else: a frame's slack.
        EXPECT_NEAR(darkAt - c.delay, c.darkAfter, 0.045f);
        EXPECT_GT(lastLit, 0.0f);
        // The steepest case falls from 2 to 0 in 1 s, about 0.04 for each 0.02 s frame, so a
        // single step too far stays well above -0.1.
        EXPECT_GT(light->get_intensity(), -0.1f) << "at most one step below 0";
        const float dark = light->get_intensity();
        Frame(0.02f, {lamp});
        EXPECT_EQ(light->get_intensity(), dark) << "nothing changes once dark";
        KeltoEngine::Object::Destroy(lamp);
    }
}

TEST_F(SmallScriptTest, LightFadeWithoutALightRemovesOnlyItself)
{
    Ref<GameObject> plain = NewObject("plain", Vector3(0, 0, 0), {});
    Ref<Game::LightFade> fade = plain->AddComponent<Game::LightFade>();
    Frame(kFrame, {plain});
    // Destruction takes effect at the end of a frame; the second frame also shows that nothing is
    // raised once the component is gone.
    Frame(kFrame, {plain});
    EXPECT_FALSE(fade);
    EXPECT_TRUE(plain);
    EXPECT_FALSE(Log().Contains("Exception")) << Log().Text();
}

Ref<KeltoEngine::Texture> NewTexture(const char* name)
{
    // The size does not matter, as the flip-book test tells its textures apart by name.
    Ref<KeltoEngine::Texture2D> texture = New<KeltoEngine::Texture2D>(4, 4);
    texture->set_name(System::String::New(name));
    return texture;
}

TEST_F(SmallScriptTest, FlipBookStepsThroughItsFramesWhileItsTextureIsEnabled)
{
    Ref<KeltoEngine::GUITexture> screen = MakeTexture("screen", KeltoEngine::Rect(0, 0, 10, 10));
    Ref<GameObject> object = screen->get_gameObject();
    Ref<Game::TextureFlipBook> book = object->AddComponent<Game::TextureFlipBook>();
    // Reads "none" as long as no texture has been set, which tells an untouched screen from one
    // that shows a frame.
    const auto shown = [&] { return screen->get_texture() ? screen->get_texture()->get_name()->ToUtf8() : "none"; };
    // No frames yet: nothing.
    Frame(0.125f, {object});
    Frame(0.125f, {object});
    EXPECT_EQ(shown(), "none");
    book->frames = Array<KeltoEngine::Texture>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        book->frames[i] = NewTexture(("f" + std::to_string(i)).c_str());
    // Restarts the count, so the sequence below does not depend on the two frames run without
    // textures.
    book->timer = 0;
    std::string sequence;
    // The timer reaches 0.0625 in frame 0 and 0.125 in frame 1, passes 0.1 and restarts from 0.
    // The index moves before the texture is shown, so f1 comes first and f0 only after f2. Frames
    // 4 and 5 are disabled: had the timer run on, f0 would have appeared by frame 6 instead of
    // frame 7.
    for (int frame = 0; frame < 8; ++frame)
    {
        if (frame == 4)
            screen->set_enabled(false);
        if (frame == 6)
            screen->set_enabled(true);
        Frame(0.0625f, {object});
        sequence += shown() + " ";
    }
    // A change in every second frame of 1/16 s (the timer must pass 0.1 s);
    // frozen, timer and all, while the texture is disabled.
    EXPECT_EQ(sequence, "none f1 f1 f2 f2 f2 f2 f0 ");

    // With one texture the index wraps from 0 back to 0. Four frames cover two changes, so this
    // also checks that the index never leaves the array.
    book->frames = Array<KeltoEngine::Texture>::New(1);
    book->frames[0] = NewTexture("only");
    for (int frame = 0; frame < 4; ++frame)
        Frame(0.0625f, {object});
    EXPECT_EQ(shown(), "only");
    EXPECT_EQ(book->frameIndex, 0);
}

TEST_F(SmallScriptTest, ScrollingTextureMovesAlongXAndStopsAfterSetSpeedZero)
{
    Ref<GameObject> belt = NewObject("belt", Vector3(0, 0, 0), {"MeshRenderer"});
    Ref<KeltoEngine::Renderer> renderer = WithMaterial(belt, "belt");
    Ref<Game::ScrollingTexture> scroll = belt->AddComponent<Game::ScrollingTexture>();
    Frame(kFrame, {}); // start
    // The test sets no speed, so this is the rate that follows from the script's default.
    EXPECT_NEAR(scroll->scrollRate, -2.6667f, 1e-3f);
    // 50 frames of 0.02 s make 1 s, so the offset should equal the rate. It goes past -1 and is
    // not wrapped.
    for (int frame = 0; frame < 50; ++frame)
        Frame(0.02f, {belt});
    EXPECT_NEAR(MainTextureOffsetOf(renderer).x, -2.6667f, 2e-3f);
    EXPECT_EQ(MainTextureOffsetOf(renderer).y, 0.0f);
    scroll->SetSpeed(0);
    const float stopped = MainTextureOffsetOf(renderer).x;
    Frame(0.02f, {belt});
    EXPECT_EQ(MainTextureOffsetOf(renderer).x, stopped) << "from the next frame on";
    // Writing the field directly, unlike calling SetSpeed, needs the pending flag set by hand to
    // bring the rate up to date. The two frames together then move the offset by 0.8333.
    scroll->speed = 1;
    scroll->recomputePending = true;
    Frame(0.25f, {belt});
    Frame(0.25f, {belt});
    EXPECT_NEAR(MainTextureOffsetOf(renderer).x, stopped + 0.8333f, 1e-3f);
}

TEST_F(SmallScriptTest, ActivatorHiderAndIconAtStart)
{
    Ref<GameObject> a = NewObject("a", Vector3(0, 0, 0), {});
    Ref<GameObject> child = NewObject("a child", Vector3(0, 0, 0), {});
    child->get_transform()->SetParent(a->get_transform());
    Ref<GameObject> switcher = NewObject("switcher", Vector3(0, 0, 0), {});
    Ref<Game::ObjectActivator> activator = switcher->AddComponent<Game::ObjectActivator>();
    activator->activate = false;
    // The unset entry must be skipped without an exception, which the log check after the frame
    // confirms.
    activator->targets = Array<GameObject>::New(2); // the second stays unset
    activator->targets[0] = a;
    Ref<GameObject> lonely = NewObject("lonely", Vector3(0, 0, 0), {});
    // With no children there is nothing to hide, and the object itself must stay active. The
    // family below checks the same rule with a child present.
    lonely->AddComponent<Game::DescendantHider>();
    Ref<GameObject> family = NewObject("family", Vector3(0, 0, 0), {});
    Ref<GameObject> kid = NewObject("kid", Vector3(0, 0, 0), {});
    kid->get_transform()->SetParent(family->get_transform());
    family->AddComponent<Game::DescendantHider>();
    family->AddComponent<Game::EmptyBehaviour>();
    Frame(kFrame, {});
    EXPECT_FALSE(a->get_activeSelf());
    EXPECT_FALSE(child->get_activeSelf()) << "with every descendant";
    EXPECT_TRUE(lonely->get_activeSelf()) << "no children: nothing";
    EXPECT_TRUE(family->get_activeSelf());
    EXPECT_FALSE(kid->get_activeSelf());
    EXPECT_FALSE(Log().Contains("Exception")) << Log().Text();

    Ref<GameObject> marker = NewObject("marker", Vector3(1, 2, 3), {});
    Ref<Game::GizmoIcon> icon = marker->AddComponent<Game::GizmoIcon>();
    // An empty name draws nothing, while a missing one still reaches the engine call and is
    // recorded as "null". The two must not be treated alike.
    const struct
    {
        Ref<System::String> name;
        const char* drawn;
    } kNames[] = {{"spawn"_s, "spawn"}, {""_s, nullptr}, {nullptr, "null"}};
    for (const auto& c : kNames)
    {
        icon->iconName = c.name;
        // RequireReceiver makes a missing handler an error, so an empty record cannot come from a
        // message that nobody took.
        marker->SendMessage("OnDrawGizmos"_s, KeltoEngine::SendMessageOptions::RequireReceiver);
        const std::vector<DrawnIcon> icons = TakeIcons();
        // TakeIcons empties the record on each pass, so the count belongs to this name alone. The
        // assertion also guards the access to icons[0].
        ASSERT_EQ(icons.size(), c.drawn ? 1u : 0u);
        if (c.drawn)
        {
            EXPECT_EQ(icons[0].name, c.drawn);
            EXPECT_EQ(Show(icons[0].at), "(1.00, 2.00, 3.00)");
            EXPECT_TRUE(icons[0].allowScaling);
        }
    }
}

TEST_F(SmallScriptTest, ChildNameLoggerListsTexturesThenTransformsInHierarchyOrder)
{
    Ref<KeltoEngine::GUITexture> top = MakeTexture("top", KeltoEngine::Rect(0, 0, 1, 1));
    Ref<GameObject> root = top->get_gameObject();
    Ref<GameObject> plain = NewObject("plain", Vector3(0, 0, 0), {});
    plain->get_transform()->SetParent(root->get_transform());
    Ref<KeltoEngine::GUITexture> deep = MakeTexture("deep", KeltoEngine::Rect(0, 0, 1, 1));
    deep->get_transform()->SetParent(plain->get_transform());
    Ref<GameObject> hidden = NewObject("hidden", Vector3(0, 0, 0), {});
    hidden->get_transform()->SetParent(root->get_transform());
    // Inactive before the logger starts, so it must be missing from the expected list, while
    // "deep" is found two levels down.
    hidden->SetActive(false);
    root->AddComponent<Game::ChildNameLogger>();
    SetDebugBuild(false); // logged in every build
    Frame(kFrame, {});
    std::string lines;
    // Writes are visited in log order and cut at the first line break, so text that follows a
    // message does not matter. Writes that start with neither prefix are skipped. The joined
    // string checks content and order at once: textures first, then transforms, parents before
    // children.
    for (const ConsoleCapture::Write& write : Log().Writes())
        for (const char* prefix : {Texts::kGuiTextureLine, Texts::kTransformLine})
            if (write.text.rfind(prefix, 0) == 0)
                lines += write.text.substr(0, write.text.find('\n')) + "|";
    EXPECT_EQ(lines, std::string(Texts::kGuiTextureLine) + "top|" + Texts::kGuiTextureLine + "deep|" +
                         Texts::kTransformLine + "top|" + Texts::kTransformLine + "plain|" + Texts::kTransformLine +
                         "deep|");
}

TEST_F(SmallScriptTest, CollisionNameLoggerNamesTheOtherBodyAtBeginAndEnd)
{
    Ref<GameObject> probe = NewBox("probe", Vector3(0, 0, 0), Vector3(1, 1, 1));
    Ref<GameObject> crate = NewBox("crate", Vector3(0, -1, 0), Vector3(1, 1, 1));
    probe->AddComponent<Game::CollisionNameLogger>();
    SetDebugBuild(false);
    // The messages are sent by hand with a collision built for probe, so no physics step is
    // needed. The stay message is included to show that it logs nothing under either prefix;
    // otherwise one of the counts below would be 2.
    for (const char* message : {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"})
        probe->SendMessage(System::String::New(message), NewCollision(probe, crate, {Vector3(0, -0.5f, 0)}),
                           KeltoEngine::SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(Log().Count(std::string(Texts::kCollisionBegan) + "crate"), 1) << Log().Text();
    EXPECT_EQ(Log().Count(std::string(Texts::kCollisionEnded) + "crate"), 1);
}

TEST_F(SmallScriptTest, DragSetterAppliesTheDragOnceAtItsFirstUpdate)
{
    Ref<GameObject> early = NewObject("early", Vector3(0, 0, 0), {"Rigidbody"});
    Ref<Game::RigidbodyDragSetter> setter = early->AddComponent<Game::RigidbodyDragSetter>();
    setter->drag = 1;
    // Replaces the 1 set just before, since the value is read only at the first update: the body
    // ends up with 3.
    setter->SetDrag(3); // the frame of its creation, before its first update
    Frame(kFrame, {early});
    EXPECT_TRUE(setter->applied);
    EXPECT_EQ(early->GetComponent<KeltoEngine::Rigidbody>()->get_drag(), 3.0f);
    // The field still takes the new value, but applied is already set, so the body keeps 3.
    setter->SetDrag(7);
    Frame(kFrame, {early});
    EXPECT_EQ(early->GetComponent<KeltoEngine::Rigidbody>()->get_drag(), 3.0f) << "after the first update: no effect";
    EXPECT_EQ(setter->drag, 7.0f);

    Ref<GameObject> bare = NewObject("bare", Vector3(0, 0, 0), {});
    Ref<Game::RigidbodyDragSetter> lost = bare->AddComponent<Game::RigidbodyDragSetter>();
    Log().Clear();
    // Three updates with no body to act on. Only the first tries: applied is set in spite of the
    // failure, so the message naming the object appears once and later updates do nothing.
    for (int frame = 0; frame < 3; ++frame)
        Frame(kFrame, {bare});
    EXPECT_EQ(Log().Count(std::string(Texts::kNoRigidbody) + "bare"), 1);
    EXPECT_EQ(Log().Count("NullReferenceException"), 2) << "one failure, no retry:\n" << Log().Text();
    EXPECT_TRUE(lost->applied);
}
} // namespace
} // namespace EffectsTest
