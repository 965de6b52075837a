/*
 * Checks the list of live particle systems: how a system joins it, leaves it and knows its place.
 * Each listed system stores its own index, or -1 when unlisted, so a removal has to correct the
 * index of the system that moves as well as the list. The helper returns systems that are already
 * listed, so the tests of adding first take them out and reset their state.
 */
#include "Runtime/Particles/Tests/ParticleSystemTest.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"

namespace
{
// Returns a copy, so whole lists can be compared at once and a later change to the live list does
// not alter the result.
std::vector<ParticleSystem*> Listed()
{
    const DynamicArray<ParticleSystem*>& live = GetLiveParticleSystems();
    return std::vector<ParticleSystem*>(live.begin(), live.end());
}
} // namespace

TEST_F(ParticleSystemTest, RemovingTheOnlySystemEmptiesTheList)
{
    ParticleSystem& system = MakeTestParticleSystem();
    EXPECT_EQ(system.GetLiveIndex(), 0);
    system.RemoveFromLiveList();
    EXPECT_TRUE(GetLiveParticleSystems().empty());
    EXPECT_EQ(system.GetLiveIndex(), -1);
    system.RemoveFromLiveList(); // unlisted: nothing
    EXPECT_TRUE(GetLiveParticleSystems().empty());
}

TEST_F(ParticleSystemTest, RemovingFromTheMiddleMovesTheLastSystemIntoTheSlot)
{
    ParticleSystem& a = MakeTestParticleSystem("a");
    ParticleSystem& b = MakeTestParticleSystem("b");
    ParticleSystem& c = MakeTestParticleSystem("c");
    ASSERT_EQ(Listed(), (std::vector<ParticleSystem*>{&a, &b, &c}));
    // The systems start at 0, 1 and 2, so c drops from 2 to 1 and a keeps 0.
    b.RemoveFromLiveList();
    EXPECT_EQ(Listed(), (std::vector<ParticleSystem*>{&a, &c}));
    EXPECT_EQ(c.GetLiveIndex(), 1);
    EXPECT_EQ(a.GetLiveIndex(), 0);
    EXPECT_EQ(b.GetLiveIndex(), -1);
}

TEST_F(ParticleSystemTest, AddingStartsAChildThatNeverEmitsAndListsItOnce)
{
    ParticleSystem& child = MakeTestParticleSystem("child");
    child.RemoveFromLiveList();
    // A fresh state makes sure that the flags checked below were set by AddToLiveList and not left
    // over.
    child.GetState() = ParticleSystemState();

    child.AddToLiveList();
    EXPECT_TRUE(child.GetState().playing);
    EXPECT_TRUE(child.GetState().stopEmitting);
    EXPECT_EQ(Listed(), std::vector<ParticleSystem*>{&child});
    child.AddToLiveList(); // already listed: the list stays
    EXPECT_EQ(Listed(), std::vector<ParticleSystem*>{&child});
    EXPECT_EQ(child.GetLiveIndex(), 0);

    // An inactive game object's system is neither started nor listed.
    ParticleSystem& idle = MakeTestParticleSystem("idle");
    idle.RemoveFromLiveList();
    idle.GetState() = ParticleSystemState();
    idle.GetGameObjectPtr()->SetActive(false);
    idle.AddToLiveList();
    EXPECT_FALSE(idle.GetState().playing);
    EXPECT_EQ(idle.GetLiveIndex(), -1);
    EXPECT_EQ(Listed(), std::vector<ParticleSystem*>{&child});
}

TEST_F(ParticleSystemTest, ADestroyedSystemLeavesTheList)
{
    ParticleSystem& a = MakeTestParticleSystem("a");
    ParticleSystem& b = MakeTestParticleSystem("b");
    // Nothing calls RemoveFromLiveList here, so destruction itself has to unlist a. The reference
    // is dead afterwards, and only b is examined.
    Kelto::DestroyGameObjectHierarchy(*a.GetGameObjectPtr());
    EXPECT_EQ(Listed(), std::vector<ParticleSystem*>{&b});
    EXPECT_EQ(b.GetLiveIndex(), 0);
}

TEST_F(ParticleSystemTest, TheParticleCountIsTheMainBuffers)
{
    ParticleSystem& system = MakeTestParticleSystem();
    EXPECT_EQ(system.GetParticleCount(), 0u);
    SpawnTestParticles(system, 7, 0.0f);
    // Different sizes tell the buffers apart: counting both would give 10, and the staging buffer
    // alone 3.
    ASSERT_TRUE(system.GetStagingParticles().Resize(3));
    EXPECT_EQ(system.GetParticleCount(), 7u);
}
