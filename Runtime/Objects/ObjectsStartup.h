#pragma once
// Start-up entry points of the object model, called from the player's start-up
// list in this order (see Classes/PlayerMain.cpp):
//   1. RegisterObjectsInitCleanup() before RunInitCallbacks(): it enters the
//      object registry (class registry, instance-ID map), the "EventManager"
//      pool and the common-string table with the initialise and clean-up
//      registry, which creates them at runtime start and frees them, in
//      reverse order, at runtime clean-up.
//   2. RegisterObjectsClasses() inside RegisterAllClassCallbacks(), then
//      RegisterAllClasses(), RunClassInitHooks(); RunClassPostInitHooks() once
//      graphics are up; Object::RaiseRuntimeInstanceIDFloor() once the global
//      managers are loaded.
//   3. Shutdown: every object destroyed, RunClassCleanupHooks(), then
//      RunCleanupCallbacks().
// Main thread only.

// Registers the object model's initialise and clean-up callbacks. Runs once;
// later calls do nothing.
void RegisterObjectsInitCleanup();

// The object model's class list: Object (through its derived classes) and
// EditorExtension, and every class the table gives to the Objects owner.
void RegisterObjectsClasses();
