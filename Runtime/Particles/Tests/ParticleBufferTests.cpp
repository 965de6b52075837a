/*
 * Checks the particle storage, which keeps one array per property: which optional arrays hold
 * data, how removing and appending particles keep the arrays in step, and how caller-supplied
 * memory is divided up. Fill writes one particle as values derived from a single number k, and
 * ExpectParticle works them out again, so a particle can be recognised in whatever slot it ends
 * up. Both helpers follow the buffer's feature switches, so a test sets the switches and the size
 * before it fills a slot.
 */
#include "Runtime/Particles/ParticleBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Distinct values in every array in use, all derived from k.
void Fill(ParticleBuffer& b, size_t i, float k)
{
    b.position[i] = Vector3f(k, k + 0.1f, k + 0.2f);
    b.velocity[i] = Vector3f(-k, 1, 2);
    b.animatedVelocity[i] = Vector3f(0, k, 0);
    b.rotation[i] = k * 2;
    // An optional array has size zero until its switch is set, so writing to it unasked would run
    // past its end.
    if (b.GetUsesRotationalSpeed())
        b.rotationalSpeed[i] = k * 3;
    b.size[i] = k * 4;
    // The casts drop any fraction and need k between 0 and 255, because converting a float that
    // does not fit the integer type is undefined.
    b.color[i] = Color32(uint8_t(k), 1, 2, 3);
    b.randomSeed[i] = uint32_t(k) * 1000u;
    b.lifetime[i] = k * 5;
    b.startLifetime[i] = k * 6;
    if (b.GetUsesAxisOfRotation())
        b.axisOfRotation[i] = Vector3f(k, 0, 0);
    // Adding the index keeps the two accumulators apart: k = 4 gives 28 in the first and 29 in the
    // second.
    for (int a = 0; a < b.GetNumEmitAccumulators(); ++a)
        b.emitAccumulator[a][i] = k * 7 + float(a);
}

void ExpectParticle(ParticleBuffer& b, size_t i, float k)
{
    // Exact comparison holds because the tests use small whole numbers for k, whose products a
    // float stores without rounding. One component stands for each vector, and red for the colour.
    EXPECT_EQ(b.position[i].x, k);
    EXPECT_EQ(b.velocity[i].x, -k);
    EXPECT_EQ(b.animatedVelocity[i].y, k);
    EXPECT_EQ(b.rotation[i], k * 2);
    if (b.GetUsesRotationalSpeed())
    {
        EXPECT_EQ(b.rotationalSpeed[i], k * 3);
    }
    EXPECT_EQ(b.size[i], k * 4);
    EXPECT_EQ(b.color[i].r, uint8_t(k));
    EXPECT_EQ(b.randomSeed[i], uint32_t(k) * 1000u);
    EXPECT_EQ(b.lifetime[i], k * 5);
    EXPECT_EQ(b.startLifetime[i], k * 6);
    if (b.GetUsesAxisOfRotation())
    {
        EXPECT_EQ(b.axisOfRotation[i].x, k);
    }
    for (int a = 0; a < b.GetNumEmitAccumulators(); ++a)
        EXPECT_EQ(b.emitAccumulator[a][i], k * 7 + float(a));
}
} // namespace

