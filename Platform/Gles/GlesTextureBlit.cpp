/*
 * Draws a texture over the whole viewport with a small shader program that is linked on first use
 * and then kept. DrawTextureOverViewport gets the program for the current context, sets the state
 * the draw depends on, draws four vertices from client memory and unbinds what it used. One
 * program is remembered at a time, together with its share group, so a context of another group
 * causes a new link.
 */
#include "Platform/Gles/GlesTextureBlit.h"

#include "Platform/Gles/GlesContext.h"
#include "Platform/Gles/GlesFunctions.h"

#include <memory>

namespace
{
// Positions run from -1 to 1 and texture coordinates from 0 to 1, so -1 becomes 0 and 1 becomes 1.
// Without a #version line the source is GLSL ES 1.00, which ES 2.0 and 3.0 contexts both accept.
const char kBlitVertexSource[] = "attribute vec2 a_Position;\n"
                                 "varying vec2 v_UV;\n"
                                 "void main() {\n"
                                 "  v_UV = a_Position * 0.5 + 0.5;\n"
                                 "  gl_Position = vec4(a_Position, 0.0, 1.0);\n"
                                 "}\n";
const char kBlitFragmentSource[] = "precision mediump float;\n"
                                   "uniform sampler2D u_Texture;\n"
                                   "varying vec2 v_UV;\n"
                                   "void main() { gl_FragColor = texture2D(u_Texture, v_UV); }\n";

// The group is held weakly so that this cache does not keep it alive. The program name and the
// uniform location mean something in that group alone.
struct BlitProgram
{
    std::weak_ptr<GlesShareGroup> group;
    GLuint program = 0;
    GLint texture = -1;
};
BlitProgram s_BlitProgram;

GLuint CompileBlitShader(GLenum type, const char* source)
{
    GlesFunctions& gl = Gl();
    const GLuint shader = gl.glCreateShader(type);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint compiled = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    // The failed shader is deleted here, so 0 leaves the caller nothing to release.
    if (!compiled)
    {
        gl.glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkBlitProgram()
{
    GlesFunctions& gl = Gl();
    const GLuint vertex = CompileBlitShader(GL_VERTEX_SHADER, kBlitVertexSource);
    const GLuint fragment = CompileBlitShader(GL_FRAGMENT_SHADER, kBlitFragmentSource);
    GLuint program = 0;
    if (vertex && fragment)
    {
        program = gl.glCreateProgram();
        gl.glAttachShader(program, vertex);
        gl.glAttachShader(program, fragment);
        // Attribute locations take effect at link time, so this must come before glLinkProgram;
        // the draw relies on the position being attribute 0.
        gl.glBindAttribLocation(program, 0, "a_Position");
        gl.glLinkProgram(program);
        GLint linked = 0;
        gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            gl.glDeleteProgram(program);
            program = 0;
        }
    }
    // The shaders are released on success and failure alike. While still attached they are merely
    // marked, and go when the program does.
    if (vertex)
        gl.glDeleteShader(vertex);
    if (fragment)
        gl.glDeleteShader(fragment);
    return program;
}

// The program of the current context's share group, made on first use
// there. A program of a group that is gone went with it.
GLuint GetBlitProgram(GlesContext& context)
{
    // A group that is gone locks to null and does not match, so its old program name is never used
    // again.
    if (s_BlitProgram.program && s_BlitProgram.group.lock() == context.GetShareGroup())
        return s_BlitProgram.program;
    // Cleared before linking, so a failure leaves nothing cached and the next call tries again.
    s_BlitProgram = BlitProgram();
    const GLuint program = LinkBlitProgram();
    if (!program)
        return 0;
    s_BlitProgram.group = context.GetShareGroup();
    s_BlitProgram.program = program;
    s_BlitProgram.texture = Gl().glGetUniformLocation(program, "u_Texture");
    return program;
}
} // namespace

bool DrawTextureOverViewport(unsigned texture, int width, int height)
{
    GlesContext* context = GlesContext::GetCurrent();
    if (!context || !texture || width <= 0 || height <= 0)
        return false;
    const GLuint program = GetBlitProgram(*context);
    if (!program)
        return false;
    GlesFunctions& gl = Gl();
    gl.glViewport(0, 0, width, height);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDepthMask(GL_FALSE);
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_CULL_FACE);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glUseProgram(program);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    // Sets the uniform of the program in use, so it must follow glUseProgram.
    gl.glUniform1i(s_BlitProgram.texture, 0);
    // With a buffer bound, glVertexAttribPointer would take kQuad as an offset into that buffer
    // rather than as an address.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Bottom left, bottom right, top left, top right: the order in which a strip of four vertices
    // covers the rectangle with two triangles.
    static const GLfloat kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.glDisableVertexAttribArray(0);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    gl.glUseProgram(0);
    return true;
}
