#pragma once
// PlayerSettings: the global manager (class 129, context slot 0) that holds
// the product's identity, the default screen orientation and the orientations
// the device may rotate to, the display-buffer depths, the graphics and
// resolution targets of the shell, the accelerometer rate, the audio category
// flags, the default cursor and the run-in-background flag. Most fields are
// only stored: they are read and written in their place so a file round-trips.
//
// Stored conversions: a "targetIOSGraphics" of 9000 reads as 4; a
// "targetResolution" of 2 reads as 0 and 1 as 6 (every transfer converts the
// held value right after passing the field; the write pass writes it first).
//
// Thread: main thread only.

#include "Runtime/Objects/GlobalGameManager.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/Vector2f.h"

#include <cstdint>
#include <string>

class Texture2D;

class PlayerSettings : public GlobalGameManager
{
    KELTO_DECLARE_OBJECT(PlayerSettings, GlobalGameManager)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // The defaults of a new object ("com.Company.ProductName", all aspect
    // ratios on, every orientation allowed...).
    PlayerSettings(MemLabel label, ObjectCreationMode mode);
    ~PlayerSettings() override;

    // Records the former names of the web screen size fields.
    static void InitializeClass();
    // After graphics start-up: applies the default cursor of the loaded
    // settings, when there are any.
    static void PostInitializeClass();

    // Rendering path kept in 0..2, colour space in 0..1 (no message).
    void CheckConsistency() override;
    // Load modes 1 and 2 with a graphics device: applies the default cursor.
    void AwakeAfterLoad(AwakeMode mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Index 0 portrait, 1 upside down, 2 landscape right, 3 landscape left;
    // any other logs "orientation out of range" and answers false.
    bool GetAutorotationAllowed(int orientation) const;
    // "m_ActiveColorSpace" when the device reads and writes sRGB, else 0.
    int GetDesiredColorSpace() const;
    int GetMobileRenderingPath() const { return m_MobileRenderingPath; }
    // Whether the shell may use rendering API number api: "targetIOSGraphics"
    // is -1 (any) or at least api.
    bool IsRenderingAPIAllowed(int api) const;
    // The audio kit's category (4 recording, 2 override music, else 1) and
    // whether other audio mixes in (true when not overriding music).
    int GetAudioCategory() const;
    bool GetAudioMixWithOthers() const { return !overrideIPodMusic; }
    // Hands the default cursor and its hotspot to the cursor service when the
    // texture resolves (loading it when needed); a null texture changes nothing.
    void ApplyDefaultCursor();

    struct AspectRatios
    {
        static constexpr const char* kTypeName = "AspectRatios";
        static constexpr bool kMightContainPPtr = false;
        bool ratio4x3 = true;
        bool ratio5x4 = true;
        bool ratio16x10 = true;
        bool ratio16x9 = true;
        bool others = true;

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    bool androidProfiler = false;
    int32_t defaultScreenOrientation = 4;
    int32_t targetDevice = 2;
    int32_t targetGlesGraphics = 1;
    int32_t targetIOSGraphics = -1;
    int32_t targetResolution = 0;
    int32_t accelerometerFrequency = 60;
    std::string companyName;
    std::string productName;
    PPtr<Texture2D> defaultCursor;
    Vector2f cursorHotspot{0.0f, 0.0f};
    int32_t defaultScreenWidth = 1024;
    int32_t defaultScreenHeight = 768;
    int32_t defaultScreenWidthWeb = 960;
    int32_t defaultScreenHeightWeb = 600;
    int32_t m_RenderingPath = 1;
    int32_t m_MobileRenderingPath = 1;
    int32_t m_ActiveColorSpace = 0;
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    bool m_UseDX11 = true;
    bool m_Stereoscopic3D = false;
    int32_t iosShowActivityIndicatorOnLoading = -1;
    int32_t androidShowActivityIndicatorOnLoading = -1;
    int32_t displayResolutionDialog = 1;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool use24BitDepthBuffer = true;
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool overrideIPodMusic = false;
    bool prepareIOSForRecording = false;
    bool enableHWStatistics = true;
    bool usePlayerLog = true;
    bool stripPhysics = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool reserved = false; // kept in its place, never read
    bool gpuSkinning = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    int32_t macFullscreenMode = 2;
    int32_t d3d9FullscreenMode = 1;
    bool d3d11ForceExclusiveMode = false;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    int32_t videoMemoryForVertexBuffers = 0;
    AspectRatios m_SupportedAspectRatios;
    std::string iPhoneBundleIdentifier = "com.Company.ProductName";
    bool metroEnableIndependentInputSource = false;
    bool metroEnableLowLatencyPresentationAPI = false;

    // Not stored: nothing in the player sets it; scripts read it as the
    // application's absolute URL.
    std::string absoluteURL;
};

// The settings of context slot 0; callers use it only after the global
// managers are loaded.
PlayerSettings& GetPlayerSettings();
// The same, null while none is loaded.
PlayerSettings* GetPlayerSettingsPtr();
