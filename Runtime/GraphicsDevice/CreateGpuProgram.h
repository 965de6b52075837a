#pragma once
// Making GPU programs from the program texts of compiled shader passes. A text
// starts with a header naming its kind; "!!GLES" and "!!GLES3" are GLSL for
// the GLES devices, "metal_vs" and "metal_fs" Metal source; the other known
// headers belong to platforms that do not exist here. Each back end registers
// the maker of its program kind for its renderer code from the start-up list.
//
// Main thread (or the render thread that owns the device).

#include "Runtime/GraphicsDevice/GraphicsDeviceFwd.h"

class GpuProgramCreateOutput;

// Makes a program from text (without its header for GLSL, whole for Metal);
// null when it cannot, with the reasons in output.
using GpuProgramFactory = GpuProgram* (*)(const char* text, GpuProgramCreateOutput& output);

// The maker used when the real device has renderer code renderer; null
// removes it. Codes outside 0..31 are ignored.
void RegisterGpuProgramFactory(int renderer, GpuProgramFactory factory);

// The program for text on renderer (the real device's code; 4 without a
// device), or null. Empty and unrecognised texts add an error to output;
// "!!error" and "!!ATIfs1.0" print a line. A recognised header of another
// renderer gives null without an error.
GpuProgram* CreateGpuProgram(int renderer, const char* text, GpuProgramCreateOutput& output);
// The same for the renderer of the real device (4 when none exists).
GpuProgram* CreateGpuProgram(const char* text, GpuProgramCreateOutput& output);

// Whether the real device can run a program with this text's header: true
// without a device (renderer 4) and for texts whose header is not known (so
// that CreateGpuProgram reports them).
bool IsProgramSupported(const char* text);
bool IsProgramSupported(int renderer, const char* text);
