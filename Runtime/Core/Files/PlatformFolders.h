#pragma once
// The folders the platform gives the player. On Linux there is no application
// sandbox: the player passes its --data and --home options here, and without
// them the user's XDG base folders are used.
//
// Thread safety: the setters run on the main thread at start-up, before other
// threads read the folders.

#include <string>

// The folder holding the application's "Data" folder: set by the player, else
// the folder of the running executable. No trailing '/'.
std::string GetApplicationBundlePath();
void SetApplicationBundlePath(const std::string& path);

// An application home folder (the player's --home) in place of the XDG
// folders: documents are <home>/Documents and caches <home>/Library/Caches.
// An empty path returns to the XDG folders.
void SetApplicationHomeFolder(const std::string& path);
const std::string& GetApplicationHomeFolder();

// The user's documents folder: <home>/Documents, else "kelto" under
// $XDG_DATA_HOME (an absolute path), else under ~/.local/share. Empty when
// no home folder can be found. Not created here.
std::string GetDocumentsFolder();
// The application's Library folder (data kept across runs but not user
// documents, such as the asset cache): <home>/Library, else the caches
// folder below. Empty when no home folder is known. Not created here.
std::string GetLibraryFolder();
// The user's caches folder: <home>/Library/Caches, else "kelto" under
// $XDG_CACHE_HOME, else under ~/.cache. Empty when no home folder is known.
std::string GetCachesFolder();
// The folder of the player preferences: <home>/Library/Preferences, else
// "kelto/Preferences" under $XDG_STATE_HOME, else under ~/.local/state (kept
// apart from caches, which may be cleared). Empty when no home folder is
// known. Not created here.
std::string GetPreferencesFolder();
