#pragma once
// A small humanoid for the tests, the fuzz target and the benchmarks: a
// root, the 24 human bones and, per hand, 15 finger bones, standing in a
// T-pose (facing +z, its right side along +x, hips 1 m up). Every node but
// the root and the hips has axes (type 1, random signs and limits; x along
// the bone, the swing lanes about the body's natural hinges) and the rig's
// node frames are random turns, so the reference pose's local rotations are
// not the identity; zero muscles give the reference pose back. The optional
// bones and the hands can be left out.

#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"

#include <cstdint>

namespace vorlix
{
namespace testing
{
struct HumanoidOptions
{
    bool chest = true;
    bool neck = true;
    bool shoulders = true;
    bool toes = true;
    bool eyes = true;
    bool jaw = true;
    bool fingers = true; // both hands' finger nodes in the skeleton and the hands' maps
    bool hasLeftHand = true; // the human's hand flags (without fingers they stay false)
    bool hasRightHand = true;
    uint32_t seed = 97; // the node frames, signs and limits
};

builder::HumanDesc MakeHumanoidDesc(const HumanoidOptions& options = {});
} // namespace testing
} // namespace vorlix
