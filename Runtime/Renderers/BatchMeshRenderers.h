#pragma once
// The batch routine of mesh renderers: one walk over a collected run of draws
// that share a material pass, drawing each run of compatible items as one
// static batch (sub-meshes of one combined static-batch mesh, its own vertex
// buffer, one index stream), one dynamic batch (small meshes transformed on
// the CPU into one buffer) or one by one.
//
// Limits: 300 vertices and 900 vertex attributes per dynamically batched
// mesh, 65535 vertices and 32000 indices per dynamic batch, 49152 indices per
// static batch. Main thread (rendering).

#include <cstddef>
#include <cstdint>

class Mesh;
struct BatchInstanceData;
struct ChannelBindings;

// Dynamic batches per-mesh limits.
constexpr uint32_t kDynamicBatchMaxMeshVertices = 300;
constexpr uint32_t kDynamicBatchMaxMeshAttributes = 900;

// Whether a mesh of vertexCount vertices may join a dynamic batch for the
// wanted channels: uncompressed streams, CPU indices, at most 300 vertices
// and 900 attributes (wanted channels x vertices).
bool CanDynamicBatch(const Mesh& mesh, uint32_t wantedChannels, uint32_t vertexCount);

// The items are mesh renderers (kind 1); count 0 does nothing.
void BatchMeshRenderers(BatchInstanceData* items, size_t count, const ChannelBindings& channels);

// The "enableDynamicBatching" switch; the build settings' value when loaded,
// unless a test set one (reset: -1 follows the build settings again).
bool IsDynamicBatchingEnabled();
void SetDynamicBatchingOverrideForTests(int enabled);
