#pragma once
// The built-in textures: white, black, flat normal map, red, grey, a
// greyscale ramp, a random-rotation pattern, halo falloff, light attenuation,
// a level-of-detail dither mask (3D, only with 3D texture support) and one
// neutral default per texture dimension. They are made once, from small
// generator functions, held by instance ID, and the named ones become the
// device's built-in texture properties.
//
// Thread: main thread; InitBuiltinTextures runs at start-up once the graphics
// device exists, behind a plain once-flag.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include "Runtime/Core/Memory/MemLabel.h"

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>

class Texture;
class Texture2D;
struct Vector3f;

// Called for every pixel of the top level in row order.
using BuiltinPixelGenerator = void (*)(Texture2D& texture, uint8_t* pixel, int x, int y, int width, int height);
using BuiltinPixel16Generator = void (*)(Texture2D& texture, uint16_t* pixel, int x, int y, int width, int height);
// Called for every voxel, slice by slice and row by row.
using BuiltinVoxelGenerator = void (*)(uint8_t* pixel, int x, int y, int z, int width, int height, int depth);
// Called for every pixel of every cube face with the direction it shows.
using BuiltinCubeGenerator = void (*)(uint8_t* pixel, const Vector3f& direction);

// The makers of the built-in textures whose classes live elsewhere (volume
// textures and cube maps). Null entries: those built-ins are not made and
// their slots stay empty (texture ID 0).
struct BuiltinTextureKindMakers
{
    // A hidden volume texture without mip levels: filter mode, anisotropy 0
    // and the sampler settings applied first, then the voxels generated and
    // uploaded.
    Texture* (*createTexture3D)(int width, int height, int depth, int32_t format, int filterMode,
                                BuiltinVoxelGenerator generator) = nullptr;
    // A hidden cube map of size x size faces, generated face by face (+X, -X,
    // +Y, -Y, +Z, -Z), uploaded keeping its one level, wrap mode clamp.
    Texture* (*createCubemap)(int size, int32_t format, BuiltinCubeGenerator generator) = nullptr;
};
void SetBuiltinTextureKindMakers(const BuiltinTextureKindMakers& makers);

// Makes everything once; a second call does nothing.
void InitBuiltinTextures();
// Destroys the built-in textures and forgets them (shutdown, tests); the
// next InitBuiltinTextures makes them again from the same random seed.
void CleanupBuiltinTextures();

// Null before InitBuiltinTextures (or once the object is gone).
Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloFalloffTexture();
// The device texture of the black texture (missing lightmaps bind it); 0 before init.
TextureID GetBlackTextureID();
// Device texture of the neutral default of a dimension (2, 3, 4; 5 = any is
// the 2D one); 0 for the others and for 3 without 3D support.
TextureID GetDefaultTextureForDimension(int dimension);

// A Texture2D made from code: allocated under kMemBaseObject, constructed
// with label, runtime instance ID, reset, then woken with mode.
Texture2D* NewTexture2DFromCode(AwakeMode mode, MemLabel label);
// A hidden texture (hide flags 13, anisotropy 0) filled by generator and
// uploaded (mips regenerated first when asked).
Texture2D* CreateBuiltinTexture2D(int width, int height, int32_t format, BuiltinPixelGenerator generator,
                                  bool mipmaps);
// The same for 2-byte pixels.
Texture2D* CreateBuiltinTexture2D16(int width, int height, int32_t format, BuiltinPixel16Generator generator,
                                    bool mipmaps);
