// kelto-frame-peer: the least a program does to draw the sample scene's
// frame headless, the peer of the player in kelto_bench_frame. Mesa EGL
// without a window system, one OpenGL ES 3.0 context, a 750 x 1334 colour and
// depth framebuffer; each frame clears to the camera's colour and draws the
// ground plane (200 triangles) and the cube (12) with the forward base pass
// (ambient plus one directional light per pixel, times a checkerboard),
// from the sample camera.
//
//   kelto-frame-peer --frames N [--read-back]
//
// --read-back reads each frame into one reused buffer and flips it to top
// row first, as a headless present whose frame is wanted does; without it a
// frame ends with glFlush, as a present nobody reads does. Exit 0, or 1 with
// the reason when EGL or GL refuses.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 750;
constexpr int kHeight = 1334;

// The normal is transformed by the model matrix itself, not its inverse transpose. That holds for
// these two models only: the cube is not scaled, and the plane's uneven scale leaves its normal
// (0, 1, 0) unchanged. Another unevenly scaled mesh would be lit wrongly.
const char kVertexShader[] = R"(#version 300 es
in vec4 position;
in vec3 normal;
in vec2 uv;
uniform highp mat4 mvp;
uniform highp mat4 objectToWorld;
uniform highp vec4 uvScaleOffset;
out highp vec3 worldNormal;
out highp vec2 texcoord;
void main()
{
    gl_Position = mvp * position;
    worldNormal = mat3(objectToWorld) * normal;
    texcoord = uv * uvScaleOffset.xy + uvScaleOffset.zw;
}
)";

// The ambient colour counts twice, and max leaves faces turned away from the light with ambient
// only. For the plane's red channel, 0.2 * 2 + 0.707 * 0.7 gives about 0.895, which then scales
// the texel.
const char kFragmentShader[] = R"(#version 300 es
precision mediump float;
uniform sampler2D mainTexture;
uniform lowp vec4 ambient;
uniform highp vec4 lightDirection;
uniform lowp vec4 lightColor;
in highp vec3 worldNormal;
in highp vec2 texcoord;
out lowp vec4 color;
void main()
{
    lowp vec3 n = normalize(worldNormal);
    lowp vec3 light = ambient.rgb * 2.0 + max(dot(n, lightDirection.xyz), 0.0) * lightColor.rgb;
    color = vec4(texture(mainTexture, texcoord).rgb * light, 1.0);
}
)";

// Row r of column c is m[c * 4 + r], so a translation sits in m[12] to m[14]. This is the order
// glUniformMatrix4fv takes with GL_FALSE for transpose.
struct Matrix
{
    float m[16]; // column-major
};

// Returns a * b, which applies b to a vertex first and a second; swapping the arguments changes
// the result.
Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    return r;
}

// Scales first, then moves by the unscaled x, y, z. Each group of four in the initializer is a
// column, not a row.
Matrix TranslateScale(float x, float y, float z, float sx, float sy, float sz)
{
    return Matrix{{sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, x, y, z, 1}};
}

// The vertex array keeps hold of its buffers, so their names are not stored. Nothing deletes a
// mesh; it lives as long as the context.
struct Mesh
{
    GLuint vertexArray = 0;
    GLsizei indexCount = 0;
};

// Interleaved position (3), normal (3), uv (2).
Mesh MakeMesh(const std::vector<float>& vertices, const std::vector<unsigned short>& indices)
{
    Mesh mesh;
    GLuint buffers[2];
    glGenVertexArrays(1, &mesh.vertexArray);
    // Bound before the rest because it records the index buffer binding and the attribute
    // pointers; drawing later needs this one object only.
    glBindVertexArray(mesh.vertexArray);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    // 32 bytes per vertex, with the normal at byte 12 and the uv at byte 24. Attributes 0, 1 and 2
    // are the locations main binds to position, normal and uv.
    const GLsizei stride = 8 * sizeof(float);
    for (GLuint attribute = 0; attribute < 3; ++attribute)
        glEnableVertexAttribArray(attribute);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    mesh.indexCount = GLsizei(indices.size());
    return mesh;
}

