#pragma once
// What the shell hands over about notifications before the engine's
// notification services take it: local and remote notifications in arrival
// order, the push device token and the last registration error.
//
// Threads: main thread only.

#include "Platform/ShellKit/PropertyValue.h"

#include <string>
#include <vector>

struct ShellNotifications
{
    std::vector<ShellKit::PropertyValue> local;
    std::vector<ShellKit::PropertyValue> remote;
    std::string deviceToken; // raw bytes
    std::string registrationError;
};

// Kept at most kMaxQueuedNotifications of each kind: the oldest go first.
const size_t kMaxQueuedNotifications = 64;

ShellNotifications& GetShellNotifications();
