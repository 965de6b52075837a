#pragma once
// TouchRecord: one touch as scripts see it (the managed Touch value, 40 bytes,
// copied whole). Positions are screen pixels with the origin at the
// bottom-left corner, except rawPosition, which is the location in the view's
// points with the origin at the top-left corner, unconverted.

#include "Runtime/Core/Math/Vector2f.h"

#include <cstddef>
#include <cstdint>

// Touch phases, the platform's numbers unchanged.
constexpr int32_t kTouchBegan = 0;
constexpr int32_t kTouchMoved = 1;
constexpr int32_t kTouchStationary = 2;
constexpr int32_t kTouchEnded = 3;
constexpr int32_t kTouchCanceled = 4;

struct TouchRecord
{
    int32_t fingerId;       // the slot's index, 0..127
    Vector2f position;      // screen pixels, bottom-left origin
    Vector2f rawPosition;   // view points, top-left origin
    Vector2f deltaPosition; // screen pixels moved since the previous frame
    float deltaTime;        // seconds between the touch's updates, never negative
    int32_t tapCount;
    int32_t phase;          // kTouchBegan .. kTouchCanceled
};

static_assert(sizeof(TouchRecord) == 40, "the managed Touch value is 40 bytes");
static_assert(offsetof(TouchRecord, deltaTime) == 28 && offsetof(TouchRecord, phase) == 36);
