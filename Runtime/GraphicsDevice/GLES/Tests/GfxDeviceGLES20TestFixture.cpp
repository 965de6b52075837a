/*
 * Switches the device under test to its fixed-function path and builds small GLSL programs
 * straight through the GL entry points. Program building needs a current context and reports
 * failure through gtest as well as by returning 0.
 */
#include "GfxDeviceGLES20TestFixture.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GlslCompileGLES.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES20.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/DisplaySurfaceBackend.h"
#include "Runtime/GraphicsDevice/CapabilityHelpers.h"

#include <cstring>

void GfxDeviceGLES20Test::UseFixedFunction()
{
    UseFixedFunctionOn(Device());
}

unsigned GfxDeviceGLES20Test::LinkProgram(const char* vertexSource, const char* fragmentSource,
                                          std::initializer_list<const char*> attributes)
{
    GlesFunctions& gl = Gl();
    const GLuint vertex = gl.glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = gl.glCreateShader(GL_FRAGMENT_SHADER);
    // The && stops at the first shader that fails, which leaves the program at 0.
    const bool compiled = CompileShaderGLES(vertex, kGlslVertexShader, vertexSource) &&
                          CompileShaderGLES(fragment, kGlslFragmentShader, fragmentSource);
    GLuint program = 0;
    if (compiled)
    {
        program = gl.glCreateProgram();
        gl.glAttachShader(program, vertex);
        gl.glAttachShader(program, fragment);
        GLuint location = 0;
        // Locations take effect at link time, so the names are bound before glLinkProgram; three
        // names get 0, 1 and 2.
        for (const char* name : attributes)
            gl.glBindAttribLocation(program, location++, name);
        gl.glLinkProgram(program);
    }
    // A shader attached to a program is only flagged here and lives as long as the program needs
    // it.
    gl.glDeleteShader(vertex);
    gl.glDeleteShader(fragment);
    EXPECT_NE(program, 0u) << "the test program does not compile";
    return program;
}
