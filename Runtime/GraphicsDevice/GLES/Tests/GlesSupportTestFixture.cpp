/*
 * Prepares contexts, entry points and capabilities for testing GLES support code without a device,
 * and checks shader texts with both the GL driver and glslangValidator. SetUp installs a fresh
 * device state, a test then asks MakeSupportContext for a context, and TearDown resets the globals
 * these steps changed. LinkGlslPair needs that context and the capabilities it filled in. The
 * glslang checks need no context: they write the texts to a temporary folder, run the tool through
 * the shell and read its output back.
 */
#include "GlesSupportTestFixture.h"

#include "Runtime/Core/Testing/GoldenTexts.h"

#include "Platform/Gles/GlesFunctions.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GlslSourceGLES.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/CapabilityHelpers.h"
#include "Runtime/GraphicsDevice/CurrentShaderName.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
bool IsCi()
{
    // Only the exact value "true" counts; an unset variable or "1" does not.
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

std::string ReadWhole(const std::string& path)
{
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

// A program of both stages that fog can be patched into (GLSL 1.00).
const char kFogTestProgram[] = "uniform lowp vec4 _Tint;\n"
                               "#ifdef VERTEX\n"
                               "attribute vec4 _glesVertex;\n"
                               "uniform mat4 glstate_matrix_mvp;\n"
                               "varying lowp vec4 xlv_COLOR;\n"
                               "void main() {\n"
                               "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                               "  xlv_COLOR = _Tint;\n"
                               "}\n"
                               "#endif\n"
                               "#ifdef FRAGMENT\n"
                               "varying lowp vec4 xlv_COLOR;\n"
                               "void main() {\n"
                               "  gl_FragColor = xlv_COLOR;\n"
                               "}\n"
                               "#endif\n";

void GlesSupportTest::SetUp()
{
    GlesTest::SetUp();
    InitGraphicsCaps();
    // Reset before it becomes active. The global then points into this fixture object, which is
    // why TearDown has to clear it.
    m_State = DeviceStateGLES();
    SetActiveDeviceStateGLES(&m_State);
}

// The context belongs to the test body and is gone by now, so this only resets globals and makes
// no GL calls of its own.
void GlesSupportTest::TearDown()
{
    SetActiveDeviceStateGLES(nullptr);
    g_GlesEntryPoints = nullptr;
    SetGLExtensionStringQuery(nullptr);
    SetCurrentShaderName("");
    InitGraphicsCaps();
    GlesTest::TearDown();
}

std::unique_ptr<GlesContext> GlesSupportTest::MakeSupportContext(int api)
{
    std::unique_ptr<GlesContext> context = MakeCurrentContext(api);
    if (!context)
        return nullptr;
    GraphicsCaps& caps = g_GraphicsCaps;
    // The entry points have to be loaded before detection and the query below, which go through
    // them.
    if (api == 3)
        LoadES3EntryPoints();
    else
        LoadEntryPointsGLES20();
    caps.hasMultisampling = api == 3;
    {
        ConsoleCapture quiet;
        DetectGraphicsCapsGLES(caps);
    }
    GLint units = 0;
    Gl().glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // Kept within 1 to 32: a driver reporting 96 units gives 32, and a query that leaves the 0
    // untouched gives 1.
    caps.maxTextureImageUnits = std::min(std::max(int(units), 1), 32);
    // Set after detection, so these values hold whatever detection stored.
    caps.usesUniformBuffers = api == 3;
    caps.highpFragmentPrecision = api == 3;
    caps.hasProgramBinaryCache = false;
    return context;
}

// Both stages are compiled even if the first fails, so the log can carry the errors of both. The
// log is appended to, not cleared, and linking is tried only when both stages compiled.
bool LinkGlslPair(const std::string& vertex, const std::string& fragment, std::string& log)
{
    GlesFunctions& gl = Gl();
    const std::string fragmentSource = AddFragmentPrecision(fragment, g_GraphicsCaps.highpFragmentPrecision);
    const GLuint shaders[2] = {gl.glCreateShader(GL_VERTEX_SHADER), gl.glCreateShader(GL_FRAGMENT_SHADER)};
    const char* sources[2] = {vertex.c_str(), fragmentSource.c_str()};
    const GLuint program = gl.glCreateProgram();
    bool ok = true;
    char text[4096];
    for (int i = 0; i < 2; ++i)
    {
        gl.glShaderSource(shaders[i], 1, &sources[i], nullptr);
        gl.glCompileShader(shaders[i]);
        GLint compiled = 0;
        gl.glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &compiled);
        if (!compiled)
        {
            // Makes the buffer an empty string first, so the append is valid even if the driver
            // writes no log.
            text[0] = 0;
            gl.glGetShaderInfoLog(shaders[i], sizeof(text), nullptr, text);
            log += text;
            ok = false;
        }
        gl.glAttachShader(program, shaders[i]);
    }
    if (ok)
    {
        gl.glLinkProgram(program);
        GLint linked = 0;
        gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            text[0] = 0;
            gl.glGetProgramInfoLog(program, sizeof(text), nullptr, text);
            log += text;
            ok = false;
        }
    }
    // The program is not in use, so it goes at once and releases the shaders, which the next two
    // calls then free.
    gl.glDeleteProgram(program);
    gl.glDeleteShader(shaders[0]);
    gl.glDeleteShader(shaders[1]);
    return ok;
}

