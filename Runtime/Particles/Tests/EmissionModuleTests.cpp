#include "Runtime/Particles/Tests/ParticleSystemTest.h"
