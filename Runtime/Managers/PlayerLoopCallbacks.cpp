/*
 * Keeps one static hook record; a reset assigns into it, so references stay valid.
 */
#include "Runtime/Managers/PlayerLoopCallbacks.h"

namespace
{
PlayerLoopCallbacks s_Callbacks;
} // namespace

PlayerLoopCallbacks& GetPlayerLoopCallbacks() { return s_Callbacks; }

void ResetPlayerLoopCallbacks() { s_Callbacks = PlayerLoopCallbacks(); }
