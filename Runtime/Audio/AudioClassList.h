#pragma once
// The audio module's class list, called from the start-up list after the
// lists of the areas below it: the manager, listener, source, clip, the
// audio behaviour and filter bases, the six filters and the reverb zone.

void RegisterAudioClasses();
