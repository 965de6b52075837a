#pragma once
// The particle tests' fixture: the engine started with ParticleSystem
// registered, and systems made by the test-only helpers.

#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Testing/ParticleSystemFixture.h"

#include <gtest/gtest.h>

class ParticleSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { StartParticlesEngine(); }
    void TearDown() override { StopParticlesEngine(); }
};
