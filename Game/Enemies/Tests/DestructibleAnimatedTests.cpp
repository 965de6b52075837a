// The enemies' flying attack object on a two-clip model ("fly0" 1 s,
// "fly1" 0.5 s, each moving x with the clip time): the reversed flight, the
// ground probes with their effects and marks by surface tag, the damage
// that shoots it down, and the player's damage when the flight ends.
#include "Game/Enemies/Tests/EnemiesTestFixture.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Hits/ImpactCapList.h"
#include "Game/Battle/Hits/ProceduralMark.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"
#include "Game/Enemies/DestructibleAnimated.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"
#include "Platform/Aotrun/List.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <gtest/gtest.h>

namespace FlyingAttackClasses
{
using namespace Aotrun;

std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// Notes the marks asked of it: "mark 1 on Ground".
class FlightMark : public Game::ProceduralMark
{
    KELTO_MANAGED_CLASS(FlightMark, Game::ProceduralMark)
    KELTO_METHOD(public_override, void, Place, ());
};
// Reads kind and surface at the moment of the call, so the entry is right only if both were
// assigned before Place.
void FlightMark::Place() { Calls().push_back("mark " + std::to_string(kind) + " on " + surface->get_name()->ToUtf8()); }

// Notes the damage: "damage 30".
class FlightBattle : public Game::BattleController
{
    // The empty overrides keep the real controller's start-up and per-frame work out of the tests,
    // which need nothing but its TakeDamage.
    KELTO_MANAGED_CLASS(FlightBattle, Game::BattleController)
    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, Update, ());
    KELTO_METHOD(public_override, void, TakeDamage, (float amount));
};
void FlightBattle::Awake() {}
void FlightBattle::Start() {}
void FlightBattle::Update() {}
// The cast drops the fraction, so 30.0 is logged as "damage 30".
void FlightBattle::TakeDamage(float amount) { Calls().push_back("damage " + std::to_string(int32_t(amount))); }

// Notes each probe's time instead of probing.
class ProbeCounter : public Game::DestructibleAnimated
{
    KELTO_MANAGED_CLASS(ProbeCounter, Game::DestructibleAnimated)
    KELTO_FIELD(public, float, clock);
    KELTO_METHOD(public_override, void, SpawnGroundEffects, (KeltoEngine::Vector3 position));
};
// Being virtual, this takes the place of the real probe while the timer in the base class runs
// unchanged.
void ProbeCounter::SpawnGroundEffects(KeltoEngine::Vector3)
{
    char text[32];
    // The flight's time at the end of the probing frame.
    std::snprintf(text, sizeof(text), "probe %.2f", double(elapsed + KeltoEngine::Time::get_deltaTime()));
    // elapsed does not include the current frame yet when the probe is called, so the frame's time
    // is added: at 0.05 s a frame the first probe sees 0 and logs "probe 0.05".
    Calls().push_back(text);
}
} // namespace FlyingAttackClasses

KELTO_REGISTER_CLASS(FlyingAttackClasses::FlightMark, "Assembly-CSharp", "Game.Tests", "FlightMark") {}
KELTO_REGISTER_CLASS(FlyingAttackClasses::FlightBattle, "Assembly-CSharp", "Game.Tests", "FlightBattle") {}
KELTO_REGISTER_CLASS(FlyingAttackClasses::ProbeCounter, "Assembly-CSharp", "Game.Tests", "ProbeCounter") {}

