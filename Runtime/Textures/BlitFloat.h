#pragma once
// The floating-point side of the image blitter: Blit hands it every call in
// which either layout has float or half components and there is real work
// to do (not a plain copy).

struct ImageReference;

// Converts or scales between float/half layouts and integer layouts. Not
// available yet: logs "Floating-point blitting is not supported yet" once
// per call and leaves the destination unchanged.
void BlitFloat(const ImageReference& destination, const ImageReference& source, int mode);
