/*
 * Turns a pair of pixel layouts and a blit kind into a BlitPlan: channel maps, an alpha fill and
 * the routine that handles one destination row. BuildBlitPlan looks both layouts up in a fixed
 * table, takes a dedicated routine where the kind and layouts allow, and otherwise derives
 * shift-and-mask maps for the general ones. A plan whose row is still null has no routine and must
 * not be run. The vector level is shared by all threads and copied into a plan as it is built.
 * InitLuminanceWeights has to run before the luminance table is read.
 */
#include "Runtime/Image/BlitPlan_Local.h"

#include <atomic>

namespace
{
// Slots are indexed by BlitKnownLayout. FindKnownBlitLayout returns the slot number as the
// layout's identity, so a layout stored in the wrong slot would get another layout's routines.
struct KnownBlitLayouts
{
    PixelFormat formats[kBlitKnownLayoutCount];

    KnownBlitLayouts()
    {
        constexpr uint32_t kInt = kPixelFormatInteger;
        formats[kBlitLayoutL8] = GetL8PixelFormat();
        formats[kBlitLayoutRGB332] = MakeMaskPixelFormat(8, 0xE0, 0x1C, 0x3, 0, kInt);
        formats[kBlitLayoutRGB565] = MakeMaskPixelFormat(16, 0xF800, 0x7E0, 0x1F, 0, kInt);
        formats[kBlitLayoutRGB888] = MakeMaskPixelFormat(24, 0xFF0000, 0xFF00, 0xFF, 0, kInt);
        formats[kBlitLayoutARGB1555] = MakeMaskPixelFormat(16, 0x7C00, 0x3E0, 0x1F, 0x8000, kInt);
        formats[kBlitLayoutARGB4444] = MakeMaskPixelFormat(16, 0xF00, 0xF0, 0xF, 0xF000, kInt);
        formats[kBlitLayoutARGB8888] = MakeMaskPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, kInt);
    }
};

const KnownBlitLayouts& GetKnownLayouts()
{
    static const KnownBlitLayouts s_Layouts; // thread-safe static initialisation
    return s_Layouts;
}

// Relaxed access is enough because the level guards no other data. Plans already built keep the
// value they copied.
std::atomic<int> s_VectorLevel{kBlitVectorBest};

uint8_t s_LuminanceWeights[256][3];
std::atomic<bool> s_LuminanceWeightsReady{false};

// The map of one source channel onto an 8-bit value with its top bit at 7.
BlitChannelMap MapToByte(uint32_t mask, uint8_t top) { return MakeBlitChannelMap(mask, top, 0xFF, 7); }
} // namespace

bool HasOnlyWholeByteChannels(const PixelFormat& format)
{
    if (!format.IsInteger() || format.IsIntensity())
        return false;
    const int bytes = format.GetBytesPerPixel();
    uint32_t seen = 0;
    int channels = 0;
    for (const uint32_t mask : {format.redMask, format.greenMask, format.blueMask, format.alphaMask})
    {
        if (mask == 0)
            continue;
        const bool wholeByte = mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u;
        if (!wholeByte || (seen & mask) != 0)
            return false;
        seen |= mask;
        ++channels;
    }
    // The count must equal the pixel size. A 32-bit layout with three colour bytes and a spare one
    // gives 3 against 4 and is refused: byte-wise filtering would blend the spare byte, where the
    // general routine writes zero.
    return (bytes == 3 || bytes == 4) && channels == bytes;
}

bool IsSingleWholeByteLayout(const PixelFormat& format)
{
    if (!format.IsInteger() || format.GetBytesPerPixel() != 1)
        return false;
    // An intensity layout filters luminance (held in the blue mask) and alpha.
    const uint32_t masks[4] = {format.IsIntensity() ? 0u : format.redMask, format.IsIntensity() ? 0u : format.greenMask,
                               format.blueMask, format.alphaMask};
    // Exactly one mask may be 0xFF and the others must be zero. RGB332 fails with three partial
    // masks, and two channels sharing the byte fail with a count of 2.
    int whole = 0, others = 0;
    for (const uint32_t mask : masks)
    {
        whole += mask == 0xFFu;
        others += mask != 0 && mask != 0xFFu;
    }
    return whole == 1 && others == 0;
}

