// The impact effects' start-up (warm-up clones, the equipped weapons'
// projectiles, the battle controller), the weapon statistics, the
// projectile launchers and the per-slot shot effects, over weapon and item
// tables of the tests' own.
#include "Game/Battle/Hits/Tests/ImpactTestFixture.h"

#include "Game/Battle/Hits/StickyProjectile.h"
#include "Game/Battle/Hits/TweenToPoint.h"
#include "Game/Data/GameData.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/ParticleEmitter.h"

#include "Platform/Aotrun/Handle.h"

#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <gtest/gtest.h>

namespace ImpactStartTests
{
using namespace ImpactFixture;
using DataIOTest::RaisedName;
using Game::GameData;
using KeltoEngine::ParticleEmitter;
using KeltoEngine::RaycastHit;
using Strings = std::vector<std::string>;
using Cells = Array<System::String>;

constexpr int32_t kItemsPerSlot = 4;
constexpr int32_t kStatColumns = 11;

class ImpactStartTest : public ImpactTest
{
protected:
    void SetUp() override
    {
        ImpactTest::SetUp();
        // These tables are statics shared with other tests in the process. The handles keep the
        // originals while the statics point elsewhere, so they must be taken before the new tables
        // go in; TearDown puts them back.
        GameData::StaticFields& d = GameData::Statics();
        m_Stats = Handle<Array<Array<Array<float>>>>(d.weaponStats);
        m_Items = Handle<Array<Array<Cells>>>(d.itemRecords);
        // Cell [row][item][column] = 1000 row + 100 item + column; the kind
        // column of primary items 2 and 3 reads 100 and 101.
        auto stats = Array<Array<Array<float>>>::New(3);
        for (int32_t row = 0; row < 3; ++row)
        {
            stats[row] = Array<Array<float>>::New(kItemsPerSlot);
            for (int32_t item = 0; item < kItemsPerSlot; ++item)
            {
                stats[row][item] = Array<float>::New(kStatColumns);
                for (int32_t column = 0; column < kStatColumns; ++column)
                    stats[row][item][column] = float(1000 * row + 100 * item + column);
            }
        }
        // These two replace 201 and 301. Kind 100 makes a primary weapon swap the direct
        // projectile, and 101 is its neighbour that must not.
        stats[0][2][1] = 100.0f;
        stats[0][3][1] = 101.0f;
        d.weaponStats = stats;
        // Item records of "0" cells: effects named by SetEffects.
        int32_t width = 0;
        // The column numbers belong to GameData, so the width follows the highest of them: were it
        // 7, a record would get 8 cells. The writes of SetEffects then stay in range.
        for (int32_t column : {d.colEffect1Prefab, d.colEffect2Prefab, d.colEffect1OffsetX, d.colEffect1OffsetY,
                               d.colEffect1OffsetZ, d.colEffect2OffsetX, d.colEffect2OffsetY, d.colEffect2OffsetZ})
            width = std::max(width, column + 1);
        auto records = Array<Array<Cells>>::New(4);
        for (int32_t slot = 0; slot < 4; ++slot)
        {
            records[slot] = Array<Cells>::New(kItemsPerSlot);
            for (int32_t item = 0; item < kItemsPerSlot; ++item)
            {
                records[slot][item] = Cells::New(width);
                for (int32_t column = 0; column < width; ++column)
                    records[slot][item][column] = "0"_s;
            }
        }
        d.itemRecords = records;
        Equip({0, -1, -1, -1});
    }
    void TearDown() override
    {
        GameData::Statics().weaponStats = m_Stats.Get();
        GameData::Statics().itemRecords = m_Items.Get();
        ImpactTest::TearDown();
    }
    // The position is the slot, 0 for the primary and 2 for the special weapon, and -1 leaves it
    // empty. Only the array is replaced, so the profile must already exist.
    static void Equip(std::initializer_list<int32_t> items)
    {
        Game::GameState::Statics().profile->equippedItems = Array<int32_t>::New(items);
    }
    // The item's muzzle and secondary effect names and their offsets.
    static void SetEffects(int32_t slot, int32_t item, const char* muzzle, Vector3 muzzleOffset,
                           const char* secondary, Vector3 secondaryOffset)
    {
        // Record cells are text, so the offsets are written as std::to_string spells them: 0.5
        // becomes "0.500000". Slot and item must lie inside the 4 by 4 records that SetUp built,
        // and a second call for the same item overwrites the first.
        const GameData::StaticFields& d = GameData::Statics();
        Ref<Cells> cells = d.itemRecords[slot][item];
        cells[d.colEffect1Prefab] = System::String::New(muzzle);
        cells[d.colEffect2Prefab] = System::String::New(secondary);
        const std::pair<int32_t, float> parts[] = {
            {d.colEffect1OffsetX, muzzleOffset.x},    {d.colEffect1OffsetY, muzzleOffset.y},
            {d.colEffect1OffsetZ, muzzleOffset.z},    {d.colEffect2OffsetX, secondaryOffset.x},
            {d.colEffect2OffsetY, secondaryOffset.y}, {d.colEffect2OffsetZ, secondaryOffset.z}};
        for (const auto& [column, value] : parts)
            cells[column] = System::String::New(std::to_string(value));
    }
    // A prefab, a resource under the effects' folder, with an emitter on
    // itself, on an active or an inactive child, or none.
    enum class Emitter
    {
        Own,
        Child,
        InactiveChild,
        None
    };
    // Turns off emission in the prefab's emitters, those on inactive children included, so that
    // particles counted later come from a fired shot and not from the emitter running by itself.
    // The prefab is registered under GameData's effect folder plus the name, so the name has to
    // match the one given to SetEffects.
    Ref<GameObject> NewEffectResource(const char* name, Emitter emitter)
    {
        Ref<GameObject> prefab = NewObject(name, Vector3(0, -100, 0), {});
        if (emitter == Emitter::Own)
            prefab->AddComponent("EllipsoidParticleEmitter"_s);
        if (emitter == Emitter::Child || emitter == Emitter::InactiveChild)
        {
            Ref<GameObject> child = NewObject("Sparks", Vector3(0, -100, 0), {"EllipsoidParticleEmitter"});
            child->get_transform()->set_parent(prefab->get_transform());
            child->SetActive(emitter == Emitter::Child);
        }
        for (Ref<ParticleEmitter> found : *prefab->FindComponentsInChildren<ParticleEmitter>(true))
            found->set_emit(false);
        MakePrefab(prefab);
        SetResource(std::string(GameData::kEffectPrefabFolder) + name, prefab);
        return prefab;
    }
    // A projectile prefab: a sticky projectile with a body on a child,
    // and a hop on the root.
    Ref<GameObject> NewProjectile(const char* name)
    {
        Ref<GameObject> prefab = NewObject(name, Vector3(0, -100, 0), {});
        prefab->AddComponent<Game::TweenToPoint>();
        Ref<GameObject> shell = NewObject("Shell", Vector3(0, -100, 0), {"SphereCollider", "Rigidbody"});
        shell->AddComponent<Game::StickyProjectile>();
        shell->get_transform()->set_parent(prefab->get_transform());
        MakePrefab(prefab);
        MakePrefab(shell);
        return prefab;
    }
    // Finds a clone by the "(Clone)" suffix that Instantiate adds and returns the first match, or
    // null when there is none. With several clones of one prefab nothing says which comes back, so
    // a test that launches repeatedly has to destroy the earlier one.
    static Ref<GameObject> FindClone(const Ref<GameObject>& prefab)
    {
        const std::string name = prefab->get_name()->ToUtf8() + "(Clone)";
        for (Ref<KeltoEngine::Object> found : *KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<GameObject>()))
            if (Cast<GameObject>(found)->get_name()->ToUtf8() == name)
                return Cast<GameObject>(found);
        return nullptr;
    }
    // The search covers the clone itself as well as its children: the projectiles have their body
    // on "Shell", while "Bare" has it on its own object. The clone must have one, as the result is
    // used unchecked.
    static Vector3 VelocityOf(const Ref<GameObject>& clone)
    {
        Ref<KeltoEngine::Rigidbody> body = clone->FindComponentInChildren<KeltoEngine::Rigidbody>();
        return body->get_velocity();
    }

private:
    Handle<Array<Array<Array<float>>>> m_Stats;
    Handle<Array<Array<Cells>>> m_Items;
};

