// The shell's life-cycle entry points: command line, the two start-ups, the
// first level, the frame and input steps, focus, pause and shutdown.

#include "Runtime/IPhone/EngineInterface.h"
#include "Runtime/Rendering/RenderLoops/ScreenshotCapture.h"

#include "Runtime/IPhone/EngineClassList.h"
#include "Runtime/IPhone/EngineInterface_Local.h"
#include "Runtime/PlatformServices/OverlayPause.h"
#include "Runtime/IPhone/PlatformServices.h"
#include "Runtime/IPhone/PlatformSettings.h"
#include "Runtime/PlatformServices/PlayerPrefs.h"
#include "Runtime/IPhone/ScreenManager.h"
#include "Runtime/PlatformServices/TouchInput.h"

#include "Runtime/IMGUI/IMGUIServices.h"
#include "Runtime/Text/TextComponentsServices.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Player/PlayerFirstLevel.h"
#include "Runtime/Player/PlayerLifecycle.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"

#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/RenderingServices.h"
#include "Runtime/Scripting/RenderingBindings/FrameRenderServices.h"

#include "Runtime/Scripting/IMGUIBindings/IMGUIBindings.h"
#include "Runtime/Scripting/PhysicsBindings/PhysicsBindings.h"
#include "Runtime/Scripting/AudioBindings/AudioBindings.h"
#include "Runtime/Scripting/AudioBindings/AudioModule.h"
#include "Runtime/Scripting/AnimationBindings/AnimationBindings.h"
#include "Runtime/Scripting/AnimationBindings/AnimatorInternalCalls.h"
#include "Runtime/Scripting/Bindings/RandomBindings.h"
#include "Runtime/Scripting/ParticlesBindings/ParticlesBindings.h"
#include "Runtime/Scripting/RenderingBindings/RenderingBindings.h"
#include "Runtime/IPhone/MediaMoviePlayer.h"
#include "Runtime/IPhone/ScreenBindings.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Shaders/ShaderAssetServices.h"

#include "Runtime/Textures/ProceduralMaterial.h"
#include "Runtime/Renderers/SpriteBatching.h"
#include "Runtime/Textures/TextureShaderServices.h"

#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Files/DataPaths.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/StartupTrace.h"

#include "ScriptingApi/KeltoEngineImage.h"

#include <cstdlib>
#include <string>

namespace
{
// Empty means no override. EngineInitNoGraphics reads it once, so the shell has to set it before
// that call; a later change moves nothing.
std::string s_DataFolderOverride;
// The shell chose an API whose device this program was built without: the
// engine runs without a device and each frame still ends with a present, so
// the shell shows its surfaces.
bool s_PresentWithoutDevice = false;

// Stands in for the present a device would have made. Both loop steps call it after PlayerLoop,
// and it does nothing unless EngineInitGraphics set the flag. The statistics are all zero because
// nothing was drawn.
void PresentWithoutDevice()
{
    if (!s_PresentWithoutDevice)
        return;
    const KeltoFrameStats stats = {};
    KeltoNotifyPresent(&stats);
}

// The runtime is given the managed folder as both its configuration and its
// data directory, with the program path as its only argument.
bool StartScriptingRuntime(const std::string& managedFolder)
{
    // The array always has one valid entry, so the count of 1 passed below holds even when
    // EngineParseCommandLine received no arguments.
    const char* const arguments[] = {GetArgc() > 0 ? GetArgv()[0] : ""};
    RegisterKeltoEngineImage();
    RegisterGameImageFromStartupList();
    return InitializeScriptingRuntime(managedFolder, managedFolder.c_str(), 1, arguments);
}

// Applies the project's orientation settings: first the set of allowed orientations, then the
// starting one. Without a screen manager nothing is applied.
void SetUpScreenManagerFromSettings()
{
    ScreenManager* screen = GetScreenManager();
    if (!screen)
        return;
    const PlatformPlayerSettings& settings = GetPlatformPlayerSettings();
    // The right landscape flag goes before the left one. Keep that order when editing the list.
    screen->EnableOrientationsFromPlayerSettings(
        settings.allowedAutorotateToPortrait, settings.allowedAutorotateToPortraitUpsideDown,
        settings.allowedAutorotateToLandscapeRight, settings.allowedAutorotateToLandscapeLeft);
    // Setting 4 is autorotation; 0..3 name one orientation.
    constexpr int32_t kAutoRotationSetting = 4;
    // Settings and requests number autorotation differently: setting 4 becomes request 5. A fixed
    // setting, for example 2, is handed on unchanged and SetOrientationFromDefault translates it.
    if (settings.defaultScreenOrientation == kAutoRotationSetting)
        screen->SetRequestedOrientation(5);
    else
        screen->SetOrientationFromDefault(settings.defaultScreenOrientation);
}

// The graphics back ends built into the player, with the program makers
// their renderers use.
void RegisterGraphicsBackEnds()
{
    RegisterGlslProgramFactoryGLES();
    RegisterGfxDeviceGLES20();
    RegisterGfxDeviceGLES30();
    // Made only when the shell has a Metal device (none exists here unless
    // a test installs the fake).
    RegisterGfxDeviceMetal();
}

// With no input manager the answer is no, so the loop step goes on running.
bool IsQuitRequested()
{
    const InputManager* input = GetInputManager();
    return input && input->GetQuitRequested();
}
// Null when there are no quality settings or their level list is empty. The list is checked before
// GetCurrent is called, and each caller supplies its own fallback for null.
const QualitySetting* CurrentQualityLevel()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality && !quality->GetLevels().empty() ? &quality->GetCurrent() : nullptr;
}

