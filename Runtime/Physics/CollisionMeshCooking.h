#pragma once
// A mesh's collision data for the physics kit's cookers: its vertex
// positions and the triangles of every sub-mesh (strips turned into lists),
// with exactly equal positions welded into one vertex.
//
// Thread: any thread that may read the mesh (the loading thread while the
// mesh loads; the main thread otherwise).

#include <cstdint>
#include <vector>

class Matrix4x4f;
class Mesh;
struct Vector3f;
namespace PhysicsKit
{
class ErrorOutput;
class Stream;
}

// False for a mesh without vertices (no message), a mesh whose data is not
// kept readable ("CollisionMeshData couldn't be created because the mesh has
// been marked as non-accessible", with the mesh as context) or a sub-mesh of
// lines, points or quads ("Failed to extract collision data: non-triangle
// mesh."). remap: per mesh vertex, its welded vertex.
bool ExtractCollisionData(const Mesh& mesh, std::vector<Vector3f>& vertices, std::vector<uint16_t>& triangles,
                          std::vector<uint16_t>& remap);

// Extracts, moves the vertices by transform when transformFlags is not 0
// (bit 4: mirrored, so every triangle turns), doubles a lone triangle, and
// cooks a convex hull or a triangle mesh into stream. Cooking errors go to
// output.
bool ExtractAndCookMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int32_t transformFlags,
                        PhysicsKit::Stream& stream, PhysicsKit::ErrorOutput* output);