// Effect 2 disabled and effect 3 missing: effects 1 and 4 are cloned ten
// units ahead of the player, silenced, and kept out of the cap list.
TEST_F(ImpactStartTest, TheWarmUpClonesTheEnabledEffectsAheadOfThePlayerSilenced)
{
    // The two ways an effect drops out of the warm-up: its switch is off, or its prefab is
    // missing.
    impacts->useSurfaceEffect2 = false;
    impacts->surfaceEffect3 = nullptr;
    // Emptied so that PrepareEffects has to find the controller itself; the last check compares it
    // with the fixture's.
    impacts->battleController = nullptr;
    impacts->PrepareEffects();
    for (int32_t n = 1; n <= 9; ++n)
        EXPECT_EQ(CountClones(EffectPrefab(n)), n == 1 || n == 4 ? 1 : 0) << n;
    EXPECT_EQ(Show(FindClone(EffectPrefab(1))->get_transform()->get_position()), "(0.00, -50.00, 10.00)");
    EXPECT_EQ(Show(FindClone(EffectPrefab(4))->get_transform()->get_position()), "(0.00, -50.00, 10.00)");
    EXPECT_EQ(Sounds(), (Strings{"Effect 1(Clone) silent", "Effect 4(Clone) silent"}));
    EXPECT_TRUE(TakeEffects().empty());
    EXPECT_TRUE(impacts->battleController == battle) << "the controller of its own object";
}

