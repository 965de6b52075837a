/*
 * Empties and counts the five patch lists together; a list added to the recorder must join both
 * functions.
 */
#include "Runtime/GraphicsDevice/GfxPatchRecorder.h"

void GfxPatchRecorder::Clear()
{
    floats.clear();
    vectors.clear();
    matrices.clear();
    buffers.clear();
    textures.clear();
}

size_t GfxPatchRecorder::GetPatchCount() const
{
    return floats.size() + vectors.size() + matrices.size() + buffers.size() + textures.size();
}
