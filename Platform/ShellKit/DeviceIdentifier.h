#pragma once
// The device's unique identifier as applications see it: the vendor
// identifier of the device profile on systems of 7.0 and later; before, a
// random identifier made once per install (32 lower-case hex digits) and
// kept in the standard user defaults. (Older systems derived it from the
// network hardware address; an install identifier tells installs apart
// without handing out a fact about the user's machine.)
//
// Threads: main thread.

#include <string>

namespace ShellKit
{
// The user-defaults key of the per-install identifier; its "@" keeps it apart
// from every player-preference key (those have "@" replaced).
extern const char kInstallIdentifierKey[];

// Empty when no identifier could be made.
std::string DeviceUniqueIdentifier();
// The install identifier alone (made and kept on first use).
std::string InstallIdentifier();
} // namespace ShellKit