// The special weapon's item picks the lobbed projectile (0: A, 1: B, others
// keep the scene's); a primary of kind 100 swaps the direct one, 101 not.
TEST_F(ImpactStartTest, TheEquippedWeaponsPickTheProjectilePrefabs)
{
    Ref<GameObject> sceneLobbed = NewProjectile("Scene Lob");
    Ref<GameObject> sceneDirect = NewProjectile("Scene Direct");
    Ref<GameObject> grenade = NewProjectile("Grenade"), sticky = NewProjectile("Sticky"),
                    rocket = NewProjectile("Rocket");
    SetResource("Weapons/Projectiles/Grenade", grenade);
    SetResource("Weapons/Projectiles/Sticky Grenade", sticky);
    SetResource("Weapons/Projectiles/Rocket", rocket);
    // Slot 0 decides the direct projectile through its kind cell: item 2 reads 100 and takes the
    // rocket, item 3 reads 101 and keeps the scene's. Slot 2 decides the lobbed one by the item
    // number itself. The last row, with nothing equipped, keeps both.
    const struct
    {
        int32_t special, primary;
        Ref<GameObject> lobbed, direct;
    } cases[] = {
        {0, 0, grenade, sceneDirect},      {1, 0, sticky, sceneDirect},      {5, 0, sceneLobbed, sceneDirect},
        {-1, 0, sceneLobbed, sceneDirect}, {-1, 2, sceneLobbed, rocket},     {-1, 3, sceneLobbed, sceneDirect},
        {-1, -1, sceneLobbed, sceneDirect},
    };
    for (const auto& c : cases)
    {
        Equip({c.primary, -1, c.special, -1});
        // PrepareEffects overwrites these fields, so they are set back for each row; without that
        // a row expecting the scene's prefab would see the one picked before it.
        impacts->lobbedProjectilePrefab = sceneLobbed;
        impacts->directProjectilePrefab = sceneDirect;
        impacts->PrepareEffects();
        EXPECT_TRUE(impacts->lobbedProjectilePrefab == c.lobbed) << c.special << " " << c.primary;
        EXPECT_TRUE(impacts->directProjectilePrefab == c.direct) << c.special << " " << c.primary;
    }
    // A resource that does not load leaves the field empty.
    SetResource("Weapons/Projectiles/Grenade", nullptr);
    // The lobbed field still holds the scene's prefab from the last row, so finding it empty shows
    // that the failed load replaced it.
    Equip({0, -1, 0, -1});
    impacts->PrepareEffects();
    EXPECT_FALSE(impacts->lobbedProjectilePrefab);
}

