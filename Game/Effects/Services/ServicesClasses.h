#pragma once
// The game's services: the start-up script, persistent and self-removing
// objects, the leaderboard manager and the notice panel.

namespace Game
{
void RegisterServicesClasses();
}
