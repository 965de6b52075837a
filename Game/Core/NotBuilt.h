#pragma once
// Game::NotBuilt: the body of an operation that another piece of the game
// declares before its own class is built. It raises the runtime's
// NotImplementedException naming the operation.

namespace Game
{
[[noreturn]] void NotBuilt(const char* operation);
} // namespace Game
