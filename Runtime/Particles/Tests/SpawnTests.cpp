/*
 * Tests how particles come into being: spawning within a step, the particle limit, and
 * sub-emitters fired by birth, collision and death. A parent names its children by instance ID,
 * and CacheSubEmitterData resolves them before the parent is spawned or stepped. An event then
 * either emits at once into the child's staging buffer or, when the parent queues, becomes a
 * command. ProcessSubEmitterCommands applies queued commands later and puts their particles into
 * the child's main buffer. The tests therefore check which of the two buffers received the
 * particles as well as how many there are.
 */
#include "Runtime/Particles/Tests/ParticleSystemTest.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Objects/GameObject.h"

#include <cmath>

namespace
{
// A system that emits nothing by itself, spawns particles flying along z at
// speed 1 in local space with the given lifetime.
ParticleSystem& QuietSystem(const char* name, float lifetime = 5.0f)
{
    ParticleSystem& system = MakeTestParticleSystem(name);
    system.GetSettings().localSpace = true;
    system.GetInitialModule().m_StartSpeed.SetConstant(1.0f);
    system.GetInitialModule().m_StartLifetime.SetConstant(lifetime);
    // Without a shape the particles start at the origin along +z, so the expected positions can be
    // worked out by hand.
    system.GetShapeModule().m_Enabled = false;
    return system;
}

// A child that answers every event emission with a burst of count at time 0
// (and a rate per second).
ParticleSystem& BurstChild(const char* name, uint16_t count, float rate = 0.0f)
{
    ParticleSystem& child = QuietSystem(name);
    EmissionModule& emission = child.GetEmissionModule();
    emission.m_Rate.SetConstant(rate);
    // With a count of 0 the burst itself is switched off, although its first slot is still filled
    // in below.
    emission.m_BurstCount = count > 0 ? 1 : 0;
    emission.m_BurstTime[0] = 0.0f;
    emission.m_BurstParticleCount[0] = count;
    return child;
}

// Builds a command by hand, as a parent would queue it. Fields not set here are zero.
SubEmitterCommand Command(int32_t kind, int32_t index, int32_t count, float age = 0.0f)
{
    SubEmitterCommand command{};
    command.particleSpacing = 1.0f;
    command.position = Vector3f(1, 2, 3);
    // The speed of 4 differs from the child's own speed, so a test can tell which of the two was
    // used.
    command.velocity = Vector3f(0, 0, 4);
    command.kind = kind;
    command.subEmitterIndex = index;
    command.count = count;
    command.stepLength = 0.01f;
    command.age = age;
    return command;
}
} // namespace

TEST_F(ParticleSystemTest, RateParticlesAreSpreadOverTheStepAndBurstsAreNot)
{
    ParticleSystem& system = QuietSystem("spread");
    ParticleBuffer& buffer = system.GetParticles();
    ASSERT_TRUE(buffer.Resize(5));
    EmissionState emission;
    // Particle i is placed at (0.5 + i) * 0.25 of the step, which gives 0.125, 0.375 and 0.625.
    emission.m_ToEmitAccumulator = 0.5f;
    emission.m_ParticleSpacing = 0.25f;
    // Emitter moving along x; two sub-steps of the frame still to come.
    ParticleSystem::SpawnParticles(system, system.GetSettings(), system.GetState(), emission, Matrix4x4f::Identity(),
                                   buffer, 0, 3, Vector3f(1, 0, 0), 2.0f, 0.0f, 2);
    ASSERT_EQ(buffer.GetParticleCount(), 5u);
    // Fractions of the step per particle. Three of the five come from the rate; the two burst
    // particles have no offset.
    const float o[5] = {0.125f, 0.375f, 0.625f, 0.0f, 0.0f};
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        // The step lasts 2 s at speed 1, so the first particle has flown 0.25.
        EXPECT_NEAR(buffer.position[i].z, o[i] * 2.0f, 1e-6f);          // flown for o of the step
        // The emitter moves 1 unit per second and has two more steps of 2 s to go, so it was 4
        // units back at the end of this one. The first particle adds its own 0.25 and starts at
        // -4.25.
        EXPECT_NEAR(buffer.position[i].x, -(o[i] + 2.0f) * 2.0f, 1e-6f); // where the emitter was
        // Time flown is taken off the life: 5 - 0.25 = 4.75 for the first particle.
        EXPECT_NEAR(buffer.lifetime[i], 5.0f - o[i] * 2.0f, 1e-6f);
    }
}

