#pragma once
// Places one image inside another.

struct ImageReference;

// Copies source into destination with the source's top-left pixel at (x, y)
// of the destination (x, y may be negative), clipped to the destination,
// converting the pixel layout on the way (Blit without scaling). Nothing
// happens when they do not overlap, either image is empty, or either image's
// rows are shorter than its pixels.
void CopyImageRect(const ImageReference& destination, int x, int y, const ImageReference& source);
