#pragma once
// Small services of the player runtime that other subsystems call.

#include <cstdint>

class Object;

// The platform number scripts see as the current platform: 8 for this player.
constexpr int32_t kRuntimePlatformIPhonePlayer = 8;
int32_t GetRuntimePlatform();

// The object with that instance ID: 0 gives null (the persistent manager is
// not asked); an object in the instance-ID map is returned; otherwise the
// persistent manager loads it, which gives null for runtime IDs and objects it
// cannot load. Main thread.
Object* FindOrLoadObjectByInstanceID(int32_t instanceID);
