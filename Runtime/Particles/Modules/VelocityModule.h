#pragma once
// VelocityModule: a velocity that follows three curves over the particle's
// normalized age. Each step it is added to animatedVelocity (cleared at the
// start of the step), never integrated into the particle's own velocity. The
// procedural path adds the closed-form displacement instead. Also the space
// conversion the velocity, limit and force modules share.
//
// Thread: the system's update job.

#include "Runtime/Particles/MinMaxCurve.h"

#include "Runtime/Core/Math/Matrix4x4f.h"

#include <cstddef>

class MinMaxAABB;
class ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemState;

class VelocityModule
{
public:
    // Disabled, three zero constants, in local space.
    VelocityModule();

    bool m_Enabled;
    MinMaxCurve m_X; // units per second
    MinMaxCurve m_Y;
    MinMaxCurve m_Z;
    bool m_InWorldSpace;
};

// True, with the matrix that turns module-space vectors into the simulation
// space, when the module's space differs from the simulation's (localToWorld
// for a world simulation, its inverse for a local one); else false and the
// identity. Only the 3x3 part is meant to be used.
bool GetSpaceConversion(bool moduleInWorldSpace, bool localSpace, const Matrix4x4f& localToWorld, Matrix4x4f& out);
// As above with both directions: toModule turns simulation vectors into the
// module's space, back returns them.
bool GetSpaceConversionPair(bool moduleInWorldSpace, bool localSpace, const Matrix4x4f& localToWorld,
                            Matrix4x4f& toModule, Matrix4x4f& back);

void UpdateVelocity(VelocityModule& module, const ParticleSystemSettings& settings, const ParticleSystemState& state,
                    ParticleBuffer& buffer, size_t first, size_t end);
// Adds the integral of the curves over each particle's age to its position
// and the current value to its animated velocity.
void UpdateVelocityProcedural(VelocityModule& module, const ParticleSystemSettings& settings,
                              const ParticleSystemState& state, ParticleBuffer& buffer);
// Range of the displacement over a life of lifetime seconds, in the
// simulation's space (matrix: the system's local-to-world without scale).
void GetVelocityBounds(const VelocityModule& module, MinMaxAABB& box, const Matrix4x4f& matrix, float lifetime);

// Shared by the velocity and force bounds: a module-space box turned into the
// simulation's space through the inverse of matrix without its translation.
void TransformModuleBounds(MinMaxAABB& box, const Matrix4x4f& matrix);
