#pragma once
// The occlusion-culling runtime the renderer registry hands a level's
// precomputed visibility data to. Here it is a null runtime: it validates and
// keeps the data, answers the object and gate tables, and its queries let the
// callers fall back to frustum culling (every box and object is visible).
//
// The data is our own small format (all integers little-endian uint32,
// floats little-endian IEEE single):
//   "KVIS", version, object count, gate count,
//   object user IDs (object count), gate user IDs (gate count);
//   version 2 goes on with: occluder count, then each object's box and each
//   occluder's box as minimum and maximum (6 floats).
// Version 2 answers queries: a static object or box is visible when it is
// not wholly behind a camera plane and not wholly in the shadow of one
// occluder box seen from the camera position. Version 1 carries no geometry:
// its queries let the caller fall back to frustum culling. Version 0 is the
// deprecated format (loaded, reported by IsOcclusionDataDeprecated, never
// queried). Anything else, a wrong magic, a truncated table, a non-finite
// box or trailing bytes is refused (null).
//
// Main thread; no global state.

#include <cstddef>
#include <cstdint>
#include <vector>

struct OcclusionData;
struct OcclusionQuery;
struct OcclusionGateStates;

constexpr uint32_t kOcclusionDataVersion = 1;
constexpr uint32_t kOcclusionDataGeometryVersion = 2;
constexpr uint32_t kOcclusionDataDeprecatedVersion = 0;
// Bytes a caller gives BuildOcclusionQuery.
constexpr size_t kOcclusionQueryBufferSize = 102400;
// Answer of the visibility tests when the caller must fall back to frustum
// culling (the null runtime always answers it).
constexpr int kOcclusionErrorFallBackToFrustum = 5;

// Copies and checks size bytes; null for data that is not ours.
OcclusionData* LoadOcclusionData(const uint8_t* bytes, size_t size);
// Null is ignored.
void ReleaseOcclusionData(OcclusionData* data);
bool IsOcclusionDataDeprecated(const OcclusionData* data);
// The byte size of the data as written; 0 for null.
size_t GetOcclusionDataSize(const OcclusionData* data);
// The bytes of the data (GetOcclusionDataSize of them); null for null.
const uint8_t* GetOcclusionDataBytes(const OcclusionData* data);

int GetOcclusionObjectCount(const OcclusionData* data);
// -1 outside 0..count-1.
int32_t GetOcclusionObjectUserID(const OcclusionData* data, int index);
int GetOcclusionGateCount(const OcclusionData* data);
int32_t GetOcclusionGateUserID(const OcclusionData* data, int index);
// Bytes of the gate bit array: one bit per gate, rounded up to 32-bit words.
size_t GetOcclusionGateStateSize(const OcclusionData* data);

// A vector over a zeroed caller buffer of GetOcclusionGateStateSize bytes
// (the buffer outlives the vector). Destroyed with DestroyOcclusionGateStates.
OcclusionGateStates* BuildOcclusionGateStates(void* buffer, size_t size);
void DestroyOcclusionGateStates(OcclusionGateStates* states);
// Gates outside the buffer are ignored.
void SetOcclusionGateState(OcclusionGateStates* states, int gate, bool open);
bool GetOcclusionGateState(const OcclusionGateStates* states, int gate);

// The query object, placed in the caller's buffer (at least
// kOcclusionQueryBufferSize bytes); null for null or deprecated data or a
// smaller buffer. DestroyOcclusionQuery releases it; the caller frees the buffer.
OcclusionQuery* BuildOcclusionQuery(void* buffer, size_t size, const OcclusionData* data);
void DestroyOcclusionQuery(OcclusionQuery* query);
void SetOcclusionQueryGateStates(OcclusionQuery* query, const OcclusionGateStates* states);
const OcclusionGateStates* GetOcclusionQueryGateStates(const OcclusionQuery* query);
// kOcclusionErrorFallBackToFrustum: the null runtime has no visibility of its own.
int QueryOcclusionVisibility(const OcclusionQuery* query);

// The camera of a visibility query: its world-to-clip matrix (column-major,
// element (r, c) at c * 4 + r), its position and planes beyond the frustum's
// six (4 floats each: normal, distance; may be null).
struct OcclusionCamera
{
    float worldToClip[16] = {};
    float position[3] = {};
    const float* extraPlanes = nullptr;
    int extraPlaneCount = 0;
};

// Settings of later queries (kept; our runtime has none to apply).
void SetOcclusionQuerySettings(OcclusionQuery* query, int32_t settings);
// With geometry data: writes the indices of the visible static objects, in
// object order, into visibleObjects (at most capacity), their count into
// visibleCount, keeps the camera for IsOcclusionBoxVisible and answers 0.
// Otherwise kOcclusionErrorFallBackToFrustum and nothing is written.
int QueryOcclusionVisibility(OcclusionQuery* query, const OcclusionCamera& camera, uint32_t flags,
                             int32_t* visibleObjects, int capacity, int* visibleCount);
// After a query that answered 0: whether the box (minimum, maximum) can be
// seen. True without such a query.
bool IsOcclusionBoxVisible(const OcclusionQuery* query, const float minimum[3], const float maximum[3]);

// A box for WriteOcclusionGeometryData.
struct OcclusionBox
{
    float minimum[3];
    float maximum[3];
};

// The bytes of a current-version data block (the data builder writes them).
std::vector<uint8_t> WriteOcclusionData(const std::vector<int32_t>& objectUserIDs,
                                        const std::vector<int32_t>& gateUserIDs,
                                        uint32_t version = kOcclusionDataVersion);
// The bytes of a geometry data block: one box per object user ID, and the occluders.
std::vector<uint8_t> WriteOcclusionGeometryData(const std::vector<int32_t>& objectUserIDs,
                                                const std::vector<int32_t>& gateUserIDs,
                                                const std::vector<OcclusionBox>& objectBoxes,
                                                const std::vector<OcclusionBox>& occluders);