namespace EnemiesTest
{
namespace
{
using namespace FlyingAttackClasses;
using DataIOTest::RaisedName;
using Game::DestructibleAnimated;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;
using Strings = std::vector<std::string>;

// Must equal the number the base fixture registers as "Player", since the player is tagged by
// number here but looked up by name.
constexpr int32_t kPlayerTag = 20;
// Surface tags take the numbers 40 to 44, clear of those the base fixture registers.
constexpr int32_t kFirstSurfaceTag = 40;
// The order matters: entry 0 belongs to surfaceEffect1, entry 4 to surfaceEffect5.
const char* const kSurfaceTagNames[] = {"Wood", "Metal", "Stone", "Enemy", "Water"};

class FlyingAttackTest : public EnemiesTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because it creates the tag registries when there are none,
        // and the lookups below need them.
        EnemiesTest::SetUp();
        // A tag is registered only if it is unknown, as registries that existed before the test
        // are kept after it and may already hold these names.
        for (int32_t i = 0; i < 5; ++i)
            if (StringToTag(kSurfaceTagNames[i]) == -1)
                RegisterTag(kFirstSurfaceTag + i, kSurfaceTagNames[i]);
        Calls().clear();
        // The cap has to stay above what a test spawns, because new entries are found by the count
        // taken before the probe. The surface test adds seven effects.
        Game::ImpactCapList::SetCapacity(50);
        // Looked up by class name: added once by type, as the player's data
        // has a script for every class.
        Ref<GameObject> scripts = NewObject("Scripts", Vector3(0, -100, 0), {});
        scripts->AddComponent<Game::ProceduralMark>();
        KeltoEngine::Object::DestroyImmediate(scripts);
    }
    // The tag must be registered already; StringToTag answers -1 for an unknown name.
    static void SetTagByName(const Ref<GameObject>& object, const char* tag) { SetTag(object, StringToTag(tag)); }
    static Ref<GameObject> NewPrefab(const char* name)
    {
        Ref<GameObject> prefab = NewObject(name, Vector3(0, -200, 0), {});
        // Inactive and far below the scene, a prefab serves as a source for clones without taking
        // part itself.
        prefab->SetActive(false);
        return prefab;
    }
    // The flying object on the two-clip model at position, as a subclass.
    template<class Flyer = DestructibleAnimated>
    Ref<Flyer> NewFlyer(Vector3 position)
    {
        std::vector<::AnimationClip*> clips = {NewLegacyTestClip("fly0", 0, 1.0f), NewLegacyTestClip("fly1", 0, 0.5f)};
        ::Animation* native = NewLegacyTestAnimation("Flyer", clips);
        Ref<KeltoEngine::Animation> animation = Wrap<KeltoEngine::Animation>(reinterpret_cast<::Object*>(native));
        Ref<GameObject> object = animation->get_gameObject();
        // The object gets its clips and its place before the component is added, since adding it
        // runs Awake, which lists the clips.
        object->get_transform()->set_position(position);
        return object->AddComponent<Flyer>();
    }
    // A flat ground box (2 × 1 × 2) whose top is at height top under x, z.
    static Ref<GameObject> NewGround(const char* name, float x, float top, const char* tag, bool rendered = true)
    {
        // The box is 1 high, so its centre lies half a unit below the top: top 0 gives a centre at
        // -0.5. It reaches 1 unit to either side of x, so grounds 10 units apart never overlap.
        Ref<GameObject> ground = NewBox(name, Vector3(x, top - 0.5f, 0), Vector3(2, 1, 2));
        if (rendered)
            ground->AddComponent("MeshRenderer"_s);
        if (tag)
            SetTagByName(ground, tag);
        return ground;
    }
    // The result is null without a controller, but the tagged player exists either way.
    Ref<FlightBattle> NewPlayer(bool controller)
    {
        Ref<GameObject> player = NewObject("Player", Vector3(0, -50, 0), {});
        SetTag(player, kPlayerTag);
        if (!controller)
            return nullptr;
        // Found in the player's hierarchy, not only on the player itself.
        Ref<GameObject> holder = NewObject("Rig", Vector3(0, -50, 0), {});
        holder->get_transform()->set_parent(player->get_transform());
        return holder->AddComponent<FlightBattle>();
    }
    // New effects come at the end of the list, so callers compare its size before and after a
    // probe or look past the old size.
    std::vector<std::string> ImpactNames()
    {
        std::vector<std::string> names;
        Ref<Game::CappedObjects::ObjectList> items = Game::ImpactCapList::Statics().instance->items;
        for (int32_t i = 0; i < items->get_Count(); ++i)
            names.push_back(items->get_Item(i)->get_name()->ToUtf8());
        return names;
    }
};

