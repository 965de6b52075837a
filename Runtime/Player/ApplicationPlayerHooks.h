#pragma once
// Gives the scripts' Application calls (Runtime/Scripting/Bindings/
// ApplicationBindings.h) the player's levels, level loads, target frame rate
// and pause. The engine start-up installs them; tests may call it directly.
//
// Thread: main thread.

void InstallApplicationPlayerHooks();
