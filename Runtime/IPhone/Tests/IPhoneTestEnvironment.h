#pragma once
// What the platform-layer tests share, made once per process: the object
// model with the object, player-manager and scripting class lists, and the
// key-name tables.

namespace IPhoneTest
{
void StartObjectModelOnce();
} // namespace IPhoneTest
