// Operations that hold a place in the device interface but have no caller;
// the base does nothing for them and back ends keep that.

#include "Runtime/GraphicsDevice/GfxDevice.h"

void GfxDevice::SetReservedBufferData(uintptr_t, const void*, int)
{
}

void GfxDevice::GetReservedBufferData(uintptr_t, void*, int)
{
}

void GfxDevice::CopyReservedBufferValue(uintptr_t, uintptr_t, int)
{
}

void GfxDevice::ReservedIntOpA(int, uint64_t)
{
}

void GfxDevice::ReservedIntOpB(int, uint64_t)
{
}

void GfxDevice::ReservedNoArgOp()
{
}

uintptr_t GfxDevice::CreateReservedProgram(const void*, int)
{
    return 0;
}

void GfxDevice::DestroyReservedProgram(uintptr_t)
{
}

void GfxDevice::CreateReservedBuffers(int count, const int*, uintptr_t* handles)
{
    // Callers read the handles back: answer none rather than leave garbage.
    for (int i = 0; handles && i < count; ++i)
        handles[i] = 0;
}

void GfxDevice::DestroyReservedBuffers(int, const uintptr_t*)
{
}

void GfxDevice::ReservedFourIntOp(int, int, int, int)
{
}

void GfxDevice::ReservedPointerOp(uint64_t)
{
}

void GfxDevice::SetReservedProgramParams(int, const uintptr_t*, int, int, const void*, const int*, const int*,
                                         const int*)
{
}

void GfxDevice::SetReservedProgramResources(uintptr_t, int, const int*, int, const int*)
{
}

void GfxDevice::DispatchReservedProgram(uintptr_t, int, int, int)
{
}

void GfxDevice::ReservedTripleOpA(uintptr_t, uintptr_t, uintptr_t)
{
}

void GfxDevice::ReservedTripleOpB(uintptr_t, uintptr_t, uintptr_t)
{
}
