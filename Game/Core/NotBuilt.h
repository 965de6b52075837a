#pragma once
// An operation declared ahead of the work that gives it a body: a call
// raises the runtime's NotImplementedException naming it ("Class::Operation"),
// which the engine logs like any script error while the frame goes on.

namespace Game
{
[[noreturn]] void NotBuilt(const char* operation);
} // namespace Game
