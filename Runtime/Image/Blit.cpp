/*
 * Copies, converts or scales one image into another, row by row. Blit first turns away empty
 * images and rows too short for their pixels, then works out which operations the layouts, sizes
 * and mode call for. With nothing to convert or scale it copies bytes; if either layout is not
 * integer it hands over to BlitFloat; otherwise it builds a plan and calls the plan's row routine
 * for each destination row. Source positions are 16.16 fixed point: the high bits pick a pixel,
 * the low 16 bits weigh its neighbour.
 */
#include "Runtime/Image/Blit.h"

#include "Runtime/Image/BlitFloat.h"
#include "Runtime/Image/BlitPlan_Local.h"
#include "Runtime/Image/ImageReference.h"

#include <algorithm>
#include <cstddef>

namespace
{
// 16.16 start and step of one axis (source size s, destination size d).
struct AxisStepping
{
    int64_t start;
    int64_t step;
};

// Starting half a step in samples the middle of each destination pixel's span. From 4 pixels to 2
// the step is 2.0 and the start 1.0, so source pixels 1 and 3 are taken. d must not be 0, which
// Blit's empty check ensures.
AxisStepping NearestStepping(int64_t s, int64_t d)
{
    const int64_t step = (s << 16) / d;
    return {step >> 1, step};
}

AxisStepping BilinearStepping(int64_t s, int64_t d)
{
    if (d < s)
    {
        // When shrinking, half a pixel is taken off because pixel centres lie at .5. From 1024 to
        // 512 the start is 1.0 - 0.5 = 0.5, an equal mix of pixels 0 and 1.
        const int64_t step = (s << 16) / d;
        return {(step >> 1) - 0x8000, step};
    }
    // When enlarging, the first and last pixels of both images line up: 2 pixels to 3 gives a step
    // of 0.5 and positions 0, 0.5 and 1. The max avoids a division by zero for a single
    // destination pixel.
    return {0, ((s << 16) - 0x10000) / std::max<int64_t>(d - 1, 1)};
}

void CopyCommonArea(const ImageReference& destination, const ImageReference& source)
{
    const int rows = std::min(destination.height, source.height);
    // Only reached with equal layouts, so the destination's pixel size holds for the source too.
    const size_t span = size_t(std::min(destination.width, source.width)) * destination.format.GetBytesPerPixel();
    for (int y = 0; y < rows; ++y)
    {
        std::memmove(destination.pixels + ptrdiff_t(y) * destination.rowBytes,
                     source.pixels + ptrdiff_t(y) * source.rowBytes, span);
    }
}

void RunScaledRows(const BlitPlan& plan, const ImageReference& destination, const ImageReference& source)
{
    const bool bilinear = plan.kind == kBlitKindBilinear;
    const AxisStepping x = bilinear ? BilinearStepping(source.width, destination.width)
                                    : NearestStepping(source.width, destination.width);
    const AxisStepping y = bilinear ? BilinearStepping(source.height, destination.height)
                                    : NearestStepping(source.height, destination.height);
    BlitRowArgs args;
    args.count = destination.width;
    args.xStart = x.start;
    args.xStep = x.step;
    args.lastSourceColumn = source.width - 1;
    int64_t position = y.start;
    for (int row = 0; row < destination.height; ++row, position += y.step)
    {
        const int64_t index = position >> 16;
        args.destination = destination.pixels + ptrdiff_t(row) * destination.rowBytes;
        args.source = source.pixels + ptrdiff_t(index) * source.rowBytes;
        // The last source row has none below it and is blended with itself.
        args.nextSource = index + 1 < source.height ? args.source + source.rowBytes : args.source;
        args.yFraction = uint32_t(position) & 0xFFFF;
        plan.row(plan, args);
    }
}

void RunConvertedRows(const BlitPlan& plan, const ImageReference& destination, const ImageReference& source)
{
    BlitRowArgs args;
    args.count = std::min(destination.width, source.width);
    const int rows = std::min(destination.height, source.height);
    for (int row = 0; row < rows; ++row)
    {
        args.destination = destination.pixels + ptrdiff_t(row) * destination.rowBytes;
        args.source = source.pixels + ptrdiff_t(row) * source.rowBytes;
        plan.row(plan, args);
    }
}
} // namespace

void Blit(const ImageReference& destination, const ImageReference& source, int mode)
{
    InitLuminanceWeights();
    if (destination.IsEmpty() || source.IsEmpty())
        return;
    if (!destination.RowsHoldTheirPixels() || !source.RowsHoldTheirPixels())
        return;
    // A scaling mode between images of equal size adds no scaling, so with equal layouts it ends
    // as a plain copy.
    const bool same = PixelFormatEquals(source.format, destination.format);
    const bool sized = destination.width != source.width || destination.height != source.height;
    int operation = same ? 0 : kBlitKindConvert;
    if (mode == kBlitScaleBilinear && sized)
        operation |= kBlitKindBilinear;
    else if (mode == kBlitScaleNearest && sized)
        operation |= kBlitKindScale;

    if (operation == 0)
    {
        CopyCommonArea(destination, source);
        return;
    }
    // Tested after the plain copy, so equal float layouts of one size are copied bit for bit.
    if (!source.format.IsInteger() || !destination.format.IsInteger())
    {
        BlitFloat(destination, source, mode);
        return;
    }
    // Bilinear filtering needs equal layouts: different ones scale nearest.
    if (!same)
        operation &= ~4;
    BlitPlan plan;
    BuildBlitPlan(plan, destination.format, source.format, operation);
    if (!plan.row)
        return;
    if (operation == kBlitKindConvert)
        RunConvertedRows(plan, destination, source);
    else
        RunScaledRows(plan, destination, source);
}
