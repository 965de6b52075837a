#pragma once
// What the shader runtime needs from areas beside and above it (textures and
// render textures, the rendering core's current camera and fog, the player
// settings, shader assets and materials) comes through this one table. Those
// areas fill their entries at start-up; an entry left null means the service
// is absent, and the runtime skips the work or uses the default named beside
// the entry. Tests install fakes.
//
// Set on the main thread at start-up (or in a test's set-up); read on the main
// thread afterwards.

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShadersFwd.h"

#include <cstdint>

// What a texture environment reads of a texture.
struct ShaderTextureInfo
{
    TextureID textureID;
    int dimension = kTexDim2D;   // TextureDimension
    float texelWidth = 1;        // negative: stored upside down
    float texelHeight = 1;
    int dataWidth = 1;           // the image's size
    int dataHeight = 1;
    float uvScaleX = 1;
    float uvScaleY = 1;
    float mipBias = 0;
};

// What a grab pass reads of the camera that renders now.
struct ShaderGrabCamera
{
    float pixelX = 0, pixelY = 0, pixelWidth = 0, pixelHeight = 0; // the camera's pixel rectangle
    bool hdr = false;             // renders in high dynamic range this frame
    Matrix4x4f projection;        // the camera's projection matrix
};

struct ShaderRuntimeServices
{
    // --- Textures. Absent: a texture reads as 2D, 1 x 1, texel size (1, 1).
    void (*describeTexture)(const Texture* texture, ShaderTextureInfo& out) = nullptr;
    // Appends env to the texture's user list; the texture answers through
    // env->SetTextureBackReference(texture, index). Absent: the environment
    // keeps the texture without an index.
    void (*addTexEnvUser)(Texture* texture, Shadewright::TexEnv* env) = nullptr;
    // Takes env out of the list at index (the last user moves there) and
    // answers env->SetTextureBackReference(nullptr, 0).
    void (*removeTexEnvUser)(Texture* texture, Shadewright::TexEnv* env, int index) = nullptr;
    // The device texture of the default texture of a dimension code (0..5);
    // absent: 0.
    TextureID (*getDefaultTextureID)(int dimension) = nullptr;
    void (*setTextureFilterMode)(Texture* texture, int mode) = nullptr;
    // Makes the vertical texel size's sign fit the device's render-target
    // orientation.
    void (*updateTexelSizeSign)(Texture* texture, bool forRenderTarget) = nullptr;

    // --- Render textures (grab passes).
    // The render texture the device renders into and its size; null for the
    // back buffer.
    Texture* (*getActiveRenderTexture)(int& width, int& height) = nullptr;
    // A temporary render texture (width, height, depth code, format, flags,
    // read/write mode, anti-aliasing); null when none can be had.
    Texture* (*getTemporaryRenderTexture)(int width, int height, int depth, int format, uint32_t flags,
                                          int readWrite, int antiAliasing) = nullptr;
    void (*releaseTemporaryRenderTexture)(Texture* texture) = nullptr;
    // Copies the rectangle of the active colour target into the texture.
    void (*grabPixels)(Texture* texture, int x, int y, int width, int height) = nullptr;

    // --- Rendering core.
    // False when no camera renders now.
    bool (*getCurrentCamera)(ShaderGrabCamera& out) = nullptr;
    // The scene's fog mode (FogMode) for passes that leave it to the scene;
    // absent: 0 (no fog).
    int (*getSceneFogMode)() = nullptr;

    // --- Player settings: 0 gamma, 1 linear, -1 no settings (absent: -1).
    int (*getActiveColorSpace)() = nullptr;

    // --- Shader assets: the runtime form of the error shader, or null.
    Shadewright::RuntimeShader* (*getErrorShader)() = nullptr;

    // --- Materials: a texture used by the material's sheet changed its mip
    // bias or UV scale.
    void (*materialPropertiesChanged)(Kelto::Material* material) = nullptr;
};

const ShaderRuntimeServices& GetShaderRuntimeServices();
void SetShaderRuntimeServices(const ShaderRuntimeServices& services);

// Installs a table for a scope and restores the previous one at its end.
class ScopedShaderRuntimeServices
{
public:
    explicit ScopedShaderRuntimeServices(const ShaderRuntimeServices& services);
    ~ScopedShaderRuntimeServices();
    ScopedShaderRuntimeServices(const ScopedShaderRuntimeServices&) = delete;
    ScopedShaderRuntimeServices& operator=(const ScopedShaderRuntimeServices&) = delete;

private:
    ShaderRuntimeServices m_Previous;
};

// Answers through the table, with the defaults above.
ShaderTextureInfo DescribeTexture(const Texture* texture);
int GetShaderActiveColorSpace();
