#pragma once
// The image blitter's one entry point: copies one image into another,
// converting the pixel layout and optionally scaling. Integer layouts are
// converted here by channel masks (with dedicated routines for the common
// layouts); layouts with float or half components go to the floating-point
// blitter. A plan is built per call, then one row routine runs per
// destination row. Calls on distinct destinations may run on any threads.

struct ImageReference;

enum BlitMode : int
{
    // The common top-left area (minimum width and height) is converted or copied.
    kBlitNoScale = 0,
    // The whole source is scaled to the whole destination, nearest pixel.
    kBlitScaleNearest = 1,
    // Bilinear scaling when both layouts are equal; with different layouts
    // the same pixels as kBlitScaleNearest. Used to build mip levels.
    kBlitScaleBilinear = 2,
};

// Writes destination pixels from source; any other mode behaves as
// kBlitNoScale. Nothing happens when either image is empty, or when either
// image's rows are shorter than its pixels.
void Blit(const ImageReference& destination, const ImageReference& source, int mode);
