#pragma once
// What the player's life cycle and frame loop need from neighbours that are
// not part of the player runtime (textures, rendering, shaders, GUI, audio,
// particles, meshes, networking, the platform layer and the shell) comes
// through this one table. Each neighbour fills its entries when it starts; an
// entry left null means the neighbour is absent and the step is skipped (an
// entry that answers something has the default named beside it). Tests
// install recorders.
//
// The graphics device itself is not here: the loop drives whatever device
// GetGfxDeviceNoCheck gives (GfxDeviceSetup.h), and skips device work without one.
//
// Set on the main thread while no frame runs (start-up, shutdown, a test's
// set-up); read by the main thread.

#include <cstdint>

class Object;
struct InputEvent;

struct PlayerServices
{
    // --- Textures.
    // Lets the procedural-texture worker run and frees its finished requests.
    void (*updateProceduralTextures)() = nullptr;
    // The temporary render-texture pool: created at engine start, destroyed at
    // clean-up; releases the textures not used during the last unusedFrames
    // frames (15 every frame, 0 at clean-up: every unused one).
    void (*createTemporaryRenderTexturePool)() = nullptr;
    void (*destroyTemporaryRenderTexturePool)() = nullptr;
    void (*releaseUnusedTemporaryRenderTextures)(int32_t unusedFrames) = nullptr;

    // --- Screen manager (platform layer): created at engine start, destroyed
    // at clean-up.
    void (*createScreenManager)() = nullptr;
    void (*destroyScreenManager)() = nullptr;
    // Screen size in pixels; the cursor test is skipped without it.
    bool (*getScreenSize)(int32_t* width, int32_t* height) = nullptr;
    void (*setCursorInsideWindow)(bool inside) = nullptr;
    // Pausing: the cursor is outside the window and not locked.
    void (*releaseCursor)() = nullptr;
    // Quitting: the cursor is shown, outside the window and not locked.
    void (*resetCursor)() = nullptr;
    // Applies a pending resolution or full-screen change (once per frame).
    void (*applyPendingResolution)() = nullptr;
    // Requests the pending resolution again, or the current one where nothing
    // is pending (quality settings, after a change of anti-aliasing or vsync).
    void (*reapplyResolution)() = nullptr;
    // The default cursor: texture and hotspot (pixels of the texture) become
    // the current and the default cursor (player settings).
    void (*setDefaultCursor)(Object* texture, float hotspotX, float hotspotY) = nullptr;

    // --- Rendering core.
    // Frame start: became-invisible notifications; this frame's visibility
    // becomes last frame's.
    void (*beginRendererVisibilityFrame)() = nullptr;
    // Finishes the particle jobs it waits for and refreshes the scene data of
    // renderers marked dirty.
    void (*refreshDirtyRenderers)() = nullptr;
    // Every camera that renders into a texture, then every on-screen camera.
    void (*renderCameras)() = nullptr;
    // The frame's global intermediate renderers go (after the frame render).
    void (*clearFrameIntermediateRenderers)() = nullptr;
    // The per-frame update of every renderer of the scene (after presenting).
    void (*updateAllRenderers)() = nullptr;
    // The graphics-initialised notifications (at the end of graphics start-up).
    void (*notifyGraphicsInitialized)() = nullptr;

    // --- Shaders and materials.
    void (*initializeGlobalShaderProperties)() = nullptr;
    // Loads the built-in error shader ("Internal-ErrorShader.shader").
    void (*loadErrorShader)() = nullptr;
    // Why this GPU cannot run the content; null or "" (the default): it can.
    const char* (*checkGPUSupport)() = nullptr;
    // The shaders queued for a reset during the frame (end of frame).
    void (*processQueuedShaderResets)() = nullptr;
    void (*resetShaderState)() = nullptr;
    // The graphics-side clean-up of shaders and render state.
    void (*cleanupShaders)() = nullptr;
    // Every material still alive releases its GPU resources.
    void (*releaseMaterialGPUResources)() = nullptr;

    // --- Level of detail: the level-of-detail manager takes the bias and the
    // maximum level; absent while no such manager exists.
    void (*setLODSettings)(float bias, int32_t maximumLevel) = nullptr;

    // --- Built-in resources: fills the built-in resource table.
    void (*initializeBuiltinResources)() = nullptr;

    // --- Fonts, text and the immediate-mode GUI.
    // Advances the frame counter that glyphs in use are stamped with.
    void (*advanceFontFrameCounter)() = nullptr;
    void (*createIMGUIManager)() = nullptr;
    void (*destroyIMGUIManager)() = nullptr;
    // Frees cached text meshes not used during the last unusedFrames frames (5).
    void (*trimTextMeshCache)(int32_t unusedFrames) = nullptr;
    void (*freeTextMeshCache)() = nullptr;
    // Delivers the queued input events to the GUI behaviours.
    void (*processGUIInputEvents)() = nullptr;
    // Whether the last GUI event dispatch consumed the event (default false).
    bool (*wasGUIEventConsumed)() = nullptr;
    // The GUI repaint pass (while rendering, after the canvas overlays).
    void (*repaintGUI)() = nullptr;
    // The input event queue drops this frame's events (end of frame).
    void (*dropInputEvents)() = nullptr;
    // Appends a copy of an event to the input event queue (the platform's
    // mouse emulation; an event of type 11 is ignored).
    void (*enqueueInputEvent)(const InputEvent& event) = nullptr;
    // Scripts' GUI events: takes the oldest queued event into out (false,
    // out unchanged, when the queue is empty or absent); makes event the GUI
    // state's current event; the type as the GUI state lets scripts (control
    // ID -1) or the control with that ID see it (absent: the stored type).
    bool (*popInputEvent)(InputEvent& out) = nullptr;
    void (*setCurrentGUIEvent)(InputEvent* event) = nullptr;
    int32_t (*guiEventTypeFor)(const InputEvent& event, int32_t controlID) = nullptr;
    // The GUI's default font becomes the built-in "Arial.ttf".
    void (*setDefaultGUIFont)() = nullptr;

