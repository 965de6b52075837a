#pragma once
// The player's three data folders: the data folder it loads levels from, the
// persistent data folder where saves and preferences go, and the temporary
// cache folder. Main thread at start-up for the setter; the getters may be
// called from any thread afterwards.

#include <string>

// The data folder: the one set with SetDataFolder (the player's --data), else
// the application bundle path joined with "Data".
std::string GetDataFolder();
// An empty path returns to the bundle's "Data" folder.
void SetDataFolder(const std::string& path);

// The documents folder, created with its missing parents; empty when the
// platform gives none or it cannot be created. No trailing '/'.
std::string GetPersistentDataPath();
// The same with the caches folder.
std::string GetTemporaryCachePath();
