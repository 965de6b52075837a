#pragma once
// Helpers the back ends use while they fill the capability record at device
// start-up: extension lookups, the GPU acceptance check and the light
// pre-pass support flag. The thread that creates the device.

#include <string>

struct GraphicsCaps;

// Where HasGLExtension reads the driver's extension string: a GLES back end
// installs a function answering glGetString(GL_EXTENSIONS) (null when the
// driver gives none). Installing forgets the cached string.
using GLExtensionStringQuery = const char* (*)();
void SetGLExtensionStringQuery(GLExtensionStringQuery query);

// Whether the driver's extension string holds name as a whole word. The string
// is asked for once and kept; while the driver gives none (or no query is
// installed) the answer is false and the next call asks again.
bool HasGLExtension(const char* name);

// Whether word occurs in the blank-separated list at its start or right after
// a blank, followed by a blank or the end. False for a null or empty word, a
// word holding a blank, and a null list.
bool FindWholeWord(const char* list, const char* word);

// The reason the GPU is refused, or "" (every device is accepted).
std::string CheckGPUSupported();

// Sets caps.hasPrePassRenderLoop: true exactly when the shader level is 30 or
// more, render textures, depth render textures, packed depth-stencil and
// two-sided stencil are all supported, and the physical memory (platform
// layer, through the device services) is at least 450 MiB or reads as 0
// (undetermined). Run after the back end filled the record.
void UpdatePrePassSupport(GraphicsCaps& caps);
