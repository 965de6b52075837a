#pragma once
// Meshes whose geometry the data builder makes itself: the built-in
// primitives and the light shapes of the light pre-pass. JSON descriptions
// ask for one with a "shape" string on a Mesh (see DataBuilderJson.h).
//
// Every shape is one sub-mesh of triangles whose front faces point outward
// (clockwise as seen from outside). Sizes:
//   "cube"        1 x 1 x 1 around the origin, 24 vertices (four per face)
//   "sphere"      radius 0.5
//   "capsule"     radius 0.5, 2 high along y (hemispheres around y = +-0.5)
//   "cylinder"    radius 0.5, 2 high along y, capped
//   "plane"       10 x 10 in the xz plane, 10 x 10 cells, facing +y
//   "quad"        1 x 1 in the xy plane, facing -z
//   "icosahedron" 20 faces, "icosphere" 320 faces: both enclose the unit
//                 sphere (every face plane at least 1 from the origin)
//   "pyramid"     apex at the origin, square base at z = 1 with corners
//                 (+-1, +-1, 1): encloses the unit cone x*x + y*y <= z*z, 0 <= z <= 1
// The primitives carry normals and texture coordinates; the light shapes
// only positions.

#include <string>

class Mesh;

// The shape names above, in that order, for listings and errors.
extern const char* const kGeneratedMeshShapes[9];

// Fills mesh with the named shape; false with error for an unknown name.
bool FillGeneratedMesh(Mesh& mesh, const std::string& shape, std::string& error);