bool HasGlslang()
{
    // The shell's own lookup answers this with exit status 0 if the tool is on the path; the tool
    // itself is not run.
    return std::system("command -v glslangValidator >/dev/null 2>&1") == 0;
}

bool IsCiRun()
{
    return IsCi();
}

// Checks a whole batch with one run of the tool. A pair holds the stage, used as file extension,
// and the text. The result maps a text's index to its error lines, and an empty map means nothing
// was refused. Failures of the run itself also make an entry: key 0 without a temporary folder,
// and texts.size() when no error could be tied to a text.
std::map<size_t, std::string> CheckManyWithGlslang(const std::vector<std::pair<std::string, std::string>>& texts,
                                                   const char* version)
{
    std::map<size_t, std::string> refused;
    const char* temp = std::getenv("TMPDIR");
    std::string folder = std::string(temp && *temp ? temp : "/tmp") + "/kelto-glslang-XXXXXX";
    // Replaces the six X characters in the string itself, so folder holds the real path
    // afterwards.
    if (!mkdtemp(folder.data()))
    {
        refused[0] = "no temporary folder";
        return refused;
    }
    std::vector<std::string> paths;
    std::string command = "glslangValidator";
    if (version && *version)
        command += std::string(" --glsl-version ") + version;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        // Text 1 of stage "frag" becomes "1.frag"; the tool takes the stage from the extension.
        // The full path is kept to recognise the file in the output.
        paths.push_back(folder + "/" + std::to_string(i) + "." + texts[i].first);
        std::ofstream(paths.back()) << texts[i].second;
        command += " '" + paths.back() + "'";
    }
    const std::string output = folder + "/output.txt";
    command += " > '" + output + "' 2>&1";
    const bool ok = std::system(command.c_str()) == 0;
    // The compiler names each file on a line of its own, then its errors.
    std::istringstream lines(ReadWhole(output));
    std::string line;
    // An index past the end means that no file has been named yet, so errors before the first file
    // name are not charged to a text.
    size_t current = texts.size();
    while (std::getline(lines, line))
    {
        const auto path = std::find(paths.begin(), paths.end(), line);
        if (path != paths.end())
            current = size_t(path - paths.begin());
        else if (current < texts.size() && line.find("ERROR") != std::string::npos)
            refused[current] += line + "\n";
    }
    // Catches a run that failed without naming a text, such as a missing tool, which would
    // otherwise look like success.
    if (!ok && refused.empty())
        refused[texts.size()] = "glslangValidator failed:\n" + ReadWhole(output);
    // The files go first, because rmdir removes only an empty folder.
    for (const std::string& path : paths)
        std::remove(path.c_str());
    std::remove(output.c_str());
    rmdir(folder.c_str());
    return refused;
}

std::string GoldenTextPath(const char* fileName)
{
    return std::string(KELTO_GLES_GOLDEN_DIR) + "/" + fileName;
}

std::map<std::string, std::string> ReadGoldenTexts(const char* fileName)
{
    return ReadGoldenTextFile(GoldenTextPath(fileName));
}

// Unlike LinkGlslPair this replaces the log, and it fills it with the tool's output on success
// too.
bool CheckWithGlslang(const std::string& text, const char* stage, const char* version, std::string& log)
{
    const char* temp = std::getenv("TMPDIR");
    std::string folder = std::string(temp && *temp ? temp : "/tmp") + "/kelto-glslang-XXXXXX";
    if (!mkdtemp(folder.data()))
    {
        log = "no temporary folder";
        return false;
    }
    const std::string source = folder + "/shader." + stage;
    const std::string output = folder + "/output.txt";
    std::ofstream(source) << text;
    std::string command = "glslangValidator";
    if (version && *version)
        command += std::string(" --glsl-version ") + version;
    command += " '" + source + "' > '" + output + "' 2>&1";
    const bool ok = std::system(command.c_str()) == 0;
    log = ReadWhole(output);
    std::remove(source.c_str());
    std::remove(output.c_str());
    rmdir(folder.c_str());
    return ok;
}