    // --- Audio (the audio module object).
    void (*audioSetPause)(bool paused) = nullptr;
    void (*audioFixedUpdate)() = nullptr;
    void (*audioUpdate)() = nullptr;
    void (*audioUpdateVideoTextures)() = nullptr;
    void (*audioStopVideoTextures)() = nullptr;

    // --- Particles: the particle systems' update jobs begin and end; the
    // legacy emitters update.
    void (*beginParticleUpdate)() = nullptr;
    void (*endParticleUpdate)() = nullptr;
    void (*updateLegacyParticleEmitters)() = nullptr;

    // --- Level loading: what a level change asks of the neighbours.
    // Texture uploads queued by other threads are done now (textures).
    void (*performQueuedTextureUploads)() = nullptr;
    // After the level's objects are integrated: waits until its procedural
    // textures are generated (textures).
    void (*waitForProceduralGeneration)() = nullptr;
    // The on-screen keyboard is hidden (platform layer).
    void (*hideKeyboard)() = nullptr;
    // The audio module's video textures learn that the level changes.
    void (*audioPauseVideoTexturesForLevelChange)() = nullptr;
    // The physics manager applies its settings to the physics scene again.
    void (*reapplyPhysicsSettings)() = nullptr;
    // The current quality level is applied again (quality settings).
    void (*applyCurrentQualityLevel)() = nullptr;
    // Lightmaps (rendering core), for merging an added level's lightmaps: a
    // lightmap-settings object's mode (0 single, 1 dual, 2 directional,
    // 3 RNM) and lightmap count; appending loaded's lightmaps to current's; a
    // component's lightmap index (false: not a renderer, or no valid index)
    // and setting it; whether a script behaviour runs the built-in script
    // "Terrain". Without getLightmapCount nothing is merged.
    int32_t (*getLightmapsMode)(Object& settings) = nullptr;
    int32_t (*getLightmapCount)(Object& settings) = nullptr;
    void (*appendLightmaps)(Object& current, Object& loaded) = nullptr;
    bool (*getRendererLightmapIndex)(Object& component, int32_t* index) = nullptr;
    void (*setRendererLightmapIndex)(Object& component, int32_t index) = nullptr;
    bool (*isTerrainScript)(Object& behaviour) = nullptr;

    // --- Meshes: skinned meshes are skinned for the frame.
    void (*skinMeshes)() = nullptr;

    // --- Networking: the frame update of the network manager and then of the
    // master-server interface (each if it exists); their quit step.
    void (*updateNetworkManagers)() = nullptr;
    void (*networkQuit)() = nullptr;

    // --- Platform layer and shell.
    // Delivers the raised shell events (displays updated, ad banners).
    void (*raisePendingShellEvents)() = nullptr;
    // Delivers the queued native-plugin messages to their game objects.
    void (*deliverNativePluginMessages)() = nullptr;
    // The leaderboard service's per-frame update.
    void (*updateLeaderboardService)() = nullptr;
    // The hardware-statistics report: started at graphics start-up, its
    // request released at shutdown.
    void (*startHardwareStatistics)() = nullptr;
    void (*releaseHardwareStatistics)() = nullptr;
    // Player preferences written to storage (at shutdown).
    void (*writePlayerPreferences)() = nullptr;
    // Touches reset, acceleration events dropped, orientation notifications ended.
    void (*shutdownTouchInput)() = nullptr;
    // The scripts' target frame rate changed (frames per second).
    void (*notifyFramerateChange)(int32_t framesPerSecond) = nullptr;

    // --- Screenshots: stops the screenshot writer thread.
    void (*stopScreenshotWriter)() = nullptr;
};

// Calls a service entry with its arguments when it is set.
template<class Function, class... Arguments>
void CallPlayerService(Function function, Arguments... arguments)
{
    if (function)
        function(arguments...);
}

// The installed table (all null until SetPlayerServices).
const PlayerServices& GetPlayerServices();
void SetPlayerServices(const PlayerServices& services);

// Installs a table for a scope and restores the previous one at its end.
class ScopedPlayerServices
{
public:
    explicit ScopedPlayerServices(const PlayerServices& services);
    ~ScopedPlayerServices();
    ScopedPlayerServices(const ScopedPlayerServices&) = delete;
    ScopedPlayerServices& operator=(const ScopedPlayerServices&) = delete;

private:
    PlayerServices m_Previous;
};