int SetBlitVectorLevel(int level) { return s_VectorLevel.exchange(level, std::memory_order_relaxed); }

int FindKnownBlitLayout(const PixelFormat& format)
{
    const KnownBlitLayouts& known = GetKnownLayouts();
    for (int i = 0; i < kBlitKnownLayoutCount; ++i)
    {
        if (PixelFormatEquals(known.formats[i], format))
            return i;
    }
    return kBlitLayoutNone;
}

// The index is not checked: it must be 0 to 6, so kBlitLayoutNone has to be ruled out first.
const PixelFormat& GetKnownBlitLayout(int index) { return GetKnownLayouts().formats[index]; }

void InitLuminanceWeights()
{
    if (s_LuminanceWeightsReady.load(std::memory_order_acquire))
        return;
    // Concurrent first callers write the same values.
    for (int v = 0; v < 256; ++v)
    {
        // The casts truncate. For v = 255 the entries are 29, 149 and 76, which add up to 254, not
        // 255.
        s_LuminanceWeights[v][0] = uint8_t(float(v) * 0.114f);
        s_LuminanceWeights[v][1] = uint8_t(float(v) * 0.587f);
        s_LuminanceWeights[v][2] = uint8_t(float(v) * 0.299f);
    }
    // Pairs with the acquire load above: a thread that reads true also sees the filled table.
    s_LuminanceWeightsReady.store(true, std::memory_order_release);
}

const uint8_t (*GetLuminanceWeights())[3] { return s_LuminanceWeights; }

BlitChannelMap MakeBlitChannelMap(uint32_t sourceMask, uint8_t sourceTop, uint32_t destinationMask,
                                  uint8_t destinationTop)
{
    BlitChannelMap map;
    if (sourceMask == 0 || destinationMask == 0)
        return map;
    // Lines up the top bits, so at most one of the two shifts is nonzero. Red of RGB565 (mask
    // 0xF800, top bit 15) going to a byte gives d = -8, right = 8 and mask 0xF8. Full red thus
    // becomes 248, as the low bits are not filled in.
    const int d = int(destinationTop) - int(sourceTop);
    map.left = d >= 1 ? uint32_t(d) : 0;
    map.right = d < 1 ? uint32_t(-d) : 0;
    // The source mask takes the same shifts as a pixel will, so only bits that exist on both sides
    // survive.
    map.mask = ((sourceMask >> map.right) << map.left) & destinationMask;
    return map;
}