// 10 x 10 units in 10 x 10 quads, facing up.
Mesh MakePlane()
{
    std::vector<float> vertices;
    std::vector<unsigned short> indices;
    // Eleven vertices per side bound ten quads, so there are 121 vertices and the next row starts
    // 11 further on.
    for (int z = 0; z <= 10; ++z)
        for (int x = 0; x <= 10; ++x)
            vertices.insert(vertices.end(), {float(x) - 5, 0, float(z) - 5, 0, 1, 0, float(x) / 10, float(z) / 10});
    for (int z = 0; z < 10; ++z)
        for (int x = 0; x < 10; ++x)
        {
            // The quad's corners: b is the next in x, c the next in z, d both. The first quad has
            // 0, 1, 11, 12 and gives the triangles 0, 11, 1 and 1, 11, 12; the last ends at vertex
            // 120. Going from a to c to b makes the face point up.
            const unsigned short a = static_cast<unsigned short>(z * 11 + x), b = a + 1, c = a + 11, d = a + 12;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    return MakeMesh(vertices, indices);
}

// A unit cube, four vertices per face; u x v is the face's normal, so each
// face winds counter-clockwise seen from outside.
Mesh MakeCube()
{
    struct Face
    {
        float n[3], u[3], v[3];
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    std::vector<float> vertices;
    std::vector<unsigned short> indices;
    for (const Face& face : faces)
    {
        // Eight floats make a vertex, so this is the number of vertices already there: the third
        // face starts at 64 / 8 = 8.
        const unsigned short base = static_cast<unsigned short>(vertices.size() / 8);
        for (int corner = 0; corner < 4; ++corner)
        {
            // Bit 0 of the corner picks the side along u and bit 1 the side along v: corner 1 is
            // (+u, -v), corner 2 is (-u, +v).
            const float su = corner & 1 ? 0.5f : -0.5f, sv = corner & 2 ? 0.5f : -0.5f;
            float position[3];
            for (int k = 0; k < 3; ++k)
                position[k] = face.n[k] * 0.5f + face.u[k] * su + face.v[k] * sv;
            vertices.insert(vertices.end(), {position[0], position[1], position[2], face.n[0], face.n[1], face.n[2],
                                             su + 0.5f, sv + 0.5f});
        }
        // Both triangles turn from u towards v, which keeps the winding the faces' table is laid
        // out for. The order 2, 1, 3 matters; 1, 2, 3 would turn the second triangle round and
        // have it culled.
        for (const int corner : {0, 1, 2, 2, 1, 3})
            indices.push_back(static_cast<unsigned short>(base + corner));
    }
    return MakeMesh(vertices, indices);
}

// Ends the process with the log when the shader does not compile, so callers get a compiled shader
// or do not return.
GLuint Compile(GLenum stage, const char* source)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        std::fprintf(stderr, "kelto-frame-peer: shader: %s\n", log);
        std::exit(1);
    }
    return shader;
}

