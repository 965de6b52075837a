#pragma once
// The global list of wind sources, shared by the particle systems and the
// terrain: consumers sum the sources' forces on their bounds. The list is a
// circular intrusive list whose head lives for the whole process; sources
// link their own node in and out.
//
// Nothing in this system adds a source yet, so consumers see zero wind.
//
// Thread: main thread only.

#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/Core/Utilities/IntrusiveList.h"

class AABB;

// A source of wind. The contribution is its own affair.
class WindSource
{
public:
    virtual ~WindSource() = default;
    // Force (x, y, z) and turbulence (w) on something within bounds at the
    // game time in seconds.
    virtual Vector4f ComputeWindForce(const AABB& bounds, double gameTime) const = 0;
};

// One link of the list (a source embeds one; it unlinks itself when
// destroyed), and the list.
using WindSourceNode = ListNode<WindSource>;
using WindSourceList = IntrusiveList<WindSource>;

// The process-wide list.
WindSourceList& GetWindSourceList();
// The zero vector for an empty list; else the component-wise sum of every
// source's force for bounds at the current game time.
Vector4f ComputeWindForce(const WindSourceList& list, const AABB& bounds);
// The game time the sources are asked at (the time manager installs it);
// without one the time is 0.
void SetWindGameTimeFunction(double (*gameTime)());