TEST_F(FlyingAttackTest, AwakeListsTheClipsAndTheFlightPlaysTheChosenOneBackwardsFromItsEnd)
{
    Ref<DestructibleAnimated> flyer = NewFlyer(Vector3(0, 50, 0));
    ASSERT_EQ(flyer->clipNames->get_length(), 2);
    EXPECT_EQ(Cast<System::String>(flyer->clipNames->get_Item(1))->ToUtf8(), "fly1");
    // Asked for before Start has run, so the choice of clip 1 has to outlast Start.
    flyer->PlayReversed(1);
    Frame(kFrame, {flyer->get_gameObject()}); // Start restarts it from its end
    EXPECT_TRUE(flyer->playing);
    EXPECT_EQ(flyer->clipIndex, 1);
    EXPECT_FLOAT_EQ(flyer->clipLength, 0.5f);
    Ref<KeltoEngine::Animation> animation = flyer->GetComponent<KeltoEngine::Animation>();
    EXPECT_TRUE(animation->IsPlaying("fly1"_s));
    Ref<KeltoEngine::AnimationState> state = animation->get_Item("fly1"_s);
    EXPECT_FLOAT_EQ(state->get_time(), 0.5f) << "from its end";
    // This engine runs no animation step of its own: the clip is advanced
    // here, the object's x following the clip time.
    auto* native = static_cast<::Animation*>(GetCachedPtrFromScriptingObject(animation.Get()));
    // The first step is compared with the clip's end, 0.5 s, so a clip that stood still or ran
    // forwards fails at once.
    float previous = 0.5f;
    for (int32_t i = 0; i < 4; ++i)
    {
        // Four steps of 0.1 s stay short of the 0.5 s clip, so the flyer is still there for the
        // checks below.
        Frame(0.1f, {flyer->get_gameObject()});
        // Takes the absolute clock, not a step, so it must follow the Frame that moved the clock
        // on.
        native->UpdateAnimation(KeltoEngine::Time::get_time());
        EXPECT_LT(state->get_time(), previous) << "backwards";
        EXPECT_NEAR(flyer->get_transform()->get_position().x, state->get_time(), 1e-4f);
        previous = state->get_time();
    }
    // The valid indices for two clips are 0 and 1.
    EXPECT_EQ(RaisedName([&] { flyer->PlayReversed(2); }), "System.IndexOutOfRangeException");
}

// From height 0 or below a probe starts at 0.3; ground more than 10 units
// below its start is not found.
TEST_F(FlyingAttackTest, AProbeStartsAboveTheGroundAndReachesTenUnitsDown)
{
    const struct
    {
        // Height 0 starts at 0.3 and reaches down to -9.7: ground at -9.6 is found, at -9.8 not.
        // Height -5 is lifted to the same 0.3, so -9.6 is found again. Height 2 starts where it is
        // and reaches -8, between -7.9 and -8.1.
        float height, groundTop;
        bool found;
    } cases[] = {{0, -9.6f, true}, {0, -9.8f, false}, {-5, -9.6f, true}, {2, -7.9f, true}, {2, -8.1f, false}};
    Ref<DestructibleAnimated> flyer = NewFlyer(Vector3(0, 50, 0));
    // The ground is tagged "Stone", the third surface, so this is the effect a hit spawns.
    flyer->surfaceEffect3 = NewPrefab("Dust");
    flyer->markPrefab = NewPrefab("Mark");
    flyer->markPrefab->AddComponent<FlightMark>();
    int32_t lane = 0;
    for (const auto& c : cases)
    {
        // Earlier grounds stay in the scene, so each case probes a lane of its own.
        const float x = 10.0f * float(++lane);
        NewGround("Ground", x, c.groundTop, "Stone");
        Frame(kFrame, {});
        // Cleared after the frame, so the log holds what the probe does and nothing from the
        // set-up.
        Calls().clear();
        const size_t before = ImpactNames().size();
        flyer->SpawnGroundEffects(Vector3(x, c.height, 0));
        EXPECT_EQ(ImpactNames().size(), before + (c.found ? 1 : 0)) << c.height << " over " << c.groundTop;
        EXPECT_EQ(Calls(), c.found ? Strings{"mark 0 on Ground"} : Strings{}) << c.height << " over " << c.groundTop;
    }
}

