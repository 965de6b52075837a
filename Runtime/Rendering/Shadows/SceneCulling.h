#pragma once
// Scene node culling: turns the five node lists of a set of culling
// parameters into visible index lists, by testing every node's bounds
// against the culling planes or by asking the occlusion runtime, then
// filtering every list by layer, LOD visibility and per-layer distance.
// Main thread only (the plane test itself is pure).

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Plane.h"

#include <cstdint>

struct CullingOutput;
struct CullingParameters;
struct SceneNode;
struct VisibleIndexList;

// Plane test then node filter for all five lists.
void FrustumCullScene(CullingParameters& parameters, CullingOutput& output);
// Occlusion query for list 0, box visibility for lists 1-4, node filter for
// all; falls back to FrustumCullScene (clearing the occlusion flags) when
// the runtime answers that it cannot.
void OcclusionCullScene(CullingParameters& parameters, CullingOutput& output);
// Keeps, in order, the indices whose node passes IsNodeVisible.
void FilterVisibleNodes(VisibleIndexList& list, const SceneNode* nodes, const AABB* bounds,
                        const CullingParameters& parameters);
bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters);
// Writes the indices of the boxes not wholly behind any of the planes into
// visible (room for count) and returns how many. Pure; any thread.
int CullBoxesAgainstPlanes(const AABB* boxes, int count, const Plane* planes, int planeCount, int32_t* visible);
