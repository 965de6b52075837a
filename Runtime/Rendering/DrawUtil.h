#pragma once
// The rendering core's one-draw helpers shared by the render loops, the
// renderers and the batchers.

class Matrix4x4f;
class Mesh;
struct ChannelBindings;

// The device's world matrix and its normalisation and backface mode for the
// transform type (TransformType bits).
void SetObjectMatrix(const Matrix4x4f& matrix, int transformType);

// Draws one sub-mesh of mesh from its shared device buffer for the channels
// the pass wants. An index beyond the last sub-mesh draws the last one (a
// negative one the first); nothing without sub-meshes or a device buffer.
void DrawMeshSubset(Mesh& mesh, const ChannelBindings& channels, int subsetIndex);
