#pragma once
// Game::NotBuilt: the body of an operation declared ahead of its own work.
// Raises System.NotImplementedException naming the operation, so a caller
// that reaches it in play fails loudly instead of doing nothing.

namespace Game
{
[[noreturn]] void NotBuilt(const char* operation);
} // namespace Game
