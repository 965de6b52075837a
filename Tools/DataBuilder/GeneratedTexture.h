#pragma once
// Textures whose pixels the data builder makes itself: a pattern drawn in
// RGBA32 and converted into the texture's format, with the mip chain built
// from it. JSON descriptions ask for one with a "pixels" object on a
// Texture2D, a Cubemap (every face shows the pattern) or a Texture3D (every
// slice does; the gradient's blue grows with the slice) (see DataBuilderJson.h).

#include <cstdint>
#include <string>

class Texture2D;
class Texture3D;

struct GeneratedTextureDescription
{
    enum class Pattern
    {
        Solid,        // colors[0] everywhere
        Checkerboard, // cells of cell x cell pixels, colors[0] in the bottom-left cell
        Gradient,     // red grows with x, green with y (bytes x * 255 / (width - 1), ...), blue 0, alpha 255
        SoftSpot,     // a round spot: every channel 255 at the centre, falling smoothly to 0 at the
                      // rim (the middle of the edge pixels) and beyond
        Panel,        // a bordered panel: colors[1] in a border cell pixels wide, colors[0] inside
    };

    int width = 0;
    int height = 0;
    int depth = 1;      // slices of a Texture3D
    int32_t format = 4; // RGBA32
    bool mipmaps = false;
    Pattern pattern = Pattern::Solid;
    int cell = 1;
    uint8_t colors[2][4] = {{255, 255, 255, 255}, {0, 0, 0, 255}};
};

// Gives texture storage of the description's size and format and fills it
// (row 0 is the bottom row). False, with error set, when the texture refuses
// the storage or the format is not one the blitter writes (compressed formats).
bool FillGeneratedTexture(Texture2D& texture, const GeneratedTextureDescription& description, std::string& error);
// The same for the slices of a volume (formats 1 to 9).
bool FillGeneratedVolume(Texture3D& texture, const GeneratedTextureDescription& description, std::string& error);
