#include "Runtime/Particles/Legacy/Tests/LegacyParticlesTestEngine.h"
