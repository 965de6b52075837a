#pragma once
// The display-surface table moved to the graphics device area (the GL ES
// devices register there, below the platform layer); this name stays for
// the sources that still include it here.

#include "Runtime/GraphicsDevice/DisplaySurfaceBackend.h"
