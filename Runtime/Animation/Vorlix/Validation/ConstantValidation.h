#pragma once
// Checks of the runtime constants that come from files and downloaded
// bundles, one per constant family, run by the asset loaders before a
// constant is used. Evaluation trusts what they accept: parents before
// children, indices inside their arrays and slots, arrays present where
// their counts say so, dense samples covering frames × curves, streamed keys
// addressing streamed curves.
//
// Each returns true when the constant is sound; otherwise it logs one error
// ("Invalid animation data: ..."), tied to instanceID (0 for none), and
// returns false. Main thread or loading thread; reads only.

#include <cstdint>

namespace vorlix
{
struct Clip;
struct Skeleton;
struct SkeletonPose;
struct ValueArrayConstant;

bool ValidateValueArrayConstant(const ValueArrayConstant& constant, int instanceID = 0);
bool ValidateSkeleton(const Skeleton& skeleton, int instanceID = 0);
// A pose used with skeleton: at least as many transforms as it has nodes.
bool ValidateSkeletonPose(const SkeletonPose& pose, const Skeleton& skeleton, int instanceID = 0);
// Includes the clip's binding, when it has one.
bool ValidateClip(const Clip& clip, int instanceID = 0);
// A map of count entries, each −1 or below targetCount; what names the
// targets in the message ("values", "nodes").
bool ValidateIndexMap(const int32_t* map, uint32_t count, uint32_t targetCount, const char* what,
                      int instanceID = 0);
} // namespace vorlix
