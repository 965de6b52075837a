// The colour pulses: the GUI texture's smooth pulse in real time and its
// step mode in game time; the expiring pickup's quiet time, blink, end and
// its value taken once.
#include "Game/Effects/Tests/EffectsTestFixture.h"

#include "Game/Effects/ExpiringPickup.h"
#include "Game/Effects/GuiTexturePulse.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

namespace EffectsTest
{
namespace
{
using Game::ExpiringPickup;
using Game::GuiTexturePulse;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

class ColourPulseTest : public EffectsTest
{
protected:
    void TearDown() override
    {
        // Tests here stop the clock with a time scale of 0. The scale is global to the engine, so
        // it goes back to 1 before the base tears down, or the next test would start with game
        // time standing still.
        KeltoEngine::Time::set_timeScale(1);
        EffectsTest::TearDown();
    }
    // Also sets holder, which the tests pass to Frame to have the pulse updated. The starting
    // frame gets an empty list, so the pulse has started but not yet moved from its first grey.
    Ref<GuiTexturePulse> NewPulse()
    {
        Ref<KeltoEngine::GUITexture> texture = MakeTexture("pulsing", KeltoEngine::Rect(0, 0, 10, 10));
        holder = texture->get_gameObject();
        Ref<GuiTexturePulse> pulse = holder->AddComponent<GuiTexturePulse>();
        Frame(kFrame, {}); // start
        return pulse;
    }
    Ref<GameObject> holder;
};

TEST_F(ColourPulseTest, TheSmoothPulseTurnsAtItsThresholdsInRealTime)
{
    Ref<GuiTexturePulse> pulse = NewPulse();
    EXPECT_EQ(pulse->guiTexture, holder->GetComponent<KeltoEngine::GUITexture>());
    KeltoEngine::Time::set_timeScale(0); // real time: it pulses on
    std::string turns;
    float lowest = 1, highest = 0;
    // Mirrors the direction the pulse starts with; any other value would count a turn in the first
    // frame.
    bool towardsDark = true;
    for (int frame = 0; frame < 200; ++frame)
    {
        Frame(0.02f, {holder});
        const float red = pulse->color.r;
        EXPECT_EQ(holder->GetComponent<KeltoEngine::GUITexture>()->get_color().r, red);
        lowest = std::min(lowest, red);
        highest = std::max(highest, red);
        // A turn is noted in the frame whose update flips the flag, so red is still near the end
        // it has just left: above 0.75 when turning to dark, below 0.25 when turning to light.
        if (pulse->towardsDark != towardsDark)
        {
            turns += pulse->towardsDark ? "dark " : "light ";
            EXPECT_TRUE(pulse->towardsDark ? red > 0.75f : red < 0.25f) << red;
        }
        towardsDark = pulse->towardsDark;
    }
    // The 17 characters are exactly the first three turns; how many more fit into the 200 frames
    // (4 s) does not matter.
    EXPECT_EQ(turns.substr(0, 17), "light dark light ") << "from grey 0.5 towards dark first";
    EXPECT_GT(lowest, 0.1f);
    EXPECT_LT(highest, 0.9f);
}

TEST_F(ColourPulseTest, AFrameOfPointFourSecondsReachesTheTarget)
{
    Ref<GuiTexturePulse> pulse = NewPulse();
    // Red goes from 0.5 to 0.1 in this one frame and the direction flips with it. The longer frame
    // after it must land on 0.9, not beyond.
    Frame(0.4f, {holder});
    EXPECT_FLOAT_EQ(pulse->color.r, 0.1f);
    EXPECT_FALSE(pulse->towardsDark);
    Frame(0.5f, {holder});
    EXPECT_FLOAT_EQ(pulse->color.r, 0.9f);
    EXPECT_TRUE(pulse->towardsDark);
}

TEST_F(ColourPulseTest, StepModeSwapsAfterEachIntervalOfGameTime)
{
    Ref<GuiTexturePulse> pulse = NewPulse();
    // Each frame adds 0.125 s, so four make 0.5 and the fifth, at 0.625, swaps. The count then
    // starts afresh, which puts the next swap in the tenth frame.
    pulse->interval = 0.5f;
    std::string colours;
    for (int frame = 0; frame < 16; ++frame)
    {
        // Frames 13 to 16 run with game time stopped. At normal speed a third swap would come in
        // the fifteenth, so the closing run of L shows that real time is not used.
        if (frame == 12)
            KeltoEngine::Time::set_timeScale(0);
        Frame(0.125f, {holder});
        const float red = holder->GetComponent<KeltoEngine::GUITexture>()->get_color().r;
        colours += red < 0.2f ? 'D' : red > 0.8f ? 'L' : '.';
    }
    // 0.5 s is not above the interval: the swap comes in the fifth frame.
    EXPECT_EQ(colours, "....DDDDDLLLLLLL") << "stopped at time scale 0";
}

class PickupTest : public EffectsTest
{
protected:
    Ref<ExpiringPickup> NewPickup(const Ref<GameObject>& parent)
    {
        pickup = NewObject("pickup", Vector3(0, 0, 0), {"MeshRenderer"});
        WithMaterial(pickup, "pickup");
        if (parent)
            pickup->get_transform()->SetParent(parent->get_transform());
        Ref<ExpiringPickup> script = pickup->AddComponent<ExpiringPickup>();
        Frame(kFrame, {}); // start
        return script;
    }
    Ref<GameObject> pickup;
};

TEST_F(PickupTest, ItIsQuietForEightSecondsThenBlinksAndEndsWithItsParent)
{
    Ref<GameObject> parent = NewObject("drop", Vector3(0, 0, 0), {});
    Ref<GameObject> sibling = NewObject("shadow", Vector3(0, 0, 0), {});
    sibling->get_transform()->SetParent(parent->get_transform());
    Ref<ExpiringPickup> script = NewPickup(parent);
    Ref<KeltoEngine::Material> material = script->material;
    material->set_color(KeltoEngine::Color(1, 1, 1, 1));
    const KeltoEngine::Color initial = material->get_color();
    // Frames of 1/8 s: exact sums, 80 of them make 10 s.
    int firstChange = -1;
    bool turnedAtOnce = false;
    for (int frame = 1; frame <= 80; ++frame)
    {
        Frame(0.125f, {pickup});
        // 80 x 0.125 s is exactly 10 s. The script can still be read within this frame, but the
        // loop leaves before sampling the material again.
        if (frame == 80)
        {
            EXPECT_EQ(script->elapsed, 10.0f);
            break;
        }
        const KeltoEngine::Color now = material->get_color();
        // Only the first change is kept. After frame 64 exactly 2 s are left, which is not yet
        // less than 2, so the blink begins in frame 65.
        if (firstChange < 0 && (now.r != initial.r || now.g != initial.g))
        {
            firstChange = frame;
            turnedAtOnce = !script->towardsDim;
        }
    }
    EXPECT_EQ(firstChange, 65) << "the first frame with less than 2 s left (8.125 s)";
    EXPECT_TRUE(turnedAtOnce) << "red 0.5 is already below 0.6: towards red at once";
    // The objects are checked after one more frame. The sibling has no script of its own here, so
    // its end shows that the parent was destroyed, not just the pickup.
    Frame(kFrame, {});
    EXPECT_FALSE(parent) << "destroyed in the frame reaching 10.0 s";
    EXPECT_FALSE(sibling);
    EXPECT_FALSE(pickup);
}

TEST_F(PickupTest, WithoutAParentItDestroysItselfAndItsValueIsTakenOnce)
{
    Ref<ExpiringPickup> script = NewPickup(nullptr);
    script->value = 7;
    script->SetKind(3);
    EXPECT_EQ(script->GetKind(), 3);
    // The first call hands out the 7; from then on -1 stands for a value already taken.
    EXPECT_EQ(script->TakeValue(), 7);
    EXPECT_EQ(script->TakeValue(), -1);
    EXPECT_EQ(script->TakeValue(), -1);
    for (int frame = 0; frame < 80; ++frame)
        Frame(0.125f, {pickup});
    Frame(kFrame, {});
    EXPECT_FALSE(pickup);
}
} // namespace
} // namespace EffectsTest
