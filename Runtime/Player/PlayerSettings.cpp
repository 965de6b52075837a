/*
 * Loads the project's player settings from serialized data and answers questions that combine
 * several stored fields. Transfer reads or writes the fields in their stored order and converts
 * numbers used by old builds, and CheckConsistency limits the values that have a fixed range. The
 * default cursor is applied once both the settings and a graphics device exist, which can happen
 * in either order, so two places try it. The object lives in the player settings slot of the
 * manager context.
 */
#include "Runtime/Player/PlayerSettings.h"

#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>

namespace
{
constexpr int32_t kStoredMetalTarget = 9000;
constexpr int32_t kMetalTarget = 4;

// Old builds stored these shell choices under other numbers.
void ConvertStoredTargets(int32_t& field, bool graphics)
{
    if (graphics)
    {
        if (field == kStoredMetalTarget)
            field = kMetalTarget;
    }
    else if (field == 2)
        field = 0;
    else if (field == 1)
        field = 6;
}
} // namespace

// Callers of the reference form need the settings to be present, since it dereferences the pointer
// unchecked. GetPlayerSettingsPtr is the one to use where they may be missing.
KELTO_IMPLEMENT_OBJECT(PlayerSettings)

PlayerSettings& GetPlayerSettings() { return *GetPlayerSettingsPtr(); }

PlayerSettings* GetPlayerSettingsPtr()
{
    // The cast is unchecked and relies on this slot holding nothing but a PlayerSettings object.
    return static_cast<PlayerSettings*>(GetManagerFromContext(ManagerContext::kPlayerSettings));
}

PlayerSettings::PlayerSettings(MemLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

PlayerSettings::~PlayerSettings() = default;

void PlayerSettings::InitializeClass()
{
    // Data saved under the first name is read into the field that Transfer now calls by the
    // second, so the second name has to match the string used there.
    RegisterRenamedField("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterRenamedField("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

void PlayerSettings::PostInitializeClass()
{
    // AwakeAfterLoad passes over the cursor while there is no graphics device; settings that woke
    // that early get their cursor here.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->ApplyDefaultCursor();
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Out-of-range data is moved to the nearest valid value instead of being rejected: a stored
    // path of 5 becomes 2 and -1 becomes 0.
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

void PlayerSettings::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // Other awake modes leave the cursor alone. The device test keeps the cursor from being
    // applied before graphics exist.
    if ((mode == 1 || mode == 2) && IsGfxDeviceCreated())
        ApplyDefaultCursor();
}

template<class TransferFunction>
void PlayerSettings::AspectRatios::Transfer(TransferFunction& transfer)
{
    // The strings are the stored names and cannot be C++ identifiers, hence the different member
    // names. Changing one breaks the match with data saved by name.
    transfer.Transfer(ratio4x3, "4:3");
    transfer.Transfer(ratio5x4, "5:4");
    transfer.Transfer(ratio16x10, "16:10");
    transfer.Transfer(ratio16x9, "16:9");
    transfer.Transfer(others, "Others");
    transfer.Align();
}

// One template serves every kind of transfer, so the order of calls is the stored layout. Moving,
// adding or removing a field shifts everything after it in data that is read by position, and
// needs matching content.
template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(androidProfiler, "AndroidProfiler");
    // Closes a run of one-byte flags, so that the next wider field starts on an aligned offset.
    // The later Align calls do the same; a flag added to a run must go before its Align.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(targetGlesGraphics, "targetGlesGraphics");
    transfer.Transfer(targetIOSGraphics, "targetIOSGraphics");
    // Converted straight after the transfer, so the rest of the code sees only current numbers.
    // The call does not depend on the direction of the transfer.
    ConvertStoredTargets(targetIOSGraphics, true);
    transfer.Transfer(targetResolution, "targetResolution");
    // A stored 1 is 6 from here on, and a stored 2 is 0; other values stay as they are.
    ConvertStoredTargets(targetResolution, false);
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    // Limited to 0 to 2 later by CheckConsistency; the mobile path on the next line is taken as
    // stored.
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(use24BitDepthBuffer, "use24BitDepthBuffer");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // This name and the next contain spaces and differ from their members; they have to stay as
    // they are to match stored data.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(enableHWStatistics, "enableHWStatistics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(stripPhysics, "stripPhysics");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(reserved, "reservedFlag");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Align();
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11ForceExclusiveMode, "d3d11ForceExclusiveMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    // A nested block with its own Transfer, which ends aligned, so no Align is needed after it
    // here.
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Align();
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(PlayerSettings)

bool PlayerSettings::GetAutorotationAllowed(int orientation) const
{
    // The numbers follow the order portrait, upside-down portrait, landscape right, landscape
    // left. Any other value logs an error and counts as not allowed.
    switch (orientation)
    {
    case 0: return allowedAutorotateToPortrait;
    case 1: return allowedAutorotateToPortraitUpsideDown;
    case 2: return allowedAutorotateToLandscapeRight;
    case 3: return allowedAutorotateToLandscapeLeft;
    default: ErrorString("orientation out of range"); return false;
    }
}

// The stored choice holds only where the hardware has sRGB textures. Elsewhere the answer is 0, so
// a project set to 1 still gets 0 there.
int PlayerSettings::GetDesiredColorSpace() const { return g_GraphicsCaps.hasSRGBTextures ? m_ActiveColorSpace : 0; }

bool PlayerSettings::IsRenderingAPIAllowed(int api) const
{
    // A target of -1 allows every API. Otherwise the target is an upper limit: with 4, APIs up to
    // 4 are allowed and 5 is refused.
    return targetIOSGraphics == -1 || targetIOSGraphics >= api;
}

int PlayerSettings::GetAudioCategory() const
{
    // Recording wins over the music override: with both flags set the result is 4, not 2.
    if (prepareIOSForRecording)
        return 4;
    return overrideIPodMusic ? 2 : 1;
}

void PlayerSettings::ApplyDefaultCursor()
{
    // Dereferencing yields null when no cursor is set or its texture is not available; the current
    // cursor is then left unchanged.
    Texture2D* texture = defaultCursor.Dereference();
    if (!texture)
        return;
    // The texture is passed as a plain Object, so the service interface does not depend on the
    // texture class.
    CallPlayerService(GetPlayerServices().setDefaultCursor, static_cast<Object*>(texture), cursorHotspot.x,
                      cursorHotspot.y);
}
