#pragma once
// ShapeModule: where a new particle starts and where it flies: inside or on a
// sphere or hemisphere, from the base, rim, volume or mantle of a cone,
// inside a box, or on the vertices, edges or triangles of a mesh. The
// initial module first puts every new particle at the emission matrix's
// origin flying along its z axis; EmitShape then moves and turns it.
// CalculateShapeBounds gives the bounds code the box the emission can reach.
//
// Thread: EmitShape advances the module's generator, so one thread at a time
// (the system's update job). SetMesh on the main thread.

#include "Runtime/Particles/ParticleRandom.h"

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/MinMaxAABB.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class Mesh;
class ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemState;

// Any other value emits nothing (particles keep the initial placement).
enum class ShapeType : int32_t
{
    Sphere = 0,
    SphereShell = 1,
    Hemisphere = 2,      // z >= 0
    HemisphereShell = 3,
    Cone = 4,            // the base disc
    Box = 5,
    Mesh = 6,
    ConeShell = 7,       // the base circle
    ConeVolume = 8,      // inside the cone up to its length
    ConeVolumeShell = 9, // the mantle up to its length
};

enum class MeshPlacement : int32_t
{
    Vertex = 0,
    Edge = 1,
    Triangle = 2,
};

struct ShapeVertex
{
    Vector3f position;
    Vector3f normal;
    Color32 color;
};

struct ShapeTriangle
{
    float area;
    uint16_t indices[3];
};

class ShapeModule
{
public:
    // Enabled cone of radius 1 and half angle 25 degrees, length 5, unit box,
    // triangle placement, no mesh.
    ShapeModule();

    // Caches the mesh's vertices (position, normal, colour; missing normals
    // are (0, 0, 1), missing colours white), its triangles with their areas
    // and its bounds. Triangles that reach vertices beyond 65535 are left out
    // with an error. Null clears the cache.
    void SetMesh(Mesh* mesh);

    bool m_Enabled;
    ShapeType m_Type;
    float m_Radius;
    float m_Angle;  // cone half angle in degrees
    float m_Length; // cone length (volume types)
    float m_BoxX, m_BoxY, m_BoxZ;
    MeshPlacement m_PlacementMode;
    PPtr<Mesh> m_Mesh;
    DynamicArray<ShapeVertex> m_Vertices;
    int32_t m_VertexCount;
    DynamicArray<ShapeTriangle> m_Triangles;
    int32_t m_TriangleCount;
    float m_TotalArea;
    bool m_RandomDirection;
    ParticleRandom m_Random;
    AABB m_MeshBounds; // the mesh's local bounds when SetMesh ran
};

// Places particles [first, count) of buffer emitted at cycle time time.
void EmitShape(ShapeModule& module, const ParticleSystemSettings& settings, const ParticleSystemState& state,
               ParticleBuffer& buffer, const Matrix4x4f& emissionMatrix, size_t first, float time);

// Moves particle index by offset (local, scaled by the emitter scale, turned
// by the matrix) and turns its velocity, keeping its length, to direction
// (replaced by a random unit direction from two draws when randomDirection).
void PlaceParticle(const Matrix4x4f& matrix, const Vector3f& emitterScale, ParticleBuffer& buffer, size_t index,
                   Vector3f offset, Vector3f direction, ParticleRandom& random, bool randomDirection);

// A point of the mesh's triangles (area-weighted) or of their edges, with
// interpolated normal and colour.
void SampleMesh(Vector3f& position, Vector3f& normal, Color32& color, const ShapeVertex* vertices,
                const ShapeTriangle* triangles, int32_t triangleCount, ParticleRandom& random, float totalArea,
                bool edge);

// The box the emission can reach for particles that travel between a and b
// units. box is the caller's emission box for types 10 and above and is
// replaced by the result.
void CalculateShapeBounds(const ShapeModule& module, MinMaxAABB& box, const Vector3f& emitterScale, float a, float b);
