#pragma once
// The class list of the text and screen GUI components (TextMesh, the GUI
// layer and GUI elements), called from the start-up lists of the player and
// the data builder after the mesh components' list.

void RegisterTextComponentsClasses();
