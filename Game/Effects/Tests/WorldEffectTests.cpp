// The small world effects: the floating popup's rise and fade, the ground
// follower by quality, the lifetime destroyer, the tint reset, the
// animation speed setter and the movie button.
#include "Game/Effects/Tests/EffectsTestFixture.h"

#include "Game/Effects/AnimationSpeedSetter.h"
#include "Game/Effects/EffectTexts.h"
#include "Game/Effects/FloatingPopup.h"
#include "Game/Effects/GroundFollower.h"
#include "Game/Effects/IntroMovie.h"
#include "Game/Effects/LifetimeDestroyer.h"
#include "Game/Effects/TintColorReset.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"
#include "Runtime/PlatformServices/FullScreenMovie.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "ScriptingApi/Rendering/Shader.h"

namespace EffectsTest
{
namespace
{
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;
namespace Texts = Game::EffectTexts;

// Each test builds its own objects, steps time with Frame and then checks the result. A Ref tests
// false once its object is destroyed, so EXPECT_FALSE on a Ref is the check for removal. Steps of
// 0.125 s are exact in binary, so summed times meet limits such as 2 s and 3 s without rounding.
class WorldEffectTest : public EffectsTest
{
protected:
    void TearDown() override
    {
        // The time scale is global and outlives a test; the freeze test leaves it at 0, which
        // would stop scaled time in whichever test runs next.
        KeltoEngine::Time::set_timeScale(1);
        EffectsTest::TearDown();
    }
    Ref<GameObject> Rendered(const char* name, Vector3 at)
    {
        Ref<GameObject> object = NewObject(name, at, {"MeshRenderer"});
        WithMaterial(object, name);
        return object;
    }
    static float Alpha(const Ref<GameObject>& object)
    {
        return object->GetComponent<KeltoEngine::Renderer>()->get_material()->get_color().a;
    }
};

// Each case runs one popup through its 2 s life. The expected numbers follow two lines: the height
// gained is 0.125 a second, and alpha is 1.5 * (2 - elapsed), which gives 1.5 at 1 s and 0.75 at
// 1.5 s. Alpha therefore drops below 1 only after 1.333 s, the start of the last third.
TEST_F(WorldEffectTest, FloatingPopupRisesFadesInItsLastThirdAndEnds)
{
    Ref<GameObject> anchor = NewObject("anchor", Vector3(1, 2, 3), {});
    const struct
    {
        const char* name;
        bool targetGone, fadeOut;
        // Where the rise starts: the target's position plus the offset, (1, 2, 3) + (0, 0.5, 0),
        // or the label's own (-4, 0, 0) plus the offset when the target is gone.
        Vector3 base;
    } kCases[] = {
        {"at the target", false, true, Vector3(1, 2.5f, 3)},
        {"target destroyed", true, true, Vector3(-4, 0.5f, 0)},
        {"no fade", false, false, Vector3(1, 2.5f, 3)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> gone = NewObject("gone", Vector3(9, 9, 9), {});
        Ref<GameObject> label = Rendered("label", Vector3(-4, 0, 0));
        Ref<Game::FloatingPopup> popup = label->AddComponent<Game::FloatingPopup>();
        popup->target = c.targetGone ? gone->get_transform() : anchor->get_transform();
        popup->offset = Vector3(0, 0.5f, 0);
        popup->fadeOut = c.fadeOut;
        // Destroyed only after the popup got its transform, so the popup starts with a reference
        // to a dead target rather than with none.
        if (c.targetGone)
            KeltoEngine::Object::DestroyImmediate(gone);
        Frame(kFrame, {}); // start
        EXPECT_EQ(Show(label->get_transform()->get_position()), Show(c.base));
        const struct
        {
            float at, up, alpha;
        } kTimes[] = {{1.0f, 0.125f, 1.5f}, {1.5f, 0.1875f, 0.75f}};
        for (const auto& t : kTimes)
        {
            while (popup->elapsed < t.at)
                Frame(0.125f, {label});
            EXPECT_NEAR(label->get_transform()->get_position().y - c.base.y, t.up, 1e-5f) << t.at;
            EXPECT_NEAR(Alpha(label), c.fadeOut ? t.alpha : 1.0f, 1e-5f) << t.at;
        }
        EXPECT_EQ(label->GetComponent<KeltoEngine::Renderer>()->get_material()->get_color().g, 1.0f)
            << "the colour given at awake";
        for (int frame = 0; frame < 3; ++frame)
            Frame(0.125f, {label});
        EXPECT_TRUE(label) << "at 1.875 s";
        Frame(0.125f, {label});
        Frame(kFrame, {});
        EXPECT_FALSE(label) << "destroyed in the frame reaching 2 s";
    }
}

// 300 frames of 0.02 s are 6 s unscaled, well past the popup's 2 s and the destroyer's 3 s, so
// either would be gone if it counted unscaled time.
TEST_F(WorldEffectTest, TimeScaleZeroFreezesThePopupAndTheLifetimeDestroyer)
{
    Ref<GameObject> label = Rendered("label", Vector3(0, 0, 0));
    Ref<Game::FloatingPopup> popup = label->AddComponent<Game::FloatingPopup>();
    Ref<GameObject> doomed = NewObject("doomed", Vector3(0, 0, 0), {});
    Ref<Game::LifetimeDestroyer> destroyer = doomed->AddComponent<Game::LifetimeDestroyer>();
    Frame(kFrame, {});
    // Set only after the first frame, so both components have started and it is their updates that
    // are frozen.
    KeltoEngine::Time::set_timeScale(0);
    for (int frame = 0; frame < 300; ++frame)
        Frame(0.02f, {label, doomed});
    EXPECT_TRUE(label);
    EXPECT_TRUE(doomed);
    EXPECT_EQ(popup->elapsed, 0.0f);
    EXPECT_EQ(destroyer->elapsed, 0.0f);
}

// The limit is a strict one: 24 steps of 0.125 s give exactly 3.0 s and the object stays, the 25th
// gives 3.125 s and it goes.
TEST_F(WorldEffectTest, LifetimeDestroyerEndsOnlyOnceAboveThreeSeconds)
{
    Ref<GameObject> doomed = NewObject("doomed", Vector3(0, 0, 0), {});
    doomed->AddComponent<Game::LifetimeDestroyer>();
    for (int frame = 0; frame < 24; ++frame) // exactly 3.0 s
        Frame(0.125f, {doomed});
    Frame(kFrame, {});
    EXPECT_TRUE(doomed) << "not at 3.0 s";
    Frame(0.125f, {doomed});
    Frame(kFrame, {});
    EXPECT_FALSE(doomed);
}

// Quality 2 is the following case; at 0 the start drops the target instead. Both then end by the
// same route: an update that finds no target destroys the shadow.
TEST_F(WorldEffectTest, GroundFollowerFollowsOnlyAtHighQuality)
{
    for (int32_t quality : {2, 0})
    {
        SCOPED_TRACE(quality);
        SetQuality(quality);
        Ref<GameObject> walker = NewObject("walker", Vector3(3, 5, 7), {});
        Ref<GameObject> rig = NewObject("rig", Vector3(0, 0, 0), {});
        Ref<GameObject> shadow = NewObject("shadow", Vector3(0, 0, 0), {});
        // A parent is given so that the check for a root object can tell whether the start
        // detaches the shadow.
        shadow->get_transform()->SetParent(rig->get_transform());
        Ref<Game::GroundFollower> follower = shadow->AddComponent<Game::GroundFollower>();
        follower->target = walker->get_transform();
        Frame(kFrame, {});
        if (quality == 2)
        {
            EXPECT_FALSE(shadow->get_transform()->get_parent()) << "a root object";
            EXPECT_EQ(shadow->get_name()->ToUtf8(), std::string("walker") + Texts::kGroundSuffix);
            // Heights 5 and 8 must both give y 0.01: only x and z are taken from the target.
            for (Vector3 at : {Vector3(3, 5, 7), Vector3(-1, 8, 2)})
            {
                walker->get_transform()->set_position(at);
                Frame(kFrame, {shadow});
                EXPECT_EQ(Show(shadow->get_transform()->get_position()), Show(Vector3(at.x, 0.01f, at.z)));
            }
            KeltoEngine::Object::Destroy(walker);
            Frame(kFrame, {});
            EXPECT_TRUE(shadow);
        }
        else
        {
            EXPECT_FALSE(follower->target) << "cleared at start";
        }
        Frame(kFrame, {shadow}); // the next update
        Frame(kFrame, {});
        EXPECT_FALSE(shadow);
        KeltoEngine::Object::Destroy(rig);
    }
    // Without a target: a development-build error, then gone.
    Ref<GameObject> lost = NewObject("lost", Vector3(0, 0, 0), {});
    lost->AddComponent<Game::GroundFollower>();
    Frame(kFrame, {lost});
    Frame(kFrame, {});
    // No Clear comes before this in the test, so a count of 1 also shows that neither the
    // destroyed walker nor the target cleared at quality 0 logs the error.
    EXPECT_EQ(Log().Count(Texts::kNoGroundTarget), 1);
    EXPECT_FALSE(lost);
}

TEST_F(WorldEffectTest, TintColorResetActsOnlyOnTheParticleShaderThenGoes)
{
    for (const char* shaderName : {Texts::kTintShader, "Transparent/VertexLit"})
    {
        SCOPED_TRACE(shaderName);
        Ref<GameObject> spark = Rendered("spark", Vector3(0, 0, 0));
        Ref<KeltoEngine::Material> material = spark->GetComponent<KeltoEngine::Renderer>()->get_material();
        // White first, so that the change to 0.5 shows and the other shader's case can prove that
        // nothing was written.
        material->set_color(KeltoEngine::Color(1, 1, 1, 1));
        material->get_shader()->set_name(System::String::New(shaderName));
        Ref<Game::TintColorReset> reset = spark->AddComponent<Game::TintColorReset>();
        Log().Clear();
        Frame(kFrame, {});
        const bool particle = std::string(shaderName) == Texts::kTintShader;
        const KeltoEngine::Color now = material->get_color();
        // The vectors are in parentheses because the commas inside their braces would otherwise
        // split the macro's arguments.
        EXPECT_EQ((std::vector<float>{now.r, now.a}),
                  (particle ? std::vector<float>{0.5f, 0.5f} : std::vector<float>{1, 1}));
        EXPECT_EQ(Log().Count(std::string(Texts::kTintOtherShader) + shaderName), particle ? 0 : 1);
        Frame(kFrame, {});
        EXPECT_FALSE(reset) << "removed itself";
        EXPECT_TRUE(spark);
    }
}

TEST_F(WorldEffectTest, AnimationSpeedSetterSetsTheDefaultClipsSpeed)
{
    ::Animation* native = NewLegacyTestAnimation("runner", {NewLegacyTestClip("run", 2, 1.0f), NewLegacyTestClip("idle", 2, 1.0f)});
    Ref<KeltoEngine::Animation> animation = Wrap<KeltoEngine::Animation>(reinterpret_cast<::Object*>(native));
    // The default is the second clip, not the first, so a setter that took the first state would
    // be caught.
    animation->set_clip(animation->GetState("idle"_s)->get_clip());
    Ref<GameObject> holder = NewObject("speed", Vector3(0, 0, 0), {});
    Ref<Game::AnimationSpeedSetter> setter = holder->AddComponent<Game::AnimationSpeedSetter>();
    setter->animationComponent = animation;
    setter->speed = 0.5f;
    Frame(kFrame, {});
    EXPECT_EQ(native->GetState("idle")->GetSpeed(), 0.5f);
    EXPECT_EQ(native->GetState("run")->GetSpeed(), 1.0f);
}

TEST_F(WorldEffectTest, TheMovieButtonPlaysTheMovieThroughThePlatformOnEachTap)
{
    // Covers x 100 to 200 and y 100 to 150, so a touch at (150, 120) hits it and one at (10, 10)
    // misses.
    Ref<KeltoEngine::GUITexture> button = MakeTexture("movie button", KeltoEngine::Rect(100, 100, 100, 50));
    Ref<Game::IntroMovie> movie = button->get_gameObject()->AddComponent<Game::IntroMovie>();
    movie->button = button;
    const Ref<GameObject> holder = button->get_gameObject();
    // Twice, to show that a finished tap leaves the button ready for another.
    for (int tap = 0; tap < 2; ++tap)
    {
        TouchFrame({{0, kBegan, 150, 120}});
        Frame(kFrame, {holder});
        EXPECT_TRUE(TakeMovies().empty()) << "the touch's start is no tap";
        TouchFrame({{0, kEnded, 150, 120}});
        Frame(kFrame, {holder});
        NextFrame();
        const std::vector<MovieRequest> movies = TakeMovies();
        ASSERT_EQ(movies.size(), 1u);
        // Only the end of the location is compared, since the test does not fix the part before
        // /Raw/.
        const std::string raw = std::string("/Raw/") + Texts::kIntroMoviePath;
        EXPECT_EQ(movies[0].location.substr(movies[0].location.size() - raw.size()), raw) << movies[0].location;
        EXPECT_EQ((std::vector<float>{movies[0].r, movies[0].g, movies[0].b, movies[0].a}),
                  (std::vector<float>{0, 0, 0, 1}));
        EXPECT_EQ(movies[0].controlStyle, static_cast<int32_t>(MovieControlStyle::kFullscreen)) << "full controls";
        EXPECT_EQ(movies[0].scalingMode, 1) << "fit inside the screen";
    }
    TouchFrame({{0, kBegan, 10, 10}});
    Frame(kFrame, {holder});
    TouchFrame({{0, kEnded, 10, 10}});
    Frame(kFrame, {holder});
    EXPECT_TRUE(TakeMovies().empty()) << "a tap elsewhere";
}
} // namespace
} // namespace EffectsTest
