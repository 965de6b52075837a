#pragma once
// The log lines of the breakable object and of the contact logger, one per
// event: the logger is a probe for when the breakable's events arrive.

namespace Game
{
struct BreakableTexts
{
    static constexpr const char* EventA = "Breakable: trigger entered";
    static constexpr const char* EventB = "Breakable: hit";
    static constexpr const char* EventC = "Breakable: trigger left";
    static constexpr const char* EventD = "Breakable: contact ended";
};
} // namespace Game
