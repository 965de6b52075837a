#pragma once
// The CPU skinning job: blend shapes added to a copy of the vertices, then
// positions, normals and tangents blended by up to four bone matrices. The
// skinned renderer fills a SkinMeshInfo (zeroed first) and hands it to the
// device (GfxDevice::SkinMesh), which runs SkinMeshJob on the job scheduler
// and calls FreeSkinMeshBuffers once the job is done or dropped.
//
// Jobs may run on any thread, several at once for different infos; each
// writes only its own destination and reads the mesh data it points at, which
// must not change until the device has finished the group.

struct SkinMeshInfo;
struct MeshBlendShape;

// One block (64-byte aligned) holding boneCount matrices, then
// blendShapeChannelCount weights; nothing when both are 0.
void AllocateSkinMeshBuffers(SkinMeshInfo& info);
void FreeSkinMeshBuffers(SkinMeshInfo& info);

// Source → destination (vertexCount × sourceStride bytes each) with the
// active channels' weighted deltas added. A channel weight at or below 1e-4
// does nothing; between two frames' full weights the two frames blend; above
// the last one the last frame applies fully.
void ApplyBlendShapes(const SkinMeshInfo& info, const void* source, void* destination);
// Adds one frame at weight (clamped to 1; nothing at or below 1e-4).
void ApplyBlendShape(const MeshBlendShape& frame, float weight, const SkinMeshInfo& info, void* destination);

// The job body: copy, blend shapes, skinning, as the info asks.
void DeformSkinnedMesh(SkinMeshInfo& info);
// The job function the device runs; always 0.
int SkinMeshJob(SkinMeshInfo* info);

// The scalar kernels: honour both strides and the normal and tangent offsets.
void SkinVertices(const SkinMeshInfo& info);
// The vectorised routines; false (nothing written) unless the vertices are
// packed exactly as they expect: 12, 24 or 40 bytes, normal at 12, tangent
// at 24, same strides in and out, and no tangents without normals.
bool SkinVerticesOptimized(const SkinMeshInfo& info);

// Fills the device's skinning services with the job and release functions.
void InstallSkinMeshJobServices();
