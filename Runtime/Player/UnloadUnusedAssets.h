#pragma once
// Unloading of unused assets: a stop-the-world mark-and-sweep over the
// engine's object graph that deletes every loaded object nothing live refers
// to. Roots are components (and script behaviours attached to a game object),
// asset bundles, objects whose hide flags include 4 (not saved) and the
// managers of the manager context; with scripting, also every engine object
// reachable from static fields, from a live script behaviour's instance and
// from its active coroutines. Scene game objects and transforms are never
// unloaded. Deleted persistent assets load again from their files on the next
// reference. Run after every level load that replaces the scene.
//
// Prints "Unloading %d unused Assets to reduce memory usage. Loaded Objects
// now: %d." and the timing of its phases through the console.
//
// Main thread only; the scripting runtime's collector pauses meanwhile.

// includeScripting: follow references held by managed objects.
void UnloadUnusedAssets(bool includeScripting);
