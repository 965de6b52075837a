#pragma once
// Puts the text system into the tables of its neighbours: the player loop's
// text-mesh cache collection and flush, the fonts' rebuild refresh (cache
// flush, every TextMesh rebuilt) and the rendering core's GUI layer draw
// after each camera. Called once at start-up on the main thread.

void InstallTextComponentsServices();