TEST_F(FlyingAttackTest, EachSurfaceTagGetsItsEffectAndMarkKind)
{
    const struct
    {
        const char* what;
        const char* tag;
        bool rendered;
        // The mark's kind depends on the prefab being set, not on its switch: "Wood" with its
        // effect switched off still gives kind 1, but without a prefab it falls to kind 0. A
        // ground without a renderer gets its effect but no mark.
        int32_t prefab; // the effect prefab set for the tag, 0: none
        bool effectOn, markOn;
        const char* effect;
        Strings calls;
    } cases[] = {
        {"tag 1", "Wood", true, 1, true, true, "Splinters(Clone)", {"mark 1 on Ground"}},
        {"tag 1 with its effect off", "Wood", true, 1, false, true, nullptr, {"mark 1 on Ground"}},
        {"tag 1 without its effect", "Wood", true, 0, true, true, nullptr, {"mark 0 on Ground"}},
        {"tag 2", "Metal", true, 2, true, true, "Sparks(Clone)", {"mark 2 on Ground"}},
        {"tag 2 with its effect off", "Metal", true, 2, false, true, nullptr, {"mark 2 on Ground"}},
        {"tag 3", "Stone", true, 3, true, true, "Dust(Clone)", {"mark 0 on Ground"}},
        {"tag 4: never a mark", "Enemy", true, 4, true, true, "Blood(Clone)", {}},
        {"tag 5", "Water", true, 5, true, true, "Spray(Clone)", {"mark 0 on Ground"}},
        {"untagged and rendered", nullptr, true, 0, true, true, nullptr, {"mark 0 on Ground"}},
        {"not rendered", "Stone", false, 3, true, true, "Dust(Clone)", {}},
        {"marks off", "Stone", true, 3, true, false, "Dust(Clone)", {}},
    };
    // Slot 0 is a filler, so the index equals the prefab number in the table.
    const char* const names[] = {"", "Splinters", "Sparks", "Dust", "Blood", "Spray"};
    Ref<GameObject> mark = NewPrefab("Mark");
    mark->AddComponent<FlightMark>();
    int32_t lane = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new flyer for each case, so prefabs and switches set for one surface don't carry over
        // to the next.
        Ref<DestructibleAnimated> flyer = NewFlyer(Vector3(0, 50, 0));
        flyer->markPrefab = mark;
        // This must come before SetMarkEnabled because it sets the mark switch too. In reverse
        // order the "marks off" case would have its mark switched on again, and the cases with the
        // effect off would lose theirs.
        flyer->SetAllEffectsEnabled(c.effectOn);
        flyer->SetMarkEnabled(c.markOn);
        Ref<GameObject> prefab = c.prefab ? NewPrefab(names[c.prefab]) : nullptr;
        // Pointers to the flyer's own fields let the table's number choose the one to fill. The
        // null in slot 0 is not followed, as a case numbered 0 has no prefab.
        Ref<GameObject>* fields[] = {nullptr, &flyer->surfaceEffect1, &flyer->surfaceEffect2, &flyer->surfaceEffect3,
                                     &flyer->surfaceEffect4, &flyer->surfaceEffect5};
        if (prefab)
            *fields[c.prefab] = prefab;
        const float x = 10.0f * float(++lane);
        Ref<GameObject> ground = NewGround("Ground", x, 0, c.tag, c.rendered);
        // A layer set on the ground alone, so finding it on the effect shows it was copied from
        // the surface.
        ground->set_layer(16);
        Frame(kFrame, {});
        Calls().clear();
        const size_t before = ImpactNames().size();
        flyer->SpawnGroundEffects(Vector3(x, 1, 0));
        Strings effects = ImpactNames();
        // Drops the effects of earlier cases and leaves those of this probe.
        effects.erase(effects.begin(), effects.begin() + long(before));
        EXPECT_EQ(effects, c.effect ? Strings{c.effect} : Strings{});
        EXPECT_EQ(Calls(), c.calls);
        if (c.effect)
        {
            // The old count is the index of the first new entry.
            Ref<GameObject> effect = Game::ImpactCapList::Statics().instance->items->get_Item(int32_t(before));
            EXPECT_EQ(effect->get_layer(), 16) << "the surface's layer";
            // The effect sits 0.02 below the hit point, here below a top at height 0.
            EXPECT_NEAR(Vector3::Distance(effect->get_transform()->get_position(), Vector3(x, -0.02f, 0)), 0, 1e-4f);
        }
        KeltoEngine::Object::DestroyImmediate(flyer->get_gameObject());
    }
}

