#pragma once
// Key codes and key names. Every key, mouse button and joystick button the
// player knows has a fixed code and a fixed lower-case name. The input manager
// keeps key state by code and stores the buttons of its axes by name; scripts
// ask for keys by either; the platform layer builds the names of game-controller
// buttons ("joystick 1 button 3") and turns them into codes.
//
// Codes: 0 is no key (no name). Keyboard codes 8..322 follow the SDL 1.2 key
// symbols (printable characters carry their ASCII code; upper-case letters and
// some codes have no name), 323..329 are the mouse buttons "mouse 0".."mouse 6",
// 330..569 the joystick buttons: 330 + 20 * joystick + button, named
// "joystick button B" for joystick 0 (any joystick) and "joystick J button B"
// for joysticks 1..11. 478 codes have names.
//
// Names are matched exactly: case-sensitive, no trimming.
//
// Thread: the tables are built once (BuildKeyNameTables or the first look-up,
// whichever comes first) and only read afterwards; look-ups may run on any
// thread.

#include <cstdint>
#include <string_view>

inline constexpr int32_t kKeyCodeCount = 570;
inline constexpr int32_t kNamedKeyCodeCount = 478;
inline constexpr int32_t kFirstMouseButtonKeyCode = 323;
inline constexpr int32_t kFirstJoystickButtonKeyCode = 330;
inline constexpr int32_t kJoystickButtonCount = 20; // buttons per joystick row
inline constexpr int32_t kJoystickButtonRowCount = 12; // row 0: any joystick

// Builds both tables (code to name, name to code). The input manager's class
// initialisation calls it; later calls do nothing.
void BuildKeyNameTables();

// The code of exactly this name; 0 when no key has it.
int32_t StringToKeyCode(std::string_view name);

// The name of a code; "" (never null) when the code has none, including codes
// outside 0..569. The text lives for the whole process.
const char* KeyCodeToKeyName(int32_t code);
