#pragma once
// Process-wide state of the application shell: plain globals, set once at
// process start or by the lifecycle, touched only on the main thread.

// True when the device's OS version is at least 6.0, 7.0, 8.0, 8.1, 8.2; set
// by KeltoShellInit.
extern bool osVersion6Plus;
extern bool osVersion7Plus;
extern bool osVersion8Plus;
extern bool osVersion81Plus;
extern bool osVersion82Plus;

// Capabilities of the newer OS releases, all set by KeltoShellInit; their
// readers pick the newer behaviour while set.
struct ShellCapabilities
{
    bool videoTextureCache = false; // the video texture cache may be used
    bool newAccessibility = false;  // the main view's accessibility set-up
    bool newContentSizes = false;   // ad banner sizes and the system font table
};
extern ShellCapabilities g_ShellCapabilities;

// Lifecycle flags, all false at start (see KeltoAppController).
extern bool engineStartScheduled; // StartKelto has been scheduled (once per process)
extern bool graphicsReady;        // the engine's graphics-ready callback has run
extern bool gameViewShown;        // the game view is shown; the engine hears the lifecycle
extern bool applicationInactive;  // between resign-active and become-active: no frames, no presents
extern bool suppressPresent;      // frames run now are rendered but not presented
extern bool autorotationRootActive; // the autorotating root controller is in place for request 5

// Gyroscope and device-motion updates start only while set; the start-up
// feature switch clears it.
extern bool gyroscopeEnabled;

// Sets the OS version flags from a version string ("8.1"), comparing it part
// by part with each flag's version.
void SetOSVersionFlags(const char* systemVersion);

// Tests: everything above back to its start value.
void ResetShellState();
