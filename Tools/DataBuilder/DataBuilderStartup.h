#pragma once
// What the data builder program starts of the engine: memory, the object
// registry and every area's class list, so that each registered class can be
// described in JSON.
//
// Adding a class to the data builder: a class in an area whose class list is
// called in RegisterDataBuilderClassLists needs nothing more. The first class
// of a new area adds one line there: the call of that area's class list (the
// same call the player makes in its start-up list).

// Registers the class lists of every area the builder links.
void RegisterDataBuilderClassLists();
// Start-up and shutdown of the builder's engine, main thread. The start-up
// runs the scripting runtime when the program's entry set the game's image
// (SetGameImageRegistration).
void StartDataBuilderEngine();
void StopDataBuilderEngine();
