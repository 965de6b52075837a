#pragma once
// InputEvent: one thing that happens to the application from outside (a
// finger, typed text, a key, a lifecycle change, a rotation, a screen coming
// or going, an accelerometer sample, a notification, a URL, a quit), from
// SDL2 or from a JSON-lines input script. Positions are in the key window's
// points.
//
// Input script: one JSON object per line; blank lines and lines starting
// with '#' are skipped. Every object has "t" (seconds on the run loop's
// clock, never decreasing) and "type". The script is scheduled before the
// application launches, so an event at 0 s comes before the launch's own
// work at 0 s: the application is not active yet, and a touch then falls on
// whatever covers the window during start-up (the player's splash screen),
// never on the game's view; any later time (0.0001 s) finds the game's view.
//   touch       "phase" began|moved|ended|cancelled, "finger" (int), "x", "y"
//   text        "text"
//   key         "key" return|backspace|done|cancel (the on-screen keyboard)
//   keyDown, keyUp    "key": a key of the hardware keyboard, by its
//               HardwareKeyboard name ("left", "x", "escape", "left shift")
//   lifecycle   "event" resignActive|becomeActive|enterBackground|
//               enterForeground|memoryWarning|terminate
//   rotate      "orientation" 1-4 (device orientation)
//   screenConnect     "screen" (id > 0), "width", "height" (points), "scale"
//   screenDisconnect  "screen"
//   accelerometer     "x", "y", "z" (g)
//   push        "payload" (object)        localNotification "payload"
//   openURL     "url", optional "sourceApplication"
//   capture     "name": the main screen's next presented frame (the first
//               one presented at or after "t") is written as "<name>.png"
//               into the capture folder (the player's --capture DIR),
//               beside the numbered frames when those are written too. The
//               name is a plain file name: 1 to kMaxCaptureNameBytes bytes,
//               no '/', '\\' or control characters, not "." or ".." nor
//               a numbered frame's ("frame_" and digits), and used by one
//               capture of the script only. A headless run
//               without a capture folder refuses such a script at the start;
//               a window run logs each capture as not written. A capture
//               whose frame never comes (the run ends before its time, or
//               before the next frame) counts as a frame not written (the
//               player's exit status 2). With the player's --capture-every 0
//               the named captures are the only files written. Example:
//                 {"t": 12.5, "type": "capture", "name": "title"}
//   quit
// Threads: plain data; the parser is thread-safe.

#include "Platform/ShellKit/Geometry.h"
#include "Platform/ShellKit/PropertyValue.h"
#include "Platform/ShellKit/Touch.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ShellKit
{
enum class InputEventType
{
    Touch,
    Text,
    Key,
    Lifecycle,
    Rotate,
    ScreenConnect,
    ScreenDisconnect,
    Acceleration,
    RemoteNotification,
    LocalNotification,
    OpenURL,
    Quit,
    HardwareKey,
    Capture,
};

enum class LifecycleEvent
{
    ResignActive,
    BecomeActive,
    EnterBackground,
    EnterForeground,
    MemoryWarning,
    Terminate,
};

struct InputEvent
{
    double time = 0;
    InputEventType type = InputEventType::Quit;
    int finger = 0;
    TouchPhase phase = TouchPhase::Began;
    Point location;
    std::string text; // text, key name, URL, capture name
    bool pressed = false; // a hardware key: down, else up
    std::string sourceApplication;
    LifecycleEvent lifecycle = LifecycleEvent::BecomeActive;
    int orientation = 1;
    int screen = 0;
    Size size;
    double scale = 1;
    double x = 0, y = 0, z = 0;
    PropertyValue payload;
};

// The longest capture name: with ".png" and a temporary file's suffix it
// stays within a file name's 255 bytes.
constexpr size_t kMaxCaptureNameBytes = 200;

// Parses a whole script; on failure error names the line and the reason and
// events is left as it was.
bool ParseInputScript(const std::string& text, std::vector<InputEvent>& events, std::string& error);

// The largest input script read.
constexpr uint64_t kMaxInputScriptBytes = 64u << 20;
// Reads and parses the script at path: a regular file of at most
// kMaxInputScriptBytes, sized before it is read (a folder, a device or a
// pipe is refused). False with error saying why; events untouched then.
bool LoadInputScriptFile(const std::string& path, std::vector<InputEvent>& events, std::string& error);
} // namespace ShellKit
