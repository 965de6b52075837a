#pragma once
// The rendering area's class list (Renderer, SceneSettings), called from the
// start-up lists of the player and the data builder after the lists of the
// areas below it.

void RegisterRenderingClasses();
