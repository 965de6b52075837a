/*
 * Compiles single shader stages, logs their errors and gives vertex attributes fixed locations.
 * One table ties each attribute name to its location, the mesh channel that feeds it and the
 * vertex component it fills, and the binding functions walk that table. GL applies
 * glBindAttribLocation at the next link, so binding has to happen before the program is linked.
 * Copying locations works the other way round and needs a source program that is already linked.
 */
#include "Runtime/GraphicsDevice/GLES/GlslCompileGLES.h"

#include "Platform/Gles/GlesFunctions.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/CurrentShaderName.h"

namespace
{
const int kInfoLogSize = 4096;
const int kAttributeNameSize = 256;
const int kTangentChannel = 5;
const char kTangentAttribute[] = "_glesTANGENT";

struct AttributeRow
{
    const char* name;
    int location;         // -1: never bound
    const char* semantic; // the mesh channel's name
    int component;        // VertexComponent it feeds
};

// Texture coordinate set k has location k + 3 and component k + 5, so its location is its
// component minus 2; set 2 has location 5 and component 7. The tangent binding computes its
// location from this, so the rows must keep that distance.
const AttributeRow kAttributes[] = {
    {"_glesVertex", 0, "Vertex", 1},
    {"_glesColor", 1, "Color", 2},
    {"_glesNormal", 2, "Normal", 3},
    {"_gles_unused__", -1, nullptr, 4},
    {"_glesMultiTexCoord0", 3, "TexCoord", 5},
    {"_glesMultiTexCoord1", 4, "TexCoord1", 6},
    {"_glesMultiTexCoord2", 5, "TexCoord2", 7},
    {"_glesMultiTexCoord3", 6, "TexCoord3", 8},
    {"_glesMultiTexCoord4", 7, "TexCoord4", 9},
    {"_glesMultiTexCoord5", 8, "TexCoord5", 10},
    {"_glesMultiTexCoord6", 9, "TexCoord6", 11},
    {"_glesMultiTexCoord7", 10, "TexCoord7", 12},
};

// Texture coordinate sets 2 to 6, where a tangent may go.
const int kFirstTangentComponent = 7;
const int kLastTangentComponent = 11;
} // namespace

bool CompileShaderGLES(uint32_t shader, int kind, const char* source)
{
    GlesFunctions& gl = Gl();
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint status = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status)
        return true;
    PrintGlslErrorsGLES(shader, kind, source);
    return false;
}

void PrintGlslErrorsGLES(uint32_t object, int kind, const char* source)
{
    GlesFunctions& gl = Gl();
    char log[kInfoLogSize];
    // Terminated before the query and again after it, so the text can be read as a string even if
    // GL writes nothing or fills the whole buffer.
    log[0] = '\0';
    GLsizei length = 0;
    if (kind == kGlslVertexShader || kind == kGlslFragmentShader)
        gl.glGetShaderInfoLog(object, kInfoLogSize, &length, log);
    else if (kind == kGlslProgram)
        gl.glGetProgramInfoLog(object, kInfoLogSize, &length, log);
    else
        return;
    log[kInfoLogSize - 1] = '\0';
    if (log[0] == '\0')
        return;
    // Compile failures pass the source and get the shader name and listing; link failures pass
    // null and get just the error line.
    if (source)
    {
        ErrorString(FormatString("-------- %s\n", GetCurrentShaderName().c_str()));
        ErrorString(FormatString("-------- failed compiling %s:\n",
                                 kind == kGlslVertexShader ? "vertex program" : "fragment shader"));
        ConsolePrintLongText(source, -1);
    }
    ErrorString(FormatString("-------- GLSL error: %s\n\n", log));
}

bool BindAttributeLocationsGLES(const std::string& vertex, ChannelBindings& channels, uint32_t program)
{
    GlesFunctions& gl = Gl();
    for (const AttributeRow& row : kAttributes)
    {
        // A plain substring search, so a name inside a GLSL comment counts as a mention too. The
        // location test also keeps the row with the null semantic away from the channel look-up.
        if (row.location < 0 || vertex.find(row.name) == std::string::npos)
            continue;
        // With maxVertexAttribs at 8, _glesMultiTexCoord4 at location 7 still binds, while
        // _glesMultiTexCoord5 at location 8 ends the call.
        if (row.location >= g_GraphicsCaps.maxVertexAttribs)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        gl.glBindAttribLocation(program, GLuint(row.location), row.name);
        const int channel = ShaderChannelFromName(row.semantic);
        if (channel != -1)
            channels.Bind(channel, row.component);
    }

    // The name _glesTANGENT contains the searched word, so a text that has it once and no other
    // mention gets no tangent binding.
    const size_t firstTangent = vertex.find("TANGENT");
    if (firstTangent == std::string::npos || vertex.find("TANGENT", firstTangent + 1) == std::string::npos)
        return true;
    for (int component = kFirstTangentComponent; component <= kLastTangentComponent; ++component)
    {
        // Runs after the table loop because it needs to know which components are taken. If sets 2
        // and 3 are fed, components 7 and 8 are skipped and the tangent takes component 9 at
        // location 7. With all five taken it is left unbound and the result is still true.
        if (channels.GetSourceChannel(component) != -1)
            continue;
        channels.Bind(kTangentChannel, component);
        // Texture coordinate set k sits at location k + 1, component k + 5.
        gl.glBindAttribLocation(program, GLuint(component - 2), kTangentAttribute);
        break;
    }
    return true;
}

// Binds the names without looking at any vertex text; GL accepts names the program does not use.
// Rows past the attribute limit are skipped rather than reported.
void BindFixedAttributeLocationsGLES(uint32_t program)
{
    GlesFunctions& gl = Gl();
    for (const AttributeRow& row : kAttributes)
    {
        if (row.location >= 0 && row.location < g_GraphicsCaps.maxVertexAttribs)
            gl.glBindAttribLocation(program, GLuint(row.location), row.name);
    }
}

void CopyAttributeLocationsGLES(uint32_t target, uint32_t source)
{
    GlesFunctions& gl = Gl();
    GLint count = 0;
    gl.glGetProgramiv(source, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[kAttributeNameSize];
        name[0] = '\0';
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl.glGetActiveAttrib(source, GLuint(i), kAttributeNameSize, &length, &size, &type, name);
        name[kAttributeNameSize - 1] = '\0';
        // Built-in inputs can be listed as active but have no location, which GL reports as -1.
        const GLint location = gl.glGetAttribLocation(source, name);
        if (location != -1)
            gl.glBindAttribLocation(target, GLuint(location), name);
    }
}
