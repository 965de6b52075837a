#pragma once
// AccelerationEvent: one accelerometer reading of the current frame.

struct AccelerationEvent
{
    float x, y, z;   // g, in the screen's orientation
    float deltaTime; // seconds since the previous reading; 0 for the first
};