// A probe on the first frame the timer reaches the interval; the timer then
// starts again from 0, so the time beyond the interval is dropped.
TEST_F(FlyingAttackTest, ProbesNeverComeCloserThanOneInterval)
{
    const struct
    {
        // With the default interval of 0.05, steps of 0.02 bring the timer to 0.02, 0.04 and 0.06,
        // where it probes and restarts at 0. Carrying the spare 0.01 over would put the second
        // probe near 0.10 instead of 0.12. Steps of 0.05 reach the interval on every frame.
        float dt;
        Strings probes;
    } cases[] = {
        {0.03f, {"probe 0.06", "probe 0.12", "probe 0.18", "probe 0.24"}},
        {0.02f, {"probe 0.06", "probe 0.12", "probe 0.18", "probe 0.24"}},
        {0.05f, {"probe 0.05", "probe 0.10", "probe 0.15", "probe 0.20", "probe 0.25"}},
    };
    for (const auto& c : cases)
    {
        Ref<ProbeCounter> flyer = NewFlyer<ProbeCounter>(Vector3(0, 50, 0));
        Frame(kFrame, {}); // Start, without an update
        Calls().clear();
        // Stops before a frame that would reach 0.26 s, so the last probe is at 0.24 or 0.25 and
        // the 1 s clip is far from its end.
        while (flyer->elapsed + c.dt < 0.26f)
            Frame(c.dt, {flyer->get_gameObject()});
        EXPECT_EQ(Calls(), c.probes) << c.dt;
        KeltoEngine::Object::DestroyImmediate(flyer->get_gameObject());
    }
}

// Shot down by the default 100000 hit points: removed, never hurting the
// player; an amount that brings them to exactly 0 removes it too.
TEST_F(FlyingAttackTest, DamageUpToItsHitPointsRemovesItSilently)
{
    NewPlayer(true);
    const struct
    {
        // hits and removed run in step: each amount has the answer ApplyDamage must give for it.
        // 99999 leaves 1 point, so the flyer survives until the next hit; 50000 and 60000 together
        // go past 0.
        std::vector<int32_t> hits;
        std::vector<bool> removed;
    } cases[] = {{{99999, 1}, {false, true}}, {{100000}, {true}}, {{50000, 60000}, {false, true}}};
    for (const auto& c : cases)
    {
        Ref<DestructibleAnimated> flyer = NewFlyer(Vector3(0, 50, 0));
        // Gives the flight's end something to log, so an empty log at the end of the test means it
        // was never reached.
        flyer->SetDamage(30);
        Frame(kFrame, {flyer->get_gameObject()});
        // Its flight would end in the very frame it is shot down.
        flyer->elapsed = 0.99f;
        for (size_t i = 0; i < c.hits.size(); ++i)
            EXPECT_EQ(flyer->ApplyDamage(c.hits[i]), c.removed[i]) << i;
        // The flight is stopped within the call itself, before the object is gone; that keeps the
        // pending end from running in the next frame.
        EXPECT_FALSE(flyer->playing);
        Ref<GameObject> object = flyer->get_gameObject();
        // Waits at most 60 × 0.05 = 3 s for the removal. The reference tests false once its object
        // is destroyed, which also ends the loop.
        for (int32_t i = 0; i < 60 && object; ++i)
            Frame(0.05f, {object});
        EXPECT_FALSE(object) << "destroyed";
    }
    EXPECT_TRUE(Calls().empty()) << "the player never took damage";
}