// What the render loops and shadows read of the current quality level.
void InstallQualityRenderingServices()
{
    // Works on a copy of the installed table and puts it back at the end, so entries set by others
    // survive. Starting from an empty table would drop them.
    RenderingServices services = GetRenderingServices();
    // Each getter looks the level up again when it is called and keeps no pointer, so a change of
    // quality level shows at the next question.
    services.getShadows = [] {
        const QualitySetting* level = CurrentQualityLevel();
        return level ? level->shadows : 0;
    };
    services.getShadowDistance = [] {
        const QualitySetting* level = CurrentQualityLevel();
        // Without a level the distance is 15, but the shadow setting above then falls back to 0.
        // The projection and cascade getters fall back to 1 rather than 0.
        return level ? level->shadowDistance : 15.0f;
    };
    services.getShadowResolution = [] {
        const QualitySetting* level = CurrentQualityLevel();
        return level ? level->shadowResolution : 0;
    };
    services.getShadowProjection = [] {
        const QualitySetting* level = CurrentQualityLevel();
        return level ? level->shadowProjection : 1;
    };
    services.getShadowCascades = [] {
        const QualitySetting* level = CurrentQualityLevel();
        return level ? level->shadowCascades : 1;
    };
    services.getPixelLightCount = [] {
        const QualitySetting* level = CurrentQualityLevel();
        return level ? level->pixelLightCount : 0;
    };
    SetRenderingServices(services);
}
} // namespace

// Ends in std::exit, which is why the start-up functions carry no return after calling it.
[[noreturn]] void ExitWithStartupFailure(const char* what)
{
    ConsolePrintf("   %s\n", what);
    PlayerShutdown(true, true);
    RuntimeStaticCleanup();
    std::exit(1);
}

// Needed before the other start-up steps: it sets up the runtime's statics and stores the
// arguments from which StartScriptingRuntime later takes the program path. It reports true
// whatever the arguments are.
bool EngineParseCommandLine(int argc, const char* const* argv)
{
    // The counterpart of RuntimeStaticCleanup, which runs on the failure, quit and shutdown paths.
    RuntimeStaticInitialize();
    SetupArgv(argc, argv);
    return true;
}

// Null clears an earlier override, which brings back the "Data" folder inside the bundle.
void EngineSetDataFolder(const char* path) { s_DataFolderOverride = path ? path : ""; }

void EngineSetRandomSeed(uint32_t seed) { SeedScriptingRandom(seed); }

void EngineSetHomeFolder(const char* path) { SetApplicationHomeFolder(path ? path : ""); }

// The first start-up, up to the point where a device is needed. Paths come first, then the
// scripting runtime, the internal calls and services, and last the engine itself. A failure in the
// runtime or the engine ends the process instead of returning.
void EngineInitNoGraphics(const char* bundlePath)
{
    const std::string bundle = bundlePath ? bundlePath : "";
    SetApplicationBundlePath(bundle);
    // With a bundle at /Apps/Game the data folder is /Apps/Game/Data and the assemblies are looked
    // for in /Apps/Game/Data/Managed. With an override of /Other they are looked for in
    // /Other/Managed and the bundle path plays no part.
    const std::string dataFolder =
        s_DataFolderOverride.empty() ? AppendPathName(bundle, "Data") : s_DataFolderOverride;
    SetDataFolder(dataFolder);
    // Opened ahead of the first step that can fail, because the failure path shuts the player down
    // and that writes the preferences.
    PlayerPrefs::OpenStore();
    if (!StartScriptingRuntime(AppendPathName(dataFolder, "Managed")))
        ExitWithStartupFailure("Aotrun intialization failed");
    StartupTraceMark("scripting runtime started");
    // The internal calls are registered once the runtime is up and before
    // PlayerInitEngineNoGraphics starts the engine on top of it.
    RegisterRenderingInternalCalls();
    RegisterPhysicsInternalCalls();
    RegisterIMGUIInternalCalls();
    RegisterAudioInternalCalls();
    RegisterAnimationInternalCalls();
    RegisterAnimatorInternalCalls();
    RegisterParticlesInternalCalls();
    RegisterScreenInternalCalls();
    InstallPlatformServices();
    // A factory that is already installed is kept; the media player is only the default.
    if (!GetMoviePlayerFactory())
        SetMoviePlayerFactory(&MakeMediaMoviePlayer);
    InstallAudioModule();
    InstallTextureShaderServices();
    InstallShaderAssetServices();
    InstallIMGUIServices();
    InstallTextComponentsServices();
    InstallFrameRenderServices();
    InstallQualityRenderingServices();
    InstallSpriteBatching();
    InstallProceduralServices();
    SetQualityPassOptionsSource([] {
        const QualitySettings* quality = GetQualitySettingsPtr();
        return quality && quality->GetCurrent().softVegetation ? 1 : 0;
    });
    // Two sources: the bone weights per vertex, then whether skinning runs on the GPU. Without
    // settings they answer 4 weights and no GPU skinning. Both are asked through functions, so
    // later changes to the settings are seen.
    SkinnedMeshRenderer::SetSettingsSource(
        [] {
            const QualitySettings* quality = GetQualitySettingsPtr();
            return quality ? int(quality->GetCurrent().blendWeights) : 4;
        },
        [] {
            const PlayerSettings* settings = GetPlayerSettingsPtr();
            return settings && settings->gpuSkinning;
        });
    // Only the function's address is handed over here. It must be in place before the engine
    // start-up below.
    SetPlayerClassList(&RegisterAllClassCallbacks);
    StartupTraceMark("engine services installed");
    if (!PlayerInitEngineNoGraphics(dataFolder, bundle))
        ExitWithStartupFailure("engine intialization failed");
    // Left until the engine has started successfully, as it needs the screen manager and does
    // nothing without one.
    SetUpScreenManagerFromSettings();
}

