#pragma once
// Registers the event system's classes with the engine's image, generic
// instantiations included: the ones the engine and the user interface use,
// so that reflection can find them by name before code first touches them.

void RegisterEventClasses();