// Returns the exit code for main. eglGetError tells about the latest EGL call of the thread, so
// call this before making another.
int Fail(const char* what)
{
    std::fprintf(stderr, "kelto-frame-peer: %s failed (EGL error 0x%04X)\n", what, unsigned(eglGetError()));
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    long frames = 1;
    bool readBack = false;
    for (int i = 1; i < argc; ++i)
    {
        // Without a value after it, --frames falls through to the usage message. A value that is
        // not a number reads as 0, which draws nothing and still exits with 0.
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--read-back") == 0)
            readBack = true;
        else
        {
            std::fprintf(stderr, "usage: kelto-frame-peer --frames N [--read-back]\n");
            return 1;
        }
    }

    // An extension function, so it is looked up at run time; if there is none, the display stays
    // EGL_NO_DISPLAY and is reported as a failed eglInitialize.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                            : EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return Fail("eglInitialize");
    // The surface type is given as 0 because EGL otherwise asks for window support, which a
    // display without a window system need not offer.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0)
        return Fail("eglChooseConfig");
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    // Made current without any surface, so there is no default framebuffer to draw to and the one
    // built below is required.
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return Fail("eglCreateContext");

    GLuint renderbuffers[2], framebuffer = 0;
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        std::fprintf(stderr, "kelto-frame-peer: the framebuffer is incomplete\n");
        return 1;
    }

    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
    // Attribute locations take effect at link time, so these calls must come before glLinkProgram.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "normal");
    glBindAttribLocation(program, 2, "uv");
    glLinkProgram(program);
    // The glUniform calls below act on the program in use, so it is selected before them.
    glUseProgram(program);

    // The checkerboard: 64 x 64 texels in 8 x 8 squares, point filtered.
    std::vector<unsigned char> texels(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Squares alternate by the parity of their column plus row: texel (8, 0) gives 1 and
            // is light, (8, 8) gives 2 and is dark.
            const unsigned char v = ((x / 8) + (y / 8)) % 2 ? 230 : 40;
            std::memset(&texels[size_t(y * 64 + x) * 4], v, 3);
            texels[size_t(y * 64 + x) * 4 + 3] = 255;
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Only level 0 is uploaded, while the default minifying filter wants mipmaps; without this
    // line the texture would be incomplete. Wrapping stays at its default, repeat, which the uv
    // ranges beyond 1 rely on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const Mesh plane = MakePlane();
    const Mesh cube = MakeCube();

    // The sample camera: at (0, 1, -4) looking along +z, 60 degrees, 0.3 to 100.
    const float aspect = float(kWidth) / float(kHeight), nearPlane = 0.3f, farPlane = 100.0f;
    // Half of the 60 degrees, taken vertically: f is about 1.732, and dividing by the aspect of
    // 0.562 gives about 3.08 for x.
    const float f = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    // Maps depth to OpenGL's range: a point 0.3 in front of the camera lands at -1 and one 100
    // away at 1, after the division by w, which is -z.
    const Matrix projection{{f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (farPlane + nearPlane) / (nearPlane - farPlane), -1, 0, 0,
                             2 * farPlane * nearPlane / (nearPlane - farPlane), 0}};
    // Moves the camera to the origin, then mirrors z, since OpenGL looks along -z. The cube's
    // centre (0, 1, 0) becomes (0, 0, 4) and then (0, 0, -4), in front of the camera.
    const Matrix view = Multiply(TranslateScale(0, 0, 0, 1, 1, -1), TranslateScale(0, -1, 4, 1, 1, 1));
    const Matrix viewProjection = Multiply(projection, view);
    const Matrix cubeModel = TranslateScale(0, 1, 0, 1, 1, 1);
    // Shrinks the 10 x 10 plane to 6 x 6, from -3 to 3 in x and z.
    const Matrix planeModel = TranslateScale(0, 0, 0, 0.6f, 1, 0.6f);
    // The light's forward axis, rotated by (0.354, 0.354, -0.146, 0.854); the
    // shader takes the direction towards the light.
    const float lightDirection[4] = {-0.5f, 0.70710677f, -0.5f, 0};

    // These three change with each draw; the uniforms set below stay the same for all frames.
    const GLint mvpLocation = glGetUniformLocation(program, "mvp");
    const GLint modelLocation = glGetUniformLocation(program, "objectToWorld");
    const GLint uvLocation = glGetUniformLocation(program, "uvScaleOffset");
    glUniform1i(glGetUniformLocation(program, "mainTexture"), 0);
    glUniform4f(glGetUniformLocation(program, "ambient"), 0.2f, 0.2f, 0.25f, 1);
    glUniform4fv(glGetUniformLocation(program, "lightDirection"), 1, lightDirection);
    glUniform4f(glGetUniformLocation(program, "lightColor"), 0.7f, 0.665f, 0.595f, 1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // The view mirrors z: faces winding counter-clockwise in the world wind
    // clockwise on the screen.
    glFrontFace(GL_CW);
    glViewport(0, 0, kWidth, kHeight);

    std::vector<unsigned char> pixels;
    std::vector<unsigned char> row(kWidth * 4);
    for (long frame = 0; frame < frames; ++frame)
    {
        glClearColor(0.19f, 0.3f, 0.47f, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Holds references, so the meshes and matrices must outlive the loop body. The plane
        // repeats the checkerboard four times each way; the cube shows it once, shifted by 0.125,
        // which is one square of 8 texels.
        const struct
        {
            const Mesh& mesh;
            const Matrix& model;
            float uv[4];
        } draws[] = {{plane, planeModel, {4, 4, 0, 0}}, {cube, cubeModel, {1, 1, 0.125f, 0.125f}}};
        for (const auto& draw : draws)
        {
            const Matrix mvp = Multiply(viewProjection, draw.model);
            glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp.m);
            glUniformMatrix4fv(modelLocation, 1, GL_FALSE, draw.model.m);
            glUniform4fv(uvLocation, 1, draw.uv);
            glBindVertexArray(draw.mesh.vertexArray);
            glDrawElements(GL_TRIANGLES, draw.mesh.indexCount, GL_UNSIGNED_SHORT, nullptr);
        }
        glBindVertexArray(0);
        if (!readBack)
        {
            glFlush();
            continue;
        }
        // Allocates in the first frame only; later frames find the size already right.
        pixels.resize(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const size_t stride = size_t(kWidth) * 4;
        // glReadPixels delivers the bottom row first, so rows are swapped in pairs from the
        // outside in: 0 with 1333 down to 666 with 667. A row is 3000 bytes, a multiple of the
        // default pack alignment of 4, so there is no padding between rows.
        for (size_t top = 0, bottom = kHeight - 1; top < bottom; ++top, --bottom)
        {
            std::memcpy(row.data(), &pixels[top * stride], stride);
            std::memcpy(&pixels[top * stride], &pixels[bottom * stride], stride);
            std::memcpy(&pixels[bottom * stride], row.data(), stride);
        }
    }
    // Waits for the frames that were only flushed, so that the process's run time includes drawing
    // them.
    glFinish();
    // Releases the context first, because destroying one that is still current is put off until it
    // no longer is.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglTerminate(display);
    return 0;
}