void EngineInitGraphics()
{
    // API 0: the shell has nothing to render into; the engine runs without
    // a device (every device step of the loop is skipped).
    const int api = KeltoSelectedRenderingAPI();
    s_PresentWithoutDevice = false;
    // The back ends have to be registered before InitializeGfxDevice, which makes its device from
    // them.
    RegisterGraphicsBackEnds();
    const bool deviceMade = InitializeGfxDevice();
    StartupTraceMark("graphics device made");
    if (!deviceMade && api != kKeltoApiNone)
    {
        // A registered device for the chosen API means that making it failed, which is fatal.
        // Otherwise the player simply lacks that API and goes on undrawn.
        if (HasGfxDeviceForApiChoice(api))
            ExitWithStartupFailure("gfx device intialization failed");
        ConsolePrintf("No graphics device for rendering API %d is built into this player: frames are not drawn\n", api);
        s_PresentWithoutDevice = true;
    }
    // The shell is told even when there is no device, so this notice does not prove that one
    // exists.
    KeltoNotifyGfxInited();
    if (!PlayerInitEngineGraphics())
        ExitWithStartupFailure("gfx intialization failed");
    KeltoStartMotionUpdates();
    InitTouchInput();
}

void EngineStartFirstLevel()
{
    PlayerStartFirstLevel();
    // The frame statistics start only after the first level has been started. Without a device
    // there are none to start.
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->BeginFrameStats();
}

void EnginePlayerLoopStep()
{
    if (GetPlayerPause() != kPlayerRunning)
        return;
    PlayerLoop();
    PresentWithoutDevice();
    PlayerPrefs::SaveIfDue();
    // A script asked to quit and nobody cancelled during the frame: from here
    // the quit is forced, a cancel in "OnApplicationQuit" no longer stops it.
    if (IsQuitRequested())
    {
        // The player is shut down before the static clean-up, since its objects still rely on the
        // runtime's statics while they go. Every path that ends the engine keeps this order.
        PlayerShutdown(true, true);
        RuntimeStaticCleanup();
        std::exit(0);
    }
}

// Unlike EnginePlayerLoopStep this has no pause check, so it also draws a frame while the player
// is paused. It saves no preferences and does not act on a quit request, so it always returns to
// the shell.
void EnginePlayerLoopStepNoQuit()
{
    PlayerLoop();
    PresentWithoutDevice();
}

void EngineUpdateInput()
{
    // While the player is not running, neither sensors nor touches are taken over into a frame.
    if (GetPlayerPause() != kPlayerRunning)
        return;
    KeltoReadMotionSensors();
    LatchInputFrame();
}

void EngineSetFocus(bool focus) { SetPlayerFocus(focus); }

void EngineSetPaused(bool paused)
{
    ApplyShellPause(paused ? kPlayerPaused : kPlayerRunning);
    // The preferences are written on resuming as well as on pausing, in both cases after the new
    // state has been applied.
    CallPlayerService(GetPlayerServices().writePlayerPreferences);
}

void EngineOverlayShown(bool pausing) { BeginOverlayPause(pausing); }
void EngineOverlayClosed(bool pausing) { EndOverlayPause(pausing); }

// Not the exact opposite of the test in the loop step: that one stops for any state other than
// kPlayerRunning, this one answers true for kPlayerPaused alone.
bool EngineIsPaused() { return GetPlayerPause() == kPlayerPaused; }

void EngineShutdown()
{
    // A screenshot still being written is finished first.
    WaitForScreenshotWriter();
    // The same ending as a quit, except that the process lives on and control returns to the
    // shell.
    PlayerShutdown(true, true);
    RuntimeStaticCleanup();
}
