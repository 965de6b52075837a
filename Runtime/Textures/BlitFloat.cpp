#include "Runtime/Textures/BlitFloat.h"

#include "Runtime/Core/Log/Log.h"

void BlitFloat(const ImageReference&, const ImageReference&, int)
{
    // The float and half converters come with the floating-point blitter;
    // until then the destination keeps what it held.
    ErrorString("Floating-point blitting is not supported yet");
}