// The flight ends after the clip's length: the hierarchy's root goes and
// the player takes the damage, only with a controller in its hierarchy.
TEST_F(FlyingAttackTest, TheFlightsEndRemovesItAndDamagesThePlayerThroughItsController)
{
    const struct
    {
        const char* what;
        bool player, controller;
        Strings calls;
    } cases[] = {
        {"a player with a controller", true, true, {"damage 30"}},
        {"a player without one", true, false, {}},
        {"no player", false, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Calls().clear();
        Ref<GameObject> player;
        if (c.player)
        {
            NewPlayer(c.controller);
            // Looked up by tag because NewPlayer returns null in the case without a controller,
            // and the player must still be removed afterwards.
            player = KeltoEngine::GameObject::FindGameObjectWithTag("Player"_s);
        }
        Ref<DestructibleAnimated> flyer = NewFlyer(Vector3(0, 50, 0));
        Ref<GameObject> launcher = NewObject("Launcher", Vector3(0, 0, 0), {});
        // Hung under a parent so the test can tell removing the whole hierarchy from removing just
        // the flyer.
        flyer->get_transform()->set_parent(launcher->get_transform());
        flyer->SetDamage(30);
        flyer->PlayReversed(1);
        // No object is listed for an update, so the flight has used no time when the counting
        // starts.
        Frame(0.1f, {}); // Start
        int32_t frames = 0;
        // The limit of 20 frames ends the loop if the flight never does.
        while (flyer->playing && frames < 20)
        {
            Frame(0.1f, {flyer->get_gameObject()});
            ++frames;
        }
        EXPECT_EQ(frames, 5) << "0.5 s of clip";
        // One more frame gives a deferred destruction time to take effect before the root is
        // checked.
        Frame(0.1f, {});
        EXPECT_FALSE(launcher) << "the root is destroyed";
        EXPECT_EQ(Calls(), c.calls);
        // Otherwise the next case would still find this player by its tag; the "no player" case
        // depends on its being gone.
        if (player)
            KeltoEngine::Object::DestroyImmediate(player);
    }
}

TEST_F(FlyingAttackTest, TheSwitchesAndAHaltedFlight)
{
    Ref<DestructibleAnimated> flyer = NewFlyer(Vector3(0, 50, 0));
    EXPECT_EQ(flyer->hitPoints, 100000);
    EXPECT_FLOAT_EQ(flyer->probeInterval, 0.05f);
    // Switches off the mark as well as the five effects; the two calls after it then turn on 4 and
    // 5 alone.
    flyer->SetAllEffectsEnabled(false);
    flyer->SetSurfaceEffect4Enabled(true);
    flyer->SetSurfaceEffect5Enabled(true);
    // The mark stands between effects 4 and 5 here, so the fifth expected value is the mark's.
    const std::vector<bool> switches = {flyer->surfaceEffect1Enabled, flyer->surfaceEffect2Enabled,
                                        flyer->surfaceEffect3Enabled, flyer->surfaceEffect4Enabled,
                                        flyer->markEnabled,           flyer->surfaceEffect5Enabled};
    EXPECT_EQ(switches, (std::vector<bool>{false, false, false, true, false, true}));

    // A controller is present, so a flight that ended after all would show up as damage in the
    // log.
    NewPlayer(true);
    Frame(kFrame, {flyer->get_gameObject()});
    flyer->SetPlaying(false);
    // 30 × 0.1 = 3 s, well past the length of either clip.
    for (int32_t i = 0; i < 30; ++i)
        Frame(0.1f, {flyer->get_gameObject()});
    EXPECT_TRUE(flyer) << "a halted flight never ends";
    EXPECT_TRUE(Calls().empty());
}
} // namespace
} // namespace EnemiesTest
