#pragma once
// Detection of the GPU into the capability record, shared by both GLES
// devices: identity strings, the driver version, an estimate of video memory,
// limits, vendor flags and the debug features. The device calls it after it
// loaded its entry points and set hasMultisampling and maxSamplesQuery, and
// fills its own fields afterwards.
//
// GL thread, during device creation.

#include <string>

struct GraphicsCaps;

void DetectGraphicsCapsGLES(GraphicsCaps& caps);

// The driver's part of a GL_VERSION text: everything after the third
// blank-separated token when the tokens begin with "OpenGL", "ES" and a
// digit; "n/a" otherwise (also for null).
std::string ParseDriverVersionGLES(const char* version);
// The physical memory in MiB rounded up to a power of two, divided by 4.
// Memory of 0 or less (unknown) gives 0.
float EstimateVideoMemoryMB(int physicalMemoryMB);
