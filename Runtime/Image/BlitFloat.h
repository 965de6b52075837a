#pragma once
// The floating-point side of the image blitter: Blit hands it every call in
// which either layout has float or half components and there is real work
// to do (not a plain copy).

struct ImageReference;

// Converts between float/half layouts and integer layouts (bytes map to
// b / 255, floats to bytes clamped and rounded), and scales 128-bit float
// layouts bilinearly (nearest requests too). Scaling that involves a half
// layout, or float layouts that differ, logs an error and writes nothing.
void BlitFloat(const ImageReference& destination, const ImageReference& source, int mode);
