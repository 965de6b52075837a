#pragma once
// The game's small effect and scene scripts: loggers, fades, scrollers,
// lifetimes, switches, the time-scale toggle, the rotator and the tutorial
// prompts.

namespace Game
{
void RegisterEffectsClasses();
}
