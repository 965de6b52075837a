#pragma once
// InputEvent: one GUI input event. The mouse emulation from touches, the GUI
// event queue and the scripts' event object fill and read it field by field.
//
// Not thread-safe; an event belongs to one thread at a time.

#include <cstdint>

struct InputEvent
{
    // The type that marks an event as consumed by a script.
    static constexpr int32_t kUsed = 12;
    // The type of a fresh event.
    static constexpr int32_t kDefaultType = 11;

    int32_t type = kDefaultType;
    float mousePosition[2] = {0.0f, 0.0f}; // GUI coordinates, top-left origin
    float delta[2] = {0.0f, 0.0f};         // pointer movement since the previous event
    int32_t button = 0;
    int32_t modifiers = 0;                 // modifier-key bits
    float pressure = 0.0f;
    int32_t clickCount = 0;
    uint16_t character = 0;                // typed character (UTF-16 unit)
    uint16_t keyCode = 0;
    // Owned NUL-terminated text (operator new[]), or null.
    char* commandName = nullptr;

    InputEvent() = default;
    // Copies every field; the command name is duplicated.
    InputEvent(const InputEvent& other);
    // Frees this event's command name, then copies as the copy constructor.
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Replaces the command name with a copy of name (null: none).
    void SetCommandName(const char* name);
};
