#pragma once
// What the render loops of this directory share.

#include "Runtime/Rendering/RenderManager.h"

struct CullResults;

// Runs the renderables from next on up to last (inclusive) or below last
// (exclusive), skipping those below first; next remembers what ran.
void RunLoopRenderables(RenderManager::Renderables::const_iterator& next,
                        RenderManager::Renderables::const_iterator end, int first, int last, bool inclusive,
                        const CullResults& results);
