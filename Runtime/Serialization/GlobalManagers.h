#pragma once
// Loading the global managers from the global-managers file at start-up, and
// reassigning the managers after a level load.
//
// Start-up: PlayerPreloadGlobalManagers("mainData") before graphics start
// (the five managers of kPreloadManagerSlots), then, once graphics are ready,
// PlayerLoadGlobalManagers("mainData"): every global slot is filled from the
// file, missing managers are created from code, the context is verified and
// the instance-ID floor is raised (persistent IDs from 10000, runtime IDs
// below -10000).
//
// A manager class that this build does not register (its slot's class ID is
// -1) is left out of both steps: there is nothing that could read it.
//
// Thread: main thread only. Needs the persistent manager and the manager
// context's class IDs (InitializeManagerContextClassIDs).

#include <string>

class LoadAwakeQueue;

// The global-managers file of the data folder, also the file of level 0.
inline constexpr const char kGlobalManagersFileName[] = "mainData";

// Loads the five preloaded managers from path into their slots. Empty on
// success; else "Could..... not preload global game manager #<slot>   i=<position>"
// for the first one that is missing or not of its slot's class.
std::string PlayerPreloadGlobalManagers(const std::string& path);
// Fills slots 0..16 from path, creating missing managers from code (each
// announced with "Loading manager failed, creating from code <class ID>"),
// loads every other global manager the file stores, then verifies the
// context (a class stored twice is reported). Empty on success; else "PlayerLoadGlobalManagers:
// <report>\n" with the report of VerifyManagerContext. On success the
// persistent manager's instance-ID floor is raised.
std::string PlayerLoadGlobalManagers(const std::string& path);
// After a level's objects are integrated: wakes the managers of the queue's
// bucket 0 (mode 3, by instance ID), clears that bucket, then reassigns every
// slot (AssignManagersFromLoadedObjects).
void AssignManagersAfterLevelLoad(LoadAwakeQueue& queue);