TEST(ParticleBufferTests, OptionalArraysStayOutOfResizesUntilSwitchedOn)
{
    ParticleBuffer buffer;
    ASSERT_TRUE(buffer.Resize(5));
    EXPECT_EQ(buffer.GetParticleCount(), 5u);
    EXPECT_EQ(buffer.lifetime.size(), 5u);
    EXPECT_EQ(buffer.axisOfRotation.size(), 0u);
    EXPECT_EQ(buffer.rotationalSpeed.size(), 0u);
    EXPECT_EQ(buffer.emitAccumulator[0].size(), 0u);

    // The switches are set with five particles already present, so each new array has to reach
    // five entries at once, without another Resize. The new entries start neutral: axis (0, 1, 0),
    // speed 0 and accumulator 0.
    buffer.SetUsesAxisOfRotation();
    buffer.SetUsesRotationalSpeed();
    buffer.SetNumEmitAccumulators(1);
    // An assertion that stops the test, since the loop below indexes these arrays up to 4.
    ASSERT_EQ(buffer.axisOfRotation.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(buffer.axisOfRotation[i].y, 1.0f);
        EXPECT_EQ(buffer.axisOfRotation[i].x, 0.0f);
        EXPECT_EQ(buffer.rotationalSpeed[i], 0.0f);
        EXPECT_EQ(buffer.emitAccumulator[0][i], 0.0f);
    }
    // With one accumulator in use, only index 0 gets storage. The second array stays empty here
    // and through the next Resize.
    EXPECT_EQ(buffer.emitAccumulator[1].size(), 0u);
    ASSERT_TRUE(buffer.Resize(9));
    EXPECT_EQ(buffer.axisOfRotation.size(), 9u);
    EXPECT_EQ(buffer.emitAccumulator[0].size(), 9u);
    EXPECT_EQ(buffer.emitAccumulator[1].size(), 0u);

    // Counts beyond two are clamped; the collision events clear when switched off.
    buffer.SetNumEmitAccumulators(5);
    EXPECT_EQ(buffer.GetNumEmitAccumulators(), 2);
    buffer.SetUsesCollisionEvents(true);
    // Puts one event in the list by hand, so that there is something to lose: switching on a
    // second time must keep it, and switching off must drop it.
    buffer.collisionEvents.lists[0].push_back(ParticleCollisionEvent(kVector3fZero, kVector3fOne, kVector3fZero, 4, 5));
    buffer.SetUsesCollisionEvents(true);
    EXPECT_EQ(buffer.collisionEvents.lists[0].size(), 1u);
    buffer.SetUsesCollisionEvents(false);
    EXPECT_EQ(buffer.collisionEvents.lists[0].size(), 0u);
}

TEST(ParticleBufferTests, KillingMovesTheLastParticleIntoTheSlot)
{
    ParticleBuffer buffer;
    buffer.SetUsesRotationalSpeed();
    buffer.SetUsesAxisOfRotation();
    buffer.SetNumEmitAccumulators(2);
    ASSERT_TRUE(buffer.Resize(4));
    // The slots hold k = 1, 2, 3, 4. Starting at 1 keeps a filled slot from looking like a zeroed
    // one.
    for (size_t i = 0; i < 4; ++i)
        Fill(buffer, i, float(i + 1));

    // The caller carries the live count: KillParticle takes it, and returns it lowered by one.
    // Slot 1 receives the particle with k = 4, so the live slots now read 1, 4, 3.
    size_t count = buffer.KillParticle(1, 4);
    EXPECT_EQ(count, 3u);
    ExpectParticle(buffer, 1, 4.0f);
    // The last one copies over itself.
    count = buffer.KillParticle(2, count);
    EXPECT_EQ(count, 2u);
    // The arrays are brought down to the live count only here, after both kills, and the survivors
    // 1 and 4 must come through the resize.
    ASSERT_TRUE(buffer.Resize(count));
    ExpectParticle(buffer, 0, 1.0f);
    ExpectParticle(buffer, 1, 4.0f);

    // Both slots are checked in full afterwards, so an array left out of the exchange would show
    // in either one.
    buffer.Swap(0, 1);
    ExpectParticle(buffer, 0, 4.0f);
    ExpectParticle(buffer, 1, 1.0f);
}