TEST_F(ImpactStartTest, AWeaponStatIsOneCellOfTheTableAndIndicesOutsideRaise)
{
    // From the fill rule in SetUp: 0 + 300 + 10 = 310 and 2000 + 100 + 4 = 2104. Row, item and
    // column differ within each call, so swapped indices would show.
    EXPECT_EQ(impacts->GetWeaponStat(0, 3, 10), 310.0f);
    EXPECT_EQ(impacts->GetWeaponStat(2, 1, 4), 2104.0f);
    // Each triple has one bad index: item -1, column 11, item 4, row 3 and row -1. The others are
    // in range, so the exception can be put down to that one.
    const int32_t bad[][3] = {{0, -1, 0}, {0, 0, 11}, {0, 4, 0}, {3, 0, 0}, {-1, 0, 0}};
    for (const auto& b : bad)
        EXPECT_EQ(RaisedName([&] { impacts->GetWeaponStat(b[0], b[1], b[2]); }), "System.IndexOutOfRangeException")
            << b[0] << " " << b[1] << " " << b[2];
}

// The engine's start message prepares the effects and builds the shot
// effects of the equipped weapons.
TEST_F(ImpactStartTest, StartPreparesAndBuildsTheShotEffects)
{
    NewEffectResource("Flash A", Emitter::Own);
    SetEffects(0, 0, "Flash A", Vector3(0, 0, 0), "None", Vector3(0, 0, 0));
    Ref<GameObject> player = NewObject("Rig", Vector3(0, 0, 0), {});
    // A component made here, because the start message is what is tested: nothing in the test
    // calls PrepareEffects or BuildMuzzleEffects, and the frame below has to set them off. The
    // battle component on the same object is the one the controller check looks for.
    Ref<Game::ImpactEffects> real = player->AddComponent<Game::ImpactEffects>();
    Ref<RecordingBattle> own = player->AddComponent<RecordingBattle>();
    real->muzzleEffects = Array<GameObject>::New(3);
    Frame(kFrame, {});
    EXPECT_TRUE(real->battleController == own);
    ASSERT_TRUE(real->muzzleEffects[0]);
    EXPECT_EQ(real->muzzleEffects[0]->get_name()->ToUtf8(), "Flash A(Clone)");
    ASSERT_TRUE(real->secondaryHasEmitters);
    EXPECT_EQ(real->secondaryHasEmitters->get_Length(), 2);
}

