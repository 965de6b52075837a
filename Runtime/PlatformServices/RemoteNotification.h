#pragma once
// RemoteNotification: one received push notification, read from its payload
// (the JSON object of the push message as a dictionary):
//
//   alertBody  "aps" -> "alert" -> "body" when "alert" is a dictionary, or
//              "aps" -> "alert" itself when it is a string; empty otherwise
//   hasAction  "aps" -> "alert" -> "show-view" (a boolean); true otherwise
//   badge      "aps" -> "badge" (an integer); 0 otherwise
//   soundName  "aps" -> "sound"; empty otherwise
//   userInfo   every top-level key other than "aps" with its value; None
//              when the payload has no such key
//
// Entries of an unexpected type are skipped and keep the defaults. Nesting is
// bounded: a user-info value nested deeper than kMaxNotificationDepth levels
// (the payload itself is level 1) is left out, with a log.
//
// Pure functions; any thread.

#include "Platform/ShellKit/PropertyValue.h"

#include <cstdint>
#include <string>

// Containers a notification may nest, the payload dictionary included.
constexpr int kMaxNotificationDepth = 32;

struct RemoteNotification
{
    std::string alertBody;
    bool hasAction = true;
    int32_t badge = 0;
    std::string soundName;
    ShellKit::PropertyValue userInfo; // None, or a dictionary
};

// False (and a log) when the payload is not a dictionary; record keeps its
// defaults then.
bool ReadRemoteNotification(const ShellKit::PropertyValue& payload, RemoteNotification& record);

// Whether value nests at most maxDepth containers (a scalar nests 0, an
// empty dictionary 1). Looks no deeper than maxDepth + 1.
bool IsNestedAtMost(const ShellKit::PropertyValue& value, int maxDepth);
