/*
 * Keeps one borrowed table pointer per GL ES generation; the table is not copied, so it must
 * outlive its registration.
 */
#include "Runtime/GraphicsDevice/DisplaySurfaceBackend.h"

namespace
{
const DisplaySurfaceBackend* s_GLES2 = nullptr;
const DisplaySurfaceBackend* s_GLES3 = nullptr;
} // namespace

void RegisterDisplaySurfaceBackend(int api, const DisplaySurfaceBackend* backend)
{
    if (api == 1 || api == 2)
        s_GLES2 = backend;
    else if (api == 3)
        s_GLES3 = backend;
}

const DisplaySurfaceBackend* GetDisplaySurfaceBackend(int api) { return api == 1 || api == 2 ? s_GLES2 : s_GLES3; }