// Slot 0 and 2 are armed, slot 1 is empty; secondary effects of slots 0, 2
// and 3 have an active emitter, only inactive ones, and none.
TEST_F(ImpactStartTest, ShotEffectsAreBuiltOnceThenMovedAndFiredPerShot)
{
    NewEffectResource("Flash A", Emitter::Own);
    NewEffectResource("Flash C", Emitter::Child);
    NewEffectResource("Smoke Live", Emitter::Child);
    NewEffectResource("Smoke Dead", Emitter::InactiveChild);
    NewEffectResource("Smoke None", Emitter::None);
    SetEffects(0, 0, "Flash A", Vector3(0.5f, -1.25f, 2), "Smoke Live", Vector3(0, 1, 0));
    SetEffects(2, 1, "Flash C", Vector3(0, 0, 0), "Smoke Dead", Vector3(0, 0, 0));
    SetEffects(3, 0, "Missing", Vector3(0, 0, 0), "Smoke None", Vector3(0, 0, 0));
    Equip({0, -1, 1, 0});
    Ref<GameObject> sceneA = NewObject("Scene Flash A", Vector3(0, 0, 0), {});
    Ref<GameObject> sceneB = NewObject("Scene Flash B", Vector3(0, 0, 0), {"EllipsoidParticleEmitter"});
    // One entry of each sort: slot 0 is armed and its scene object gets replaced, slot 1 is empty
    // and keeps its own, slot 2 is armed and starts out null. There is no entry for slot 3, whose
    // muzzle call further down must do nothing.
    impacts->muzzleEffects = Array<GameObject>::New({sceneA, sceneB, nullptr});
    impacts->secondaryShotEffects = Array<GameObject>::New(4);
    impacts->BuildMuzzleEffects();

    Ref<KeltoEngine::Transform> player = impacts->get_transform();
    EXPECT_EQ(impacts->muzzleEffects[0]->get_name()->ToUtf8(), "Flash A(Clone)");
    EXPECT_TRUE(impacts->muzzleEffects[0]->get_transform()->get_parent() == player);
    EXPECT_TRUE(impacts->muzzleEffects[1] == sceneB) << "an empty slot keeps the scene's instance";
    EXPECT_EQ(impacts->muzzleEffects[2]->get_name()->ToUtf8(), "Flash C(Clone)");
    EXPECT_EQ(impacts->secondaryShotEffects[2]->get_name()->ToUtf8(), "Smoke Dead(Clone)");
    EXPECT_TRUE(impacts->secondaryShotEffects[2]->get_transform()->get_parent() == player);
    EXPECT_FALSE(impacts->secondaryShotEffects[1]);
    // An emitter on an inactive child does not count, so slot 2 reads false like the empty slot 1
    // and the emitterless slot 3, although its effect was built.
    const std::vector<bool> has(impacts->secondaryHasEmitters->begin(), impacts->secondaryHasEmitters->end());
    EXPECT_EQ(has, (std::vector<bool>{true, false, false, false}));

    const auto particles = [](const Ref<GameObject>& effect) {
        int32_t count = 0;
        for (Ref<ParticleEmitter> emitter : *effect->FindComponentsInChildren<ParticleEmitter>(true))
            count += emitter->get_particleCount();
        return count;
    };
    const Vector3 at(1, 2, 3);
    impacts->FireMuzzleEffect(0, at);
    // The shot point plus the item's offset: 1 + 0.5, 2 - 1.25, 3 + 2.
    EXPECT_EQ(Show(impacts->muzzleEffects[0]->get_transform()->get_position()), "(1.50, 0.75, 5.00)");
    EXPECT_GT(particles(impacts->muzzleEffects[0]), 0);
    impacts->FireMuzzleEffect(1, at);
    EXPECT_EQ(Show(sceneB->get_transform()->get_position()), "(1.00, 2.00, 3.00)") << "an empty slot: no offset";
    EXPECT_GT(particles(sceneB), 0);
    impacts->FireMuzzleEffect(2, at);
    EXPECT_GT(particles(impacts->muzzleEffects[2]), 0) << "the child's emitter";
    impacts->FireSecondaryShotEffect(0, at);
    EXPECT_EQ(Show(impacts->secondaryShotEffects[0]->get_transform()->get_position()), "(1.00, 3.00, 3.00)");
    EXPECT_GT(particles(impacts->secondaryShotEffects[0]), 0);

    // Slots outside the sets and empty entries do nothing.
    sceneA->get_transform()->set_position(Vector3(9, 9, 9));
    // Index 3 is past the three muzzle entries and 4 past the four secondary ones; secondary entry
    // 1 is null. The calls have no checks of their own: an exception from one of them would fail
    // the test.
    impacts->FireMuzzleEffect(3, at);
    impacts->FireMuzzleEffect(-1, at);
    impacts->FireSecondaryShotEffect(1, at);
    impacts->FireSecondaryShotEffect(4, at);
    impacts->muzzleEffects = Array<GameObject>::New(0);
    impacts->FireMuzzleEffect(0, at);
    EXPECT_EQ(Show(sceneA->get_transform()->get_position()), "(9.00, 9.00, 9.00)");
}

