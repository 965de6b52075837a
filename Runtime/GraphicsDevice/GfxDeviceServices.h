#pragma once
// What the graphics device needs from areas above it (materials, textures,
// meshes, the rendering core, the player and the shell) comes through this
// one table. Those areas fill their entries at start-up; an entry left null
// means the service is absent, and the device skips the work. Tests install
// fakes.
//
// Set on the main thread while no device is in use (start-up, test set-up);
// read from any thread afterwards.

#include "Runtime/GraphicsDevice/GraphicsDeviceFwd.h"

#include <cstdint>

struct GfxDeviceServices
{
    // --- Texture environments (materials).
    // A new environment in the default state with an identity texture matrix,
    // one per built-in texture position (0..13).
    Shadewright::TexEnv* (*createBuiltinTexEnv)(int index) = nullptr;
    void (*destroyTexEnv)(Shadewright::TexEnv* texEnv) = nullptr;

    // --- Reloads after a lost context.
    // Parses every loaded shader again (rebuilding its programs).
    void (*reloadAllShaders)() = nullptr;
    // Every texture except render textures unloads and uploads again.
    void (*reuploadAllTextures)(bool unload, bool reload, int flags) = nullptr;
    // Makes the display current and lets every render texture release its
    // GPU surfaces.
    void (*releaseAllRenderTextures)() = nullptr;

    // --- Texture decoding (textures): one compressed level into RGBA32
    // pixels of the destination size; false when the format has no decoder.
    bool (*decompressTextureLevel)(int format, int width, int height, const uint8_t* source, int destinationWidth,
                                   int destinationHeight, uint32_t* destination) = nullptr;

    // --- CPU skinning jobs (meshes): the job body run on a worker, and the
    // release of what a job owns (also for a job that could not run).
    void (*skinMeshJob)(SkinMeshInfo* job) = nullptr;
    void (*releaseSkinJob)(SkinMeshInfo* job) = nullptr;

    // --- Rendering core.
    // Clears the current target by drawing a full-target quad.
    void (*clearWithQuad)(uint32_t clearFlags, const ColorRGBA& color) = nullptr;
    void (*setWindowRect)(const RectInt& rect) = nullptr;

    // --- Player: hands an event to every registered native rendering plugin
    // (each bracketed by the device's BeginPluginEvent / EndPluginEvent).
    void (*sendPluginRenderEvent)(int eventID) = nullptr;

    // --- Shell: hands the frame's statistics and a present request over.
    void (*presentFrameToShell)(const GfxDevice& device) = nullptr;

    // --- Materials: derives the light pre-pass support flag after a device
    // filled the capability record (UpdatePrePassSupport).
    void (*updatePrePassSupport)(GraphicsCaps& caps) = nullptr;

    // --- Property sheets (materials): the value lookups of program value
    // preparation. source receives where the value came from: 0 the sheet, 1
    // the global sheet, 2 a built-in device value, 3 no name (-1), 4 nowhere
    // (a default). The results stay valid until the sheets change. Absent
    // lookups answer the defaults with source 4.
    // One float.
    const float* (*getFloatValue)(const Shadewright::PropertySheet* sheet, int nameID, int& source) = nullptr;
    // Four floats.
    const float* (*getVectorValue)(const Shadewright::PropertySheet* sheet, int nameID, int& source) = nullptr;
    // count receives how many floats the result holds (at most wantedCount
    // when wantedCount is 16 or less).
    const float* (*getValueArray)(const Shadewright::PropertySheet* sheet, int nameID, int wantedCount, int& count,
                                  int& source) = nullptr;
    const uint64_t* (*getBufferValue)(const Shadewright::PropertySheet* sheet, int nameID, int& source) = nullptr;
    // Never null while the material system runs (a default environment for
    // source 4); dimension 5 accepts any.
    Shadewright::TexEnv* (*getTexEnv)(const Shadewright::PropertySheet* sheet, int nameID, int dimension,
                                      int& source) = nullptr;
    // Fills the per-draw record of a texture unit from an environment.
    void (*prepareTexEnvData)(Shadewright::TexEnv* texEnv, int nameID, int matrixNameID,
                              const Shadewright::PropertySheet* sheet, TextureBindingRecord& record) = nullptr;

    // --- Platform layer.
    // The graphics API the shell chose at launch: 2 OpenGL ES 2.0, 3 OpenGL
    // ES 3.0, 4 Metal; anything else is no known API.
    int (*getGraphicsApiChoice)() = nullptr;
    // Physical memory in MiB; 0 when it cannot be determined.
    int (*getPhysicalMemoryMB)() = nullptr;
    // The state of the GL context: 0 unusable, 1 usable, 2 usable and
    // recreated (every GL object is gone). Absent: always usable.
    int (*checkGraphicsContext)() = nullptr;
    // The GL context hooks: at a GL ES device's creation, makes the shell's
    // context current and sets the window rectangle (false: the shell has no
    // context); around the device's use of it on another thread, makes it
    // current or not. Absent: the caller made the context current itself.
    bool (*initGraphicsContext)(int apiLevel) = nullptr;
    void (*acquireGraphicsContext)() = nullptr;
    void (*releaseGraphicsContext)() = nullptr;
};

// The context hooks when present: the GL ES devices' ownership hand-over.
void AcquireGraphicsContextIfHooked();
void ReleaseGraphicsContextIfHooked();

// The installed table (all null until SetGfxDeviceServices).
const GfxDeviceServices& GetGfxDeviceServices();
void SetGfxDeviceServices(const GfxDeviceServices& services);

// Installs a table for a scope and restores the previous one at its end.
class ScopedGfxDeviceServices
{
public:
    explicit ScopedGfxDeviceServices(const GfxDeviceServices& services);
    ~ScopedGfxDeviceServices();
    ScopedGfxDeviceServices(const ScopedGfxDeviceServices&) = delete;
    ScopedGfxDeviceServices& operator=(const ScopedGfxDeviceServices&) = delete;

private:
    GfxDeviceServices m_Previous;
};
