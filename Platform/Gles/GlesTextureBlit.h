#pragma once
// One textured quad: draws a 2D texture stretched over the viewport
// (0, 0, width, height) of the bound framebuffer, with linear-or-nearest
// sampling as the texture says. For code that copies an intermediate target
// to a display, on GL ES 2.0 and 3.0 alike. The program is made once per
// share group.
//
// State left behind: viewport; scissor, depth test, depth writes, blending
// and culling off; colour mask all on; no program, no texture on unit 0,
// unit 0 active, no array buffer, attribute 0 disabled. Callers with a state
// cache invalidate it.
//
// Threads: the thread whose context is current.

// false without a current context, for a zero texture or size, or when the
// program cannot be made.
bool DrawTextureOverViewport(unsigned texture, int width, int height);
