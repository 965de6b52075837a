#include "Runtime/GraphicsDevice/GpuProgramGL.h"

// Out of line so that the class's virtual table lives in one object file.
GpuProgramGL::~GpuProgramGL() = default;
