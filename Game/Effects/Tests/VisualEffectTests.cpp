// The visual effect scripts: the material fade's steps by timed call, the
// gunshot's charge-and-fire cycle, the UV scroller's two offsets.
#include "Game/Effects/Tests/EffectsTestFixture.h"

#include "Game/Effects/GunshotEffect.h"
#include "Game/Effects/MaterialAlphaFade.h"
#include "Game/Effects/UVScroller.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/ParticleEmitter.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <cmath>
#include <functional>

namespace EffectsTest
{
namespace
{
using Game::GunshotEffect;
using Game::MaterialAlphaFade;
using Game::UVScroller;
using KeltoEngine::GameObject;
using KeltoEngine::Quaternion;
using KeltoEngine::Renderer;
using KeltoEngine::Vector3;

// Checks three effect scripts by sampling what they leave on materials, transforms, emitters and
// the sound log while the clock moves in small frames. The fade is called directly and its alpha
// recorded step by step, then compared with the materials under its object. The gunshot is left to
// run by itself while its rotation is read and reset every frame, and its sounds are compared with
// a timetable. The scroller is run to fixed game times, because its offsets depend on the time
// alone.
class VisualEffectTest : public EffectsTest
{
protected:
    Ref<Renderer> NewRenderer(const char* name, const Ref<GameObject>& parent = nullptr)
    {
        // The parent is set after the material, and the material bears the object's name, so every
        // renderer in a test has one of its own.
        Ref<GameObject> object = NewObject(name, Vector3(0, 0, 0), {"MeshRenderer"});
        Ref<Renderer> renderer = WithMaterial(object, name);
        if (parent)
            object->get_transform()->SetParent(parent->get_transform());
        return renderer;
    }
};

// The alpha after each step of a fade, until its steps stop (five seconds
// of 0.01 s frames: one step a frame at most).
std::vector<float> StepAlphas(const std::function<void(float)>& frame, const Ref<MaterialAlphaFade>& fade)
{
    std::vector<float> alphas;
    // No fade has this elapsed time, so the first frame is recorded as well. After that a value is
    // added when elapsed has changed, which also catches steps that leave alpha as it was, as in a
    // fade in at 1.
    float elapsed = -1;
    for (int i = 0; i < 500; ++i)
    {
        frame(0.01f);
        if (fade->elapsed != elapsed)
            alphas.push_back(fade->alpha);
        elapsed = fade->elapsed;
    }
    return alphas;
}

TEST_F(VisualEffectTest, MaterialFadeStepsEveryMaterialUnderItsObject)
{
    Ref<Renderer> shell = NewRenderer("shell");
    Ref<Renderer> inner = NewRenderer("inner", shell->get_gameObject());
    Ref<Renderer> hidden = NewRenderer("hidden", shell->get_gameObject());
    // The child is switched off before the fade component is added and started, since the
    // materials are gathered at that point.
    hidden->get_gameObject()->SetActive(false);
    Ref<GameObject> root = shell->get_gameObject();
    Ref<MaterialAlphaFade> fade = root->AddComponent<MaterialAlphaFade>();
    Frame(kFrame, {root});
    ASSERT_EQ(fade->materials->Length(), 2) << "the inactive child's renderer is left out";
    // No object is passed for updating, so the steps seen here come from the timed calls.
    const auto frame = [this](float dt) { Frame(dt, {}); };

    struct Case
    {
        const char* name;
        float startAlpha;
        bool fadeIn;
        // ASSERT needs a function returning void, and a failure leaves just this check, so the
        // remaining cases still run. The size is asserted first because the checks read up to
        // index 80.
        std::function<void(const std::vector<float>&)> check;
    };
    const Case cases[] = {
        {"out from 1", 1.0f, false,
         [](const std::vector<float>& alphas) {
             // A step changes alpha by 0.0125, so 80 of them cover the way from 1 to 0. The 81st
             // runs because the summed time is still slightly under 4.0 after the 80th, and
             // clamping keeps it from going below 0.
             ASSERT_EQ(alphas.size(), 81u) << "the steps stop at the first with 4.0 s elapsed, in single precision";
             EXPECT_NEAR(alphas[78], 0.0125f, 1e-5f);
             EXPECT_NEAR(alphas[79], 0.0f, 1e-5f) << "0 at the 80th step";
             EXPECT_EQ(alphas[80], 0.0f) << "clamped";
         }},
        {"in from halfway", 0.5f, true,
         [](const std::vector<float>& alphas) {
             ASSERT_EQ(alphas.size(), 81u);
             EXPECT_NEAR(alphas[0], 0.5125f, 1e-5f) << "goes on from the reached value";
             // Index 38 is the 39th step: 0.5 + 39 x 0.0125 = 0.9875.
             EXPECT_NEAR(alphas[38], 0.9875f, 1e-4f);
             EXPECT_EQ(alphas[80], 1.0f) << "clamped";
         }},
        {"in at 1", 1.0f, true,
         [](const std::vector<float>& alphas) {
             ASSERT_EQ(alphas.size(), 81u);
             for (float alpha : alphas)
                 EXPECT_EQ(alpha, 1.0f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fade continues from this field and not from the material's colour, so setting it is
        // enough to choose the starting point.
        fade->alpha = c.startAlpha;
        if (c.fadeIn)
            fade->FadeIn();
        else
            fade->FadeOut();
        const std::vector<float> alphas = StepAlphas(frame, fade);
        c.check(alphas);
        for (const Ref<Renderer>& renderer : {shell, inner})
            EXPECT_EQ(renderer->get_material()->GetColor("_Color"_s).a, fade->alpha);
        EXPECT_EQ(hidden->get_material()->GetColor("_Color"_s).a, 1.0f);
    }
}

TEST_F(VisualEffectTest, AFadeInHalfwayThroughAFadeOutTurnsBackUp)
{
    Ref<GameObject> root = NewRenderer("shell")->get_gameObject();
    Ref<MaterialAlphaFade> fade = root->AddComponent<MaterialAlphaFade>();
    Frame(kFrame, {root});
    fade->FadeOut();
    // Two seconds are about 40 steps of 0.0125, which brings alpha near 0.5; the wide bounds allow
    // for a step more or less.
    RunUntil(GameTime() + 2.0f, 0.01f, {});
    const float reached = fade->alpha;
    ASSERT_GT(reached, 0.4f);
    ASSERT_LT(reached, 0.6f);
    fade->FadeIn();
    Frame(0.01f, {});
    // If the fade out were still stepping as well, the two would cancel out and alpha would stay
    // at the value reached.
    EXPECT_NEAR(fade->alpha, reached + 0.0125f, 1e-5f) << "one step up from where the fade out was";
    RunUntil(GameTime() + 5.0f, 0.01f, {});
    EXPECT_EQ(fade->alpha, 1.0f);
}

// The shake angles (x, y) of a local rotation, or (-1, -1) when it is none.
std::pair<int, int> ShakeOf(Quaternion rotation)
{
    for (int x = 0; x <= 4; ++x)
        for (int y = 0; y <= 4; ++y)
            if (Quaternion::Angle(rotation, Quaternion::Euler(float(x), float(y), 0)) < 0.01f)
                return {x, y};
    return {-1, -1};
}

TEST_F(VisualEffectTest, GunshotChargesShakesFiresAndStartsAgain)
{
    Ref<GameObject> gun = NewObject("gun", Vector3(0, 0, 0), {"AudioSource", "EllipsoidParticleEmitter"});
    Ref<KeltoEngine::ParticleEmitter> emitter = gun->GetComponent<KeltoEngine::ParticleEmitter>();
    // Emission is switched off beforehand, so when it is found on later, the effect has done it.
    emitter->set_emit(false);
    auto* nativeEmitter = static_cast<::ParticleEmitter*>(GetCachedPtrFromScriptingObject(emitter.Get()));
    Ref<GunshotEffect> effect = gun->AddComponent<GunshotEffect>();
    effect->emitter = emitter;
    effect->startClip = NewClip("charge", 0.4f);
    effect->fireClip = NewClip("bang", 0.3f);

    // This rest pose is far from every shake pair. The identity would not do, as it equals the
    // shake (0, 0).
    const Quaternion still = Quaternion::Euler(45, 45, 45);
    gun->get_transform()->set_localRotation(still);
    Frame(kFrame, {gun});
    const float started = GameTime();
    std::vector<float> shakes;
    float emittingFrom = -1;
    while (GameTime() < started + 1.5f)
    {
        const std::pair<int, int> shake = ShakeOf(gun->get_transform()->get_localRotation());
        if (shake.first >= 0)
            shakes.push_back(GameTime());
        else
            EXPECT_LT(Quaternion::Angle(gun->get_transform()->get_localRotation(), still), 0.01f)
                << "a shake outside 0 to 4 degrees at " << GameTime();
        // Resetting the pose after each reading makes a new shake visible even if it has the same
        // angles as the last one.
        gun->get_transform()->set_localRotation(still);
        if (emittingFrom < 0 && nativeEmitter->GetEmit())
            emittingFrom = GameTime();
        Frame(0.01f, {gun});
    }

    const std::vector<OneShot> plays = TakeOneShots();
    // A cycle takes 0.9 s: the bang follows the charge clip's 0.4 s, and the next charge comes 0.5
    // s after the bang. A third charge would be due at 1.8 s, outside the 1.5 s window.
    ASSERT_EQ(plays.size(), 4u) << "charge, bang, charge, bang";
    const char* clips[] = {"charge", "bang", "charge", "bang"};
    const float at[] = {0, 0.4f, 0.9f, 1.3f};
    for (size_t i = 0; i < plays.size(); ++i)
    {
        EXPECT_EQ(plays[i].object, "gun");
        EXPECT_EQ(plays[i].clip, clips[i]);
        EXPECT_EQ(plays[i].volume, 1.0f);
        EXPECT_NEAR(plays[i].time - started, at[i], 0.015f) << i;
    }
    EXPECT_NEAR(emittingFrom - started, 0.4f, 0.015f) << "emission on at the start clip's end";
    EXPECT_TRUE(nativeEmitter->GetEmit()) << "never switched off";
    // One repetition all along, restarted by the second cycle: a shake every
    // 0.05 s, never two closer together.
    ASSERT_GE(shakes.size(), 25u);
    std::string all;
    for (float at : shakes)
        all += std::to_string(at - started) + " ";
    // A second repetition running beside the first would put shakes between the others and bring
    // gaps below the accepted 0.035 s.
    for (size_t i = 1; i < shakes.size(); ++i)
        EXPECT_NEAR(shakes[i] - shakes[i - 1], 0.05f, 0.015f) << "between shakes " << i - 1 << " and " << i << ": " << all;
}

TEST_F(VisualEffectTest, UVScrollerPulsesAndScrollsWithGameTime)
{
    Ref<Renderer> pulse = NewRenderer("pulse");
    Ref<Renderer> scroll = NewRenderer("scroll");
    // The scroller sits on an object without a renderer and reaches both materials through its two
    // references.
    Ref<GameObject> holder = NewObject("holder", Vector3(0, 0, 0), {});
    Ref<UVScroller> scroller = holder->AddComponent<UVScroller>();
    scroller->pulseRenderer = pulse;
    scroller->scrollRenderer = scroll;
    const struct
    {
        float time;
        float pulse;
        float scrollU, scrollV;
    } kTimes[] = {
        {2.5f, 0.025f, 0.5f, 0.25f},
        {7.5f, 0.025f, 0.5f, 0.75f}, // the pulse on its way down
    };
    for (const auto& c : kTimes)
    {
        SCOPED_TRACE(c.time);
        RunUntil(c.time, 0.05f, {holder});
        // The expected offsets hold for these exact times, so the case stops here if the run ended
        // a frame early or late.
        ASSERT_NEAR(GameTime(), c.time, 1e-4f);
        const Vector3 pulsed = MainTextureOffsetOf(pulse), scrolled = MainTextureOffsetOf(scroll);
        EXPECT_NEAR(pulsed.x, c.pulse, 1e-5f);
        EXPECT_NEAR(pulsed.y, c.pulse, 1e-5f);
        EXPECT_NEAR(scrolled.x, c.scrollU, 1e-4f);
        EXPECT_NEAR(scrolled.y, c.scrollV, 1e-4f);
    }
}
} // namespace
} // namespace EffectsTest