// The lob's speed grows with the target's height, its pitch clamped to
// [-0.6, 1.4]: multipliers 38.2, 12.2 and 26.5 at heights 20, -10 and 5.
TEST_F(ImpactStartTest, ALobbedLaunchSpeedsUpWithTheTargetsHeight)
{
    impacts->lobbedProjectilePrefab = NewProjectile("Lob");
    const struct
    {
        // The rows fit 20 + 13 x pitch, with a pitch of a tenth of the height. Height 5 gives
        // pitch 0.5 and 26.5; 20 would give 2, is clamped to 1.4 and gives 38.2; -10 would give
        // -1, is clamped to -0.6 and gives 12.2.
        float height, multiplier;
    } cases[] = {{20, 38.2f}, {-10, 12.2f}, {5, 26.5f}};
    for (const auto& c : cases)
    {
        // Origin and target share a height, so the line between them is level and the upward speed
        // is wholly the lob's lift: 0.18 of the forward speed, 4.77 against 26.5 at height 5.
        const Vector3 origin(0, c.height, 0), target(0, c.height, 100);
        impacts->LaunchProjectile(40, false, target, origin);
        Ref<GameObject> clone = FindClone(impacts->lobbedProjectilePrefab);
        ASSERT_TRUE(clone);
        const Vector3 v = VelocityOf(clone);
        EXPECT_NEAR(v.y, 0.18f * c.multiplier, 1e-3f) << c.height;
        EXPECT_NEAR(v.z, c.multiplier, 1e-3f) << c.height;
        Ref<Game::StickyProjectile> sticky = clone->FindComponentInChildren<Game::StickyProjectile>();
        EXPECT_EQ(sticky->damage, 40.0f);
        EXPECT_FALSE(sticky->explodeOnContact) << "as the prefab has it";
        EXPECT_EQ(Show(clone->get_transform()->get_position()), Show(origin));
        // Destroyed at once and not at a frame's end, as no frame runs in this loop; FindClone
        // could otherwise return this one in the next row.
        KeltoEngine::Object::DestroyImmediate(clone);
    }
}

TEST_F(ImpactStartTest, ADirectLaunchFliesFastAndExplodesOnContact)
{
    // The lobbed prefab is set though it is not launched: without it the direct mode launches
    // nothing either, as NoLobbedPrefabLaunchesNothing checks.
    impacts->lobbedProjectilePrefab = NewProjectile("Lob");
    impacts->directProjectilePrefab = NewProjectile("Rocket");
    impacts->LaunchProjectile(70, true, Vector3(0, 0, 100), Vector3(0, 0, 0));
    Ref<GameObject> clone = FindClone(impacts->directProjectilePrefab);
    ASSERT_TRUE(clone);
    // Speed 76 along z with an upward part of 0.03 of it: 76 x 0.03 = 2.28.
    EXPECT_EQ(Show(VelocityOf(clone)), "(0.00, 2.28, 76.00)");
    EXPECT_EQ(Show(clone->get_transform()->get_forward()), "(0.00, 0.00, 1.00)") << "facing the target";
    Ref<Game::StickyProjectile> sticky = clone->FindComponentInChildren<Game::StickyProjectile>();
    EXPECT_TRUE(sticky->explodeOnContact);
    EXPECT_EQ(sticky->damage, 70.0f);
    EXPECT_FALSE(FindClone(impacts->lobbedProjectilePrefab));
}

