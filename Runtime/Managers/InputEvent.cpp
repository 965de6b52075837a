/*
 * Gives InputEvent value semantics although it owns a heap string: copying and assigning duplicate
 * the command name, and the destructor frees it. No two events share one buffer, so each can be
 * deleted on its own.
 */
#include "Runtime/Managers/InputEvent.h"

#include <cstring>

namespace
{
// Null stays null, while "" becomes a one-byte buffer; the extra byte holds the terminator. The
// caller owns the result and frees it with delete[].
char* DuplicateName(const char* name)
{
    if (!name)
        return nullptr;
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    return copy;
}
} // namespace

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type),
      mousePosition{other.mousePosition[0], other.mousePosition[1]},
      delta{other.delta[0], other.delta[1]},
      button(other.button),
      modifiers(other.modifiers),
      pressure(other.pressure),
      clickCount(other.clickCount),
      character(other.character),
      keyCode(other.keyCode),
      commandName(DuplicateName(other.commandName))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    // Skips a needless duplication when an event is assigned to itself.
    if (this == &other)
        return *this;
    // Duplicated first, so that a failed allocation leaves this event intact.
    char* name = DuplicateName(other.commandName);
    delete[] commandName;
    type = other.type;
    mousePosition[0] = other.mousePosition[0];
    mousePosition[1] = other.mousePosition[1];
    delta[0] = other.delta[0];
    delta[1] = other.delta[1];
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    commandName = name;
    return *this;
}

InputEvent::~InputEvent() { delete[] commandName; }

void InputEvent::SetCommandName(const char* name)
{
    // Copied before the old text is freed, so name may point into the current command name.
    char* copy = DuplicateName(name);
    delete[] commandName;
    commandName = copy;
}