// Goes through a request of nothing, one above the limit, one at the limit, a buffer already over
// it, and a negative limit.
TEST_F(ParticleSystemTest, EmissionStopsAtTheParticleLimit)
{
    ParticleSystem& system = QuietSystem("capped");
    system.GetInitialModule().m_MaxNumParticles = 4;
    ParticleBuffer& buffer = system.GetParticles();
    ParticleSystem::Emit(system, buffer, 0, 0, 0.0f, 0.01f, 0);
    EXPECT_EQ(buffer.GetParticleCount(), 0u);
    // Ten are asked for and four fit; the rest are dropped.
    ParticleSystem::Emit(system, buffer, 10, 10, 0.0f, 0.01f, 0);
    EXPECT_EQ(buffer.GetParticleCount(), 4u);
    ParticleSystem::Emit(system, buffer, 1, 1, 0.0f, 0.01f, 0);
    EXPECT_EQ(buffer.GetParticleCount(), 4u);
    // A buffer over the limit is cut back and gets nothing new.
    SpawnTestParticles(system, 3, 0.0f);
    ASSERT_EQ(buffer.GetParticleCount(), 7u);
    // Marks the first particle, to show that the cut removes from the end and leaves the front
    // alone. SpawnTestParticles had ignored the limit and raised the count from 4 to 7.
    buffer.lifetime[0] = 123.0f;
    ParticleSystem::Emit(system, buffer, 2, 2, 0.0f, 0.01f, 0);
    EXPECT_EQ(buffer.GetParticleCount(), 4u);
    EXPECT_EQ(buffer.lifetime[0], 123.0f);
    // A negative limit emits nothing.
    system.GetInitialModule().m_MaxNumParticles = -3;
    // A negative limit counts as 0, so the four particles still in the buffer go as well.
    ParticleSystem::Emit(system, buffer, 2, 2, 0.0f, 0.01f, 0);
    EXPECT_EQ(buffer.GetParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, AParticleDyingInItsSpawnFiresItsDeathSubEmittersFirst)
{
    ParticleSystem& parent = QuietSystem("parent", 0.1f);
    ParticleSystem& child = BurstChild("child", 3);
    // Taken off the live list so that the check further down proves the emission put it back.
    child.RemoveFromLiveList();
    parent.GetSubEmittersModule().m_Enabled = true;
    // The second slot is used and the first left empty, which shows that an empty slot does not
    // end the search.
    parent.GetSubEmittersModule().m_SubEmittersDeath[1] = child.GetInstanceID();
    // Needed before spawning, because the death event uses the cached children. It also marks the
    // child as a sub-emitter.
    ASSERT_EQ(ParticleSystem::CacheSubEmitterData(parent, parent.GetState()), 1);
    EXPECT_TRUE(child.GetState().isSubEmitter);
    EXPECT_TRUE(child.GetState().invalidateProcedural);

    ParticleBuffer& buffer = parent.GetParticles();
    ASSERT_TRUE(buffer.Resize(2));
    EmissionState emission;
    // The offset is (1 + 0) * 0.5 = 0.5 of the step, so 0.5 s pass, more than the life of 0.1 s.
    emission.m_ParticleSpacing = 0.5f;
    emission.m_ToEmitAccumulator = 1.0f;
    // The rate particle lives 0.5 of a 1 s step: it dies; the burst one stays.
    ParticleSystem::SpawnParticles(parent, parent.GetSettings(), parent.GetState(), emission, Matrix4x4f::Identity(),
                                   buffer, 0, 1, kVector3fZero, 1.0f, 0.0f, 0);
    EXPECT_EQ(buffer.GetParticleCount(), 1u);
    // The full life shows that the survivor is the burst particle, now moved to index 0.
    EXPECT_EQ(buffer.lifetime[0], 0.1f);
    // The child got its burst at once (the parent does not queue), at the
    // dying particle's place, and was started.
    ParticleBuffer& staging = child.GetStagingParticles();
    ASSERT_EQ(staging.GetParticleCount(), 3u);
    EXPECT_NEAR(Magnitude(staging.position[0]), 0.0f, 1e-5f);
    EXPECT_GE(child.GetLiveIndex(), 0);
    EXPECT_TRUE(child.GetState().playing);
    // The child is playing, yet its own emission is stopped, so new particles come from the
    // parent's events.
    EXPECT_TRUE(child.GetState().stopEmitting);
}

TEST_F(ParticleSystemTest, QueuedCommandsAreSimulatedForTheirWholeFixedSteps)
{
    SetTestFixedTimeStep(0.02f);
    // The age is cut down to whole steps of 0.02 s: 0.041 holds two and 0.07 holds three. Apart
    // from 0 the ages keep clear of exact multiples, where rounding could decide the result.
    struct Case
    {
        float age;
        int steps;
    } cases[] = {{0.0f, 0}, {0.019f, 0}, {0.03f, 1}, {0.041f, 2}, {0.07f, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.age);
        ParticleSystem& child = BurstChild("aged", 1);
        // In world space the command's position appears in the buffer unchanged.
        child.GetSettings().localSpace = false;
        child.GetInitialModule().m_StartSpeed.SetConstant(2.0f);
        ParticleSystem::EmitFromCommand(child, Command(2, 0, 1, c.age), false);
        ParticleBuffer& buffer = child.GetParticles();
        // For age 0.07 the particle has flown 2 * 0.06 = 0.12 to z = 3.12 and has 4.94 s left.
        ASSERT_EQ(buffer.GetParticleCount(), 1u);
        // Flies along the command's velocity (z) at the child's speed.
        EXPECT_NEAR(buffer.position[0].z, 3.0f + 2.0f * 0.02f * float(c.steps), 1e-5f);
        EXPECT_NEAR(buffer.position[0].x, 1.0f, 1e-5f);
        EXPECT_NEAR(buffer.lifetime[0], 5.0f - 0.02f * float(c.steps), 1e-5f);
    }
}

// Six commands that must have no effect are queued ahead of a good one, so stopping at a bad
// command would fail as well as obeying it.
TEST_F(ParticleSystemTest, ProcessingCommandsSkipsUnknownKindsAndIndices)
{
    ParticleSystem& parent = QuietSystem("parent");
    ParticleSystem& child = BurstChild("child", 1);
    parent.GetSubEmittersModule().m_Enabled = true;
    // Collision children are reached by kind 1, so among the commands below just kind 1 with index
    // 0 finds a child.
    parent.GetSubEmittersModule().m_SubEmittersCollision[0] = child.GetInstanceID();
    ParticleSystemState& state = parent.GetState();
    // The capacity field and the reserved storage are set by hand here and have to agree.
    state.subEmitterCommandCapacity = 8;
    ASSERT_TRUE(state.subEmitterCommands.reserve(8));
    state.subEmitterCommands.push_back(Command(1, 1, 5)); // index beyond the list
    state.subEmitterCommands.push_back(Command(0, 0, 5)); // no birth children
    state.subEmitterCommands.push_back(Command(7, 0, 5)); // no such kind
    state.subEmitterCommands.push_back(Command(-1, 0, 5));
    state.subEmitterCommands.push_back(Command(1, -1, 5));
    state.subEmitterCommands.push_back(Command(1, 0, 0)); // nothing to emit
    state.subEmitterCommands.push_back(Command(1, 0, 2));
    ParticleSystem::ProcessSubEmitterCommands(parent, state);
    // The 2 comes from the command's own count, not from the child's burst of 1. The bad commands
    // ask for 5, so obeying one would show.
    EXPECT_EQ(child.GetParticles().GetParticleCount(), 2u);
    EXPECT_EQ(child.GetStagingParticles().GetParticleCount(), 0u);
    // Skipped commands leave the queue too; otherwise they would be met again next time.
    EXPECT_TRUE(state.subEmitterCommands.empty());
}

TEST_F(ParticleSystemTest, SubEmitterReferencesResolveOnlyToSystems)
{
    ParticleSystem& system = QuietSystem("system");
    // 0 means that no system is referenced.
    EXPECT_EQ(ResolveSystemReference(0), nullptr);
    EXPECT_EQ(ResolveSystemReference(system.GetInstanceID()), &system);
    EXPECT_EQ(ResolveSystemReference(987654), nullptr);
    ConsoleCapture console;
    // The game object's ID names an object, but not a system.
    const int32_t other = system.GetGameObjectPtr()->GetInstanceID();
    EXPECT_EQ(ResolveSystemReference(other), nullptr);

    SubEmittersModule module;
    module.m_SubEmittersBirth[0] = other;
    module.m_SubEmittersBirth[1] = system.GetInstanceID();
    ParticleSystem* found[kMaxSubEmittersPerKind] = {};
    // The entry that is not a system is left out and the list is closed up, so the system from
    // slot 1 ends up at index 0.
    EXPECT_EQ(GetSubEmitters(module, SubEmitterKind::Birth, found), 1);
    EXPECT_EQ(found[0], &system);
    EXPECT_EQ(CountSubEmitters(module, SubEmitterKind::Death), 0);
    // A kind outside the known range counts as having no children.
    EXPECT_EQ(CountSubEmitters(module, SubEmitterKind(5)), 0);
}

// Birth children over a parent particle of 3 s: a looping child keeps
// emitting its 10 per second, a non-looping one of duration 1 stops after a
// second, and one whose start delay exceeds the parent's life never starts.
TEST_F(ParticleSystemTest, BirthChildrenFollowTheirDurationAndDelay)
{
    struct Case
    {
        const char* name;
        bool looping;
        float delay;
        size_t expected;
    } cases[] = {{"looping", true, 0.0f, 30}, {"once", false, 0.0f, 10}, {"late", true, 4.0f, 0},
                 {"delayed", true, 1.0f, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& parent = QuietSystem("parent", 3.0f);
        ParticleSystem& child = BurstChild("child", 0, 10.0f);
        child.GetSettings().looping = c.looping;
        child.GetSettings().duration = 1.0f;
        child.GetSettings().startDelay = c.delay;
        parent.GetSubEmittersModule().m_Enabled = true;
        parent.GetSubEmittersModule().m_SubEmittersBirth[0] = child.GetInstanceID();
        ParticleBuffer& buffer = parent.GetParticles();
        // Birth children emit over time, so each parent particle keeps the fraction not yet
        // emitted. The storage has to exist before the particle is spawned.
        buffer.SetNumEmitAccumulators(1);
        ASSERT_EQ(ParticleSystem::CacheSubEmitterData(parent, parent.GetState()), 1);
        SpawnTestParticles(parent, 1, 0.0f);
        // Starts the fraction at 0 so that the total does not depend on a leftover value.
        buffer.emitAccumulator[0][0] = 0.0f;
        // A life of 3 s takes about 300 steps; the limit of 400 ends the loop if the particle
        // fails to die.
        for (int step = 0; step < 400 && buffer.GetParticleCount() > 0; ++step)
            ParticleSystem::SimulateStep(parent, parent.GetSettings(), parent.GetState(), buffer, 0, 0.01f);
        const size_t emitted = child.GetStagingParticles().GetParticleCount();
        // One particle of tolerance either way. The 1 is added to the left side because the values
        // are unsigned and 0 - 1 would wrap around.
        EXPECT_GE(emitted + 1, c.expected);
        EXPECT_LE(emitted, c.expected + 1);
    }
}

TEST_F(ParticleSystemTest, DeathChildrenEmitBurstsAndTheirRateOverATenThousandthOfASecond)
{
    struct Case
    {
        uint16_t burst;
        float rate;
        size_t perDeath;
    } cases[] = {{0, 5000.0f, 0}, {0, 20000.0f, 2}, {3, 0.0f, 3}, {2, 10000.0f, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        ParticleSystem& parent = QuietSystem("parent", 0.05f);
        ParticleSystem& child = BurstChild("child", c.burst, c.rate);
        parent.GetSubEmittersModule().m_Enabled = true;
        parent.GetSubEmittersModule().m_SubEmittersDeath[0] = child.GetInstanceID();
        ASSERT_EQ(ParticleSystem::CacheSubEmitterData(parent, parent.GetState()), 1);
        SpawnTestParticles(parent, 4, 0.0f);
        // The step of 0.1 s is longer than the life of 0.05 s, so all four parents die in this one
        // call.
        ParticleSystem::SimulateStep(parent, parent.GetSettings(), parent.GetState(), parent.GetParticles(), 0, 0.1f);
        EXPECT_EQ(parent.GetParticleCount(), 0u);
        EXPECT_EQ(child.GetStagingParticles().GetParticleCount(), 4 * c.perDeath);
    }
}

// Follows the queue from filling through ageing and processing to its release.
TEST_F(ParticleSystemTest, AFullCommandQueueDropsFurtherCommands)
{
    ParticleSystem& parent = QuietSystem("parent", 0.05f);
    ParticleSystem& child = BurstChild("child", 1);
    parent.GetSubEmittersModule().m_Enabled = true;
    parent.GetSubEmittersModule().m_SubEmittersDeath[0] = child.GetInstanceID();
    ParticleSystemState& state = parent.GetState();
    ASSERT_EQ(ParticleSystem::CacheSubEmitterData(parent, state), 1);
    // Turns the immediate emission into queueing, with room for two commands.
    state.queueSubEmitterCommands = true;
    state.subEmitterCommandCapacity = 2;
    ASSERT_TRUE(state.subEmitterCommands.reserve(2));
    // Five deaths ask for five commands; two are kept and three dropped without a message.
    SpawnTestParticles(parent, 5, 0.0f);
    ConsoleCapture console;
    ParticleSystem::SimulateStep(parent, parent.GetSettings(), state, parent.GetParticles(), 0, 0.1f);
    EXPECT_EQ(parent.GetParticleCount(), 0u);
    ASSERT_EQ(state.subEmitterCommands.size(), 2u);
    EXPECT_EQ(console.WriteCount(), 0u);
    EXPECT_EQ(child.GetStagingParticles().GetParticleCount(), 0u); // queued, not applied

    // The queue ages with the parent's time and is applied on the main thread.
    AdvanceTime(state, parent.GetSettings(), 0.25f);
    // Queued commands start at age 0, so after the advance their age is exactly the time passed.
    EXPECT_FLOAT_EQ(state.subEmitterCommands[1].age, 0.25f);
    ParticleSystem::ProcessSubEmitterCommands(parent, state);
    // Each of the two commands brings the child's burst of 1, this time into its main buffer.
    EXPECT_EQ(child.GetParticles().GetParticleCount(), 2u);
    // Drops the cached children and resets the capacity, so CacheSubEmitterData has to run again
    // before further events can reach the child.
    ReleaseSubEmitterData(state);
    EXPECT_EQ(state.subEmitterData[int(SubEmitterKind::Death)].count, 0);
    EXPECT_EQ(state.subEmitterCommandCapacity, 0u);
}
