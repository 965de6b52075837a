#pragma once
// Places one image inside another.

struct ImageReference;

// Copies source into destination with the source's top-left pixel at (x, y)
// of the destination (x, y may be negative), clipped to the destination;
// nothing happens when they do not overlap or either image is empty.
// Both images must have the same pixel format: converting between formats is
// the texture image blitter's job and is not done here (a mismatch logs an
// error and copies nothing). An image whose rowBytes is smaller than its
// width's pixels is refused the same way. The memory of the two may overlap.
void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source);
