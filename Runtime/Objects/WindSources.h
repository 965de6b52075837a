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

#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>

class AABB;

// What consumers that push many small things themselves (particles) need of
// a source: its placement and shape, read on the main thread.
struct WindSourceParams
{
    Vector3f position;          // world position of the source's transform
    Vector3f forward;           // its transform's z axis
    int32_t mode = 0;           // 0 directional, 1 spherical
    float radius = 0.0f;        // of a spherical source
    float strength = 0.0f;      // main strength
    float pulseMagnitude = 0.0f;
    float pulseFrequency = 0.0f;
};

// A source of wind. The contribution is its own affair.
class WindSource
{
public:
    virtual ~WindSource() = default;
    // Force (x, y, z) and turbulence (w) on something within bounds at the
    // game time in seconds.
    virtual Vector4f ComputeWindForce(const AABB& bounds, double gameTime) const = 0;
    // False for a source that cannot describe itself that way (it then
    // pushes only through ComputeWindForce).
    virtual bool GetParams(WindSourceParams&) const { return false; }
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
// That game time now (0 without a function).
double GetWindGameTime();