// Without a lobbed prefab nothing is launched in either mode, nor in the
// direct mode without a direct prefab; a clone without a sticky projectile
// gets no velocity.
TEST_F(ImpactStartTest, NoLobbedPrefabLaunchesNothing)
{
    Ref<GameObject> rocket = NewProjectile("Rocket");
    impacts->directProjectilePrefab = rocket;
    SetDebugBuild(true);
    impacts->LaunchProjectile(70, true, Vector3(0, 0, 100), Vector3(0, 0, 0));
    impacts->LaunchProjectile(70, false, Vector3(0, 0, 100), Vector3(0, 0, 0));
    EXPECT_EQ(CountClones(rocket), 0);
    EXPECT_NE(Log().Text().find("ImpactEffects: no lobbed projectile prefab"), std::string::npos);

    // A direct launch without a direct prefab launches nothing either.
    Ref<GameObject> lob = NewProjectile("Lob");
    impacts->lobbedProjectilePrefab = lob;
    impacts->directProjectilePrefab = nullptr;
    // RaisedName gives an empty string when the lambda raises nothing, so this holds the launch to
    // a quiet return.
    EXPECT_EQ(RaisedName([&] { impacts->LaunchProjectile(70, true, Vector3(0, 0, 100), Vector3(0, 0, 0)); }), "");
    EXPECT_EQ(CountClones(lob), 0);
    EXPECT_NE(Log().Text().find("ImpactEffects: no direct projectile prefab"), std::string::npos);

    // Has a Rigidbody but no StickyProjectile, so the zero velocity below is due to the launch
    // leaving it alone, not to a lacking body. No frame runs between launch and check, so gravity
    // has no part in it.
    Ref<GameObject> bare = NewObject("Bare", Vector3(0, -100, 0), {"SphereCollider", "Rigidbody"});
    MakePrefab(bare);
    impacts->lobbedProjectilePrefab = bare;
    impacts->LaunchProjectile(70, false, Vector3(0, 0, 100), Vector3(0, 0, 0));
    ASSERT_EQ(CountClones(bare), 1);
    EXPECT_EQ(Show(VelocityOf(FindClone(bare))), "(0.00, 0.00, 0.00)");
    EXPECT_NE(Log().Text().find("ImpactEffects: the projectile has no StickyProjectile"), std::string::npos);
}

// A hit on a floor facing +y: the clone hops to 0.02 below the hit point,
// height 1 over 2 s, tween-driven and not exploding on contact.
TEST_F(ImpactStartTest, ALaunchToAHitHopsToJustBehindTheSurface)
{
    Ref<GameObject> lob = NewProjectile("Lob");
    // The prefab starts with values other than those checked, height 3 and exploding on contact,
    // so the checks pass only if the launch sets them on the clone.
    lob->GetComponent<Game::TweenToPoint>()->height = 3;
    lob->FindComponentInChildren<Game::StickyProjectile>()->explodeOnContact = true;
    impacts->lobbedProjectilePrefab = lob;
    // A box of height 1 centred at y -0.5 has its top face at y 0. The downward ray meets it at
    // (0, 0, 10), and 0.02 against the normal gives the target's y of -0.02.
    NewBox("Floor", Vector3(0, -0.5f, 10), Vector3(4, 1, 4));
    Frame(kFrame, {});
    RaycastHit hit;
    ASSERT_TRUE(KeltoEngine::Physics::Raycast(Vector3(0, 5, 10), Vector3(0, -1, 0), hit, 100));
    impacts->LaunchProjectileToHit(hit, Vector3(0, 1, 0));
    Ref<GameObject> clone = FindClone(lob);
    ASSERT_TRUE(clone);
    Ref<Game::TweenToPoint> hop = clone->GetComponent<Game::TweenToPoint>();
    EXPECT_EQ(Show(hop->target), "(0.00, -0.02, 10.00)");
    EXPECT_EQ(hop->height, 1.0f);
    EXPECT_EQ(hop->duration, 2.0f);
    Ref<Game::StickyProjectile> sticky = clone->FindComponentInChildren<Game::StickyProjectile>();
    EXPECT_TRUE(sticky->tweenDriven);
    EXPECT_FALSE(sticky->explodeOnContact);
    EXPECT_EQ(Show(clone->get_transform()->get_position()), "(0.00, 1.00, 0.00)");

    impacts->lobbedProjectilePrefab = nullptr;
    impacts->LaunchProjectileToHit(hit, Vector3(0, 1, 0));
    EXPECT_EQ(CountClones(lob), 1) << "no lobbed prefab: nothing";
}
} // namespace ImpactStartTests