void BuildBlitPlan(BlitPlan& plan, const PixelFormat& destination, const PixelFormat& source, int kind)
{
    // Clears maps and routine left from an earlier use, so each early return below leaves row
    // null.
    plan = BlitPlan();
    plan.kind = kind;
    plan.vector = s_VectorLevel.load(std::memory_order_relaxed);
    plan.destination = destination;
    plan.source = source;
    if (destination.GetBitsPerPixel() > 32 || source.GetBitsPerPixel() > 32)
        return;
    const int sourceBytes = source.GetBytesPerPixel();
    const int destinationBytes = destination.GetBytesPerPixel();
    if (sourceBytes < 1 || destinationBytes < 1)
        return;
    const int destinationLayout = FindKnownBlitLayout(destination);
    const int sourceLayout = FindKnownBlitLayout(source);

    // Equal layouts let pixels move whole: only their size matters and no maps are needed.
    if (kind == kBlitKindScale)
    {
        plan.row = GetScaleRow(destinationBytes);
        return;
    }
    if (kind == kBlitKindBilinear)
    {
        // The general routine works on every channel as an 8-bit value.
        if (source.IsIntensity())
            plan.blue = MapToByte(source.blueMask, source.channelTopBit[kPixelChannelBlue]);
        else
        {
            plan.red = MapToByte(source.redMask, source.channelTopBit[kPixelChannelRed]);
            plan.green = MapToByte(source.greenMask, source.channelTopBit[kPixelChannelGreen]);
            plan.blue = MapToByte(source.blueMask, source.channelTopBit[kPixelChannelBlue]);
        }
        plan.alpha = MapToByte(source.alphaMask, source.channelTopBit[kPixelChannelAlpha]);
        switch (sourceLayout)
        {
        case kBlitLayoutRGB565:
        case kBlitLayoutRGB888:
        case kBlitLayoutARGB1555:
        case kBlitLayoutARGB4444:
        case kBlitLayoutARGB8888:
            plan.row = GetDedicatedBilinearRow(sourceLayout);
            break;
        default:
            // L8 and RGB332 arrive here along with unknown layouts. RGB332 has partial-byte
            // channels and so needs the general routine.
            plan.row = HasOnlyWholeByteChannels(source) || IsSingleWholeByteLayout(source)
                           ? GetWholeByteBilinearRow(sourceBytes)
                           : GetGeneralBilinearRow(sourceBytes, source.IsIntensity());
            break;
        }
        return;
    }
    if (kind != kBlitKindConvert && kind != kBlitKindConvertScale)
        return;

    const bool scale = kind == kBlitKindConvertScale;
    // Unknown layouts are -1 and L8 is 0, so this one comparison sends both to the general rule.
    if (destinationLayout > kBlitLayoutL8 && sourceLayout > kBlitLayoutL8)
    {
        plan.row = GetDedicatedConvertRow(sourceLayout, destinationLayout, scale);
        return;
    }

    // General rule. An intensity source feeds its luminance into all three colours.
    const uint32_t sourceRed = source.IsIntensity() ? source.blueMask : source.redMask;
    const uint32_t sourceGreen = source.IsIntensity() ? source.blueMask : source.greenMask;
    const uint8_t topRed = source.channelTopBit[source.IsIntensity() ? kPixelChannelBlue : kPixelChannelRed];
    const uint8_t topGreen = source.channelTopBit[source.IsIntensity() ? kPixelChannelBlue : kPixelChannelGreen];
    const uint8_t topBlue = source.channelTopBit[kPixelChannelBlue];
    if (destination.IsIntensity())
    {
        // For an intensity destination the colours stop at 8 bits, the index range of the
        // luminance table. luminanceOut then maps an 8-bit luminance onto the destination's blue
        // mask.
        plan.red = MapToByte(sourceRed, topRed);
        plan.green = MapToByte(sourceGreen, topGreen);
        plan.blue = MapToByte(source.blueMask, topBlue);
        plan.luminanceOut =
            MakeBlitChannelMap(0xFF, 7, destination.blueMask, destination.channelTopBit[kPixelChannelBlue]);
    }
    else
    {
        plan.red = MakeBlitChannelMap(sourceRed, topRed, destination.redMask,
                                      destination.channelTopBit[kPixelChannelRed]);
        plan.green = MakeBlitChannelMap(sourceGreen, topGreen, destination.greenMask,
                                        destination.channelTopBit[kPixelChannelGreen]);
        plan.blue = MakeBlitChannelMap(source.blueMask, topBlue, destination.blueMask,
                                       destination.channelTopBit[kPixelChannelBlue]);
    }
    plan.alpha = MakeBlitChannelMap(source.alphaMask, source.channelTopBit[kPixelChannelAlpha], destination.alphaMask,
                                    destination.channelTopBit[kPixelChannelAlpha]);
    // A source without alpha has an empty alpha map, so the fill supplies all the destination's
    // alpha bits, meaning opaque. It is zero if the destination has no alpha either.
    plan.alphaFill = source.alphaMask == 0 ? destination.alphaMask : 0;
    plan.row = GetGeneralConvertRow(sourceBytes, destinationBytes, destination.IsIntensity(), scale);
}