TEST(ParticleBufferTests, CopyRangeAppendsWhatTheDestinationUses)
{
    ParticleBuffer source;
    source.SetNumEmitAccumulators(1);
    ASSERT_TRUE(source.Resize(2));
    Fill(source, 0, 10.0f);
    Fill(source, 1, 20.0f);

    ParticleBuffer main;
    main.SetUsesRotationalSpeed();
    main.SetUsesAxisOfRotation();
    main.SetNumEmitAccumulators(2);
    ASSERT_TRUE(main.Resize(1));
    Fill(main, 0, 1.0f);
    // The destination is grown before the copy: one particle of its own plus two from the source
    // makes three slots, and CopyRange then writes from slot 1 on.
    ASSERT_TRUE(main.Resize(3));
    main.CopyRange(source, 1, true, true);

    ExpectParticle(main, 0, 1.0f);
    for (size_t i = 1; i < 3; ++i)
    {
        // Slot 1 takes the source's particle 0 with k = 10, and slot 2 takes its particle 1 with k
        // = 20.
        const float k = float(i) * 10.0f;
        EXPECT_EQ(main.position[i].x, k);
        EXPECT_EQ(main.startLifetime[i], k * 6);
        // What the source lacks arrives in its neutral form, never read from
        // the source's empty arrays.
        EXPECT_EQ(main.rotationalSpeed[i], 0.0f);
        EXPECT_EQ(main.axisOfRotation[i].y, 1.0f);
        // The one accumulator the source does have is carried over, as 70 and 140, while the
        // second, which it lacks, is zeroed.
        EXPECT_EQ(main.emitAccumulator[0][i], k * 7);
        EXPECT_EQ(main.emitAccumulator[1][i], 0.0f);
    }

    // Without the flags the axis and accumulators are left alone.
    main.axisOfRotation[1] = Vector3f(9, 9, 9);
    // The markers differ from what a copy would bring, 0 for the axis x and 70 for the
    // accumulator, so an overwrite could not pass unnoticed.
    main.emitAccumulator[0][1] = 99.0f;
    main.CopyRange(source, 1, false, false);
    EXPECT_EQ(main.axisOfRotation[1].x, 9.0f);
    EXPECT_EQ(main.emitAccumulator[0][1], 99.0f);
}

TEST(ParticleBufferTests, ExternalStorageIsLaidOutInOrderAndNeverFreed)
{
    constexpr size_t n = 8;
    std::vector<uint8_t> block(n * ParticleBuffer::kBytesPerParticle, 0xCD);
    uint8_t* const base = block.data();
    {
        // The inner scope ends the buffer's life before the block is read again. The vector still
        // owns the block and releases it itself, so the buffer must not.
        ParticleBuffer buffer(kMemDynamicArray);
        buffer.SetUsesRotationalSpeed();
        buffer.SetUsesAxisOfRotation();
        buffer.SetNumEmitAccumulators(2);
        ASSERT_TRUE(buffer.Resize(3)); // owned storage, freed by the switch
        buffer.SetExternalStorage(base, n);

        EXPECT_EQ(buffer.GetParticleCount(), n);
        EXPECT_FALSE(buffer.position.owns_data());
        // Offsets can be counted in floats because each element is made of four-byte parts: three
        // for a vector, one for a colour or a seed. With n = 8 an array of single values takes 32
        // bytes, so velocity starts at byte 96 and the axis at 512.
        const size_t f = sizeof(float);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(buffer.position.data()), base);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(buffer.velocity.data()), base + 3 * n * f);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(buffer.animatedVelocity.data()), base + 6 * n * f);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(buffer.rotation.data()), base + 9 * n * f);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(buffer.rotationalSpeed.data()), base + 10 * n * f);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(buffer.size.data()), base + 11 * n * f);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(buffer.color.data()), base + 12 * n * f);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(buffer.randomSeed.data()), base + 13 * n * f);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(buffer.lifetime.data()), base + 14 * n * f);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(buffer.startLifetime.data()), base + 15 * n * f);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(buffer.axisOfRotation.data()), base + 16 * n * f);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(buffer.emitAccumulator[0].data()), base + 19 * n * f);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(buffer.emitAccumulator[1].data()), base + 20 * n * f);
        // The last accumulator starts at byte 640 and ends at 672, which is the whole block: 84
        // bytes for each of 8 particles, with no gaps or padding.
        EXPECT_EQ(21 * n * f, block.size());

        Fill(buffer, 2, 5.0f);
        // Growing copies into owned storage, keeping the particles.
        ASSERT_TRUE(buffer.Resize(n + 4));
        EXPECT_TRUE(buffer.position.owns_data());
        ExpectParticle(buffer, 2, 5.0f);
        // Changes the owned copy only, so that the block's 5 and the copy's -1 can be told apart
        // below.
        buffer.position[2].x = -1.0f;
    }
    // The buffer is gone and the block untouched by the owned copy.
    float x;
    // Reads the x of the third position, 24 bytes in. Copying the bytes out avoids reading the
    // byte block through a float pointer.
    std::memcpy(&x, base + 2 * sizeof(Vector3f), sizeof x);
    EXPECT_EQ(x, 5.0f);
}
