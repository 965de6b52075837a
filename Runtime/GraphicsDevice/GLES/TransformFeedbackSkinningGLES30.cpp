/*
 * Skins meshes on the GPU by drawing their vertices as points through a generated vertex shader
 * and capturing the results in the destination's buffer with transform feedback. An info is given
 * its source vertices first and its bones second: the bone step picks an upload method, writes the
 * matrix rows and builds the vertex array, which records the source buffer and so needs it to
 * exist. SkinToDestination queues the info, and FlushPendingSkinningTF runs the queue with
 * rasterization off. Programs are shared between infos through a map keyed by channels, bones per
 * vertex, method and bone count.
 */
#include "Runtime/GraphicsDevice/GLES/TransformFeedbackSkinningGLES30.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferPoolGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GLES3VBO.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <map>
#include <vector>

// One bone upload method: where the rows of the bone matrices go and how
// the skinning draw reads them.
class TFMethodGLES30
{
public:
    explicit TFMethodGLES30(int32_t methodKind) : kind(methodKind) {}
    virtual ~TFMethodGLES30() = default;
    // Returns room for floatCount floats, 12 for each bone. The memory may be scratch shared with
    // other objects of the same method, so it is good only until EndBoneUpload and no other upload
    // may begin in between.
    virtual float* BeginBoneUpload(int floatCount) = 0;
    virtual void EndBoneUpload() = 0;
    // Called with the skinning program already in use, which setting uniforms requires. The buffer
    // and texture methods ignore the argument, because their programs were tied to binding point 0
    // or texture unit 0 when they were built.
    virtual void BindBonesForDraw(int locationOrBlock) = 0;
    virtual void AfterSkinningDraw() = 0;
    // Asked when the bone count changes, to decide whether the object can stay. The limits for
    // uniforms and uniform buffers repeat those in ChooseTFMethodGLES30 and have to change
    // together with them.
    virtual bool CanHandleBoneCount(int boneCount) const = 0;

    // Goes into both the program key and the shader text, since a program built for one kind looks
    // for its bones where the other kinds put nothing.
    const int32_t kind;
};

// A linked program with the locations looked up from it. The program map owns it; infos with the
// same key share it through plain pointers.
struct TFProgramGLES30
{
    uint32_t program = 0;
    uint32_t vertexShader = 0;
    int32_t bones = -1; // uniform location, or the block index of "MtxBlock"
    int32_t attributes[5] = {-1, -1, -1, -1, -1}; // vertex, normal, tangent, bone indices, bone weights
};

namespace
{
enum : int
{
    kAttributeVertexTF = 0,
    kAttributeNormalTF = 1,
    kAttributeTangentTF = 2,
    kAttributeIndicesTF = 3,
    kAttributeWeightsTF = 4,
};

std::map<uint64_t, TFProgramGLES30*> s_ProgramsTF;
// Infos waiting for the next flush, not owned. The program name is the high half of the key, so
// jobs with the same program run one after another and the program changes less often.
std::map<uint64_t, TransformFeedbackSkinningInfo*> s_QueueTF;
uint32_t s_FragmentShaderTF = 0;
// Scratch for the bone rows, one vector for each method that needs it. It only grows, which saves
// an allocation on most uploads, and it is shared by all objects of the method.
std::vector<float> s_BufferScratchTF;
std::vector<float> s_TextureScratchTF;

// Four components make a vec4, ten vec4 are set aside, and a bone takes three. With 1024
// components that is 256 - 10 = 246, and 246 / 3 = 82. Callers compare with less than, so 81 bones
// pass and 82 do not.
int UniformBoneLimitTF()
{
    return (g_GraphicsCaps.maxVertexUniformComponents / 4 - 10) / 3;
}

// Keeps the rows in CPU memory and sends them as plain uniforms right before the draw. They stay
// in m_Values afterwards, so the same bones can be drawn again without another upload.
class UniformTFMethod : public TFMethodGLES30
{
public:
    UniformTFMethod() : TFMethodGLES30(kTFMethodUniforms) {}
    float* BeginBoneUpload(int count) override
    {
        if (m_Values.size() != size_t(count))
            m_Values.resize(size_t(count), 0.0f);
        return m_Values.data();
    }
    void EndBoneUpload() override {}
    void BindBonesForDraw(int location) override
    {
        // GL counts vec4 here, not floats: 8 bones are 96 floats and 24 vectors.
        Gl().glUniform4fv(location, GLsizei(m_Values.size() / 4), m_Values.data());
    }
    void AfterSkinningDraw() override {}
    bool CanHandleBoneCount(int bones) const override { return bones < UniformBoneLimitTF(); }

private:
    std::vector<float> m_Values;
};

// Takes a buffer from the pool for each upload and gives it back after the draw, so one upload
// serves one draw.
class UniformBufferTFMethod : public TFMethodGLES30
{
public:
    UniformBufferTFMethod() : TFMethodGLES30(kTFMethodUniformBuffer) {}
    ~UniformBufferTFMethod() override { ReleaseBuffer(); }
    float* BeginBoneUpload(int count) override
    {
        // In bytes: 8 bones are 96 floats, 384 bytes.
        m_Size = 4 * count;
        // Bones that were uploaded but not drawn still hold a buffer; it goes back to the pool
        // before the pointer is overwritten.
        ReleaseBuffer();
        m_Buffer = GetDataBufferPoolGLES30().Acquire(m_Size, kDataBufferDynamicUniform);
        m_Mapped = g_GraphicsCaps.useBufferMapping;
        if (m_Mapped)
        {
            void* mapped = m_Buffer->Map(0, m_Size, GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_WRITE_BIT);
            if (mapped)
                return static_cast<float*>(mapped);
            // Mapping can fail. Clearing the flag makes EndBoneUpload send the scratch rows
            // instead of unmapping a buffer that was not mapped.
            m_Mapped = false;
        }
        if (s_BufferScratchTF.size() < size_t(count))
            s_BufferScratchTF.resize(size_t(count));
        return s_BufferScratchTF.data();
    }
    void EndBoneUpload() override
    {
        if (!m_Buffer)
            return;
        if (m_Mapped)
            m_Buffer->Unmap();
        else
            m_Buffer->UploadRange(0, m_Size, s_BufferScratchTF.data());
        m_Buffer->MarkUpdated();
    }
    void BindBonesForDraw(int) override
    {
        // Point 0 is the one GetSkinningProgramTF assigns to MtxBlock.
        if (m_Buffer)
            Gl().glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_Buffer->GetName());
    }
    void AfterSkinningDraw() override
    {
        if (!m_Buffer)
            return;
        // The mark has to be set while the buffer is still held, because ReleaseBuffer drops the
        // pointer.
        m_Buffer->MarkUsed();
        ReleaseBuffer();
    }
    bool CanHandleBoneCount(int bones) const override
    {
        // A bone is three vec4 of 16 bytes, 48 in all. A block limit of 16384 bytes divides to
        // 341, so 336 bones fit and 344 do not.
        return g_GraphicsCaps.canUseUniformBuffersForSkinning && g_GraphicsCaps.maxUniformBlockSize / 48 >= bones;
    }

private:
    void ReleaseBuffer()
    {
        if (m_Buffer)
            m_Buffer->Release();
        m_Buffer = nullptr;
    }

    DataBufferGLES30* m_Buffer = nullptr;
    int32_t m_Size = 0;
    bool m_Mapped = false;
};

// Stores each bone as one row of three float texels. Three textures take turns, so the rows for
// the next draw are written to a different texture than the one the last draw read.
class TextureTFMethod : public TFMethodGLES30
{
public:
    explicit TextureTFMethod(DeviceStateGLES20* state) : TFMethodGLES30(kTFMethodTexture), m_State(state)
    {
        Gl().glGenTextures(3, m_Textures);
    }
    ~TextureTFMethod() override { Gl().glDeleteTextures(3, m_Textures); }
    float* BeginBoneUpload(int count) override
    {
        m_Rows = count / 12;
        if (s_TextureScratchTF.size() < size_t(count))
            s_TextureScratchTF.resize(size_t(count));
        return s_TextureScratchTF.data();
    }
    void EndBoneUpload() override
    {
        GlesFunctions& gl = Gl();
        SelectUnitZero();
        gl.glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]);
        if (m_Heights[m_Current] < m_Rows)
        {
            // RGBA32F cannot be filtered in core ES 3.0, and GL's default minification filter is a
            // mipmapped linear one. Without nearest filtering the texture would be incomplete and
            // its rows unreadable.
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3, m_Rows, 0, GL_RGBA, GL_FLOAT, s_TextureScratchTF.data());
        }
        else
            gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, m_Rows, GL_RGBA, GL_FLOAT, s_TextureScratchTF.data());
        m_Heights[m_Current] = m_Rows;
    }
    void BindBonesForDraw(int) override
    {
        SelectUnitZero();
        Gl().glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]);
    }
    void AfterSkinningDraw() override
    {
        // Unit 0 is still the active one after BindBonesForDraw, so this clears the bones from
        // that unit before the next texture takes its turn.
        Gl().glBindTexture(GL_TEXTURE_2D, 0);
        m_Current = (m_Current + 1) % 3;
    }
    bool CanHandleBoneCount(int bones) const override { return g_GraphicsCaps.maxTextureSize >= bones; }

private:
    // Unit 0 through the device's cache; what it had bound is forgotten.
    void SelectUnitZero()
    {
        if (!m_State || m_State->activeTextureUnit != 0)
            Gl().glActiveTexture(GL_TEXTURE0);
        if (m_State)
        {
            m_State->activeTextureUnit = 0;
            // The binds here go straight to GL. If the cached entry stayed, the device could take
            // its old texture for bound and leave out a bind it needs.
            m_State->textureUnits[0].boundTextures[kTextureSlot2DGLES] = -1;
        }
    }

    DeviceStateGLES20* m_State;
    uint32_t m_Textures[3] = {0, 0, 0};
    int32_t m_Current = 0;
    int32_t m_Rows = 0;
    int32_t m_Heights[3] = {0, 0, 0};
};

// Packs the four values into separate bit ranges: the mask from bit 0, bones per vertex from 16,
// the kind from 19 and the bone count from 25. That holds while the mask is below 65536, bones per
// vertex below 8 and the kind below 64. Mask 3, 4 bones, kind 1 and count 8 give 3 + 262144 +
// 524288 + 268435456 = 269221891.
uint64_t ProgramKeyTF(uint32_t channelMask, int bonesPerVertex, int kind, int boneCount)
{
    return uint64_t(channelMask) + (uint64_t(bonesPerVertex) << 16) + (uint64_t(kind) << 19) +
           (uint64_t(boneCount) << 25);
}

// The info log of a shader or program, at most 512 bytes.
std::string InfoLogTF(uint32_t name, bool program)
{
    char log[512] = {};
    GLsizei length = 0;
    if (program)
        Gl().glGetProgramInfoLog(name, sizeof(log), &length, log);
    else
        Gl().glGetShaderInfoLog(name, sizeof(log), &length, log);
    // The length is clamped to the array less its terminating zero, so an odd value from the
    // driver cannot make the string read past it.
    return std::string(log, size_t(std::max<GLsizei>(0, std::min<GLsizei>(length, 511))));
}

// Leaves the shader object to the caller on failure too, so each caller deletes its own.
bool CompileTF(uint32_t shader, const std::string& text, const char* failure)
{
    GlesFunctions& gl = Gl();
    const char* source = text.c_str();
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return true;
    ConsolePrintf("%s%s", failure, InfoLogTF(shader, false).c_str());
    return false;
}

const char kFragmentShaderTF[] = "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\n"
                                 "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";

// The program of a combination, made on a miss; null when it cannot be built
// (logged, nothing cached).
TFProgramGLES30* GetSkinningProgramTF(uint32_t channelMask, int bonesPerVertex, int kind, int boneCount)
{
    const uint64_t key = ProgramKeyTF(channelMask, bonesPerVertex, kind, boneCount);
    if (auto found = s_ProgramsTF.find(key); found != s_ProgramsTF.end())
        return found->second;
    GlesFunctions& gl = Gl();
    // One fragment shader serves all the programs. ES needs one to link a program, although its
    // output goes unused while rasterization is discarded. After a failed compile the name returns
    // to 0, so the next request tries again.
    if (!s_FragmentShaderTF)
    {
        s_FragmentShaderTF = gl.glCreateShader(GL_FRAGMENT_SHADER);
        if (!CompileTF(s_FragmentShaderTF, kFragmentShaderTF,
                       "ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n"))
        {
            gl.glDeleteShader(s_FragmentShaderTF);
            s_FragmentShaderTF = 0;
            return nullptr;
        }
    }
    const GLuint program = gl.glCreateProgram();
    const GLuint vertex = gl.glCreateShader(GL_VERTEX_SHADER);
    // Leaves the shared fragment shader alone, as other programs may be using it.
    const auto fail = [&] {
        gl.glDeleteShader(vertex);
        gl.glDeleteProgram(program);
        return nullptr;
    };
    if (!CompileTF(vertex, GenerateSkinningVertexShaderGLES30(channelMask, bonesPerVertex, kind, boneCount),
                   "ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n"))
        return fail();
    gl.glAttachShader(program, vertex);
    gl.glAttachShader(program, s_FragmentShaderTF);
    // Interleaved capture writes the outputs in the order of this list: 12 bytes of position, 12
    // of normal, 16 of tangent, without those missing from the mask. The destination's vertex
    // layout has to match. GL reads the list only when linking, so it must be set before
    // glLinkProgram.
    const char* varyings[3];
    GLsizei count = 0;
    if (channelMask & kGPUSkinningPosition)
        varyings[count++] = "out_pos";
    if (channelMask & kGPUSkinningNormal)
        varyings[count++] = "out_normal";
    if (channelMask & kGPUSkinningTangent)
        varyings[count++] = "out_tangent";
    gl.glTransformFeedbackVaryings(program, count, varyings, GL_INTERLEAVED_ATTRIBS);
    gl.glLinkProgram(program);
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        ConsolePrintf("ERROR: Unable to link Transform Feedback shader! Error: \n%s",
                       InfoLogTF(program, true).c_str());
        return fail();
    }
    TFProgramGLES30* made = new TFProgramGLES30;
    made->program = program;
    made->vertexShader = vertex;
    if (kind == kTFMethodUniformBuffer)
    {
        made->bones = GLint(gl.glGetUniformBlockIndex(program, "MtxBlock"));
        gl.glUniformBlockBinding(program, GLuint(made->bones), 0);
    }
    else
    {
        made->bones = gl.glGetUniformLocation(program, "bones");
        if (kind == kTFMethodTexture)
        {
            // glUniform1i acts on the program in use, so this one is selected first. The program
            // keeps the value, and later draws need not set the sampler again.
            UseProgramCached(program);
            gl.glUniform1i(made->bones, 0);
        }
    }
    static const char* const kAttributes[5] = {"in_vertex", "in_normal", "in_tangent", "in_boneIndices",
                                               "in_boneWeights"};
    // An input the shader does not have yields -1, which EnableAttributeTF skips.
    for (int i = 0; i < 5; ++i)
        made->attributes[i] = gl.glGetAttribLocation(program, kAttributes[i]);
    gl.glGetError();
    s_ProgramsTF.emplace(key, made);
    return made;
}

// Records into the bound vertex array and takes its data from the buffer bound to GL_ARRAY_BUFFER,
// so both must be bound first. Bone indices need the integer call: the float one would not deliver
// usable values to an int input.
void EnableAttributeTF(int location, int components, bool integer, GLsizei stride, size_t offset)
{
    if (location < 0)
        return;
    GlesFunctions& gl = Gl();
    const void* pointer = reinterpret_cast<const void*>(offset);
    if (integer)
        gl.glVertexAttribIPointer(GLuint(location), components, GL_INT, stride, pointer);
    else
        gl.glVertexAttribPointer(GLuint(location), components, GL_FLOAT, GL_FALSE, stride, pointer);
    gl.glEnableVertexAttribArray(GLuint(location));
}

// A single bone is one 4-byte index without a weight. Two bones are 2 weights and 2 indices, 16
// bytes; four are 4 and 4, 32 bytes.
int InfluenceBytesTF(int bonesPerVertex)
{
    return bonesPerVertex == 1 ? 4 : bonesPerVertex == 2 ? 16 : 32;
}
} // namespace

// The size of one packed vertex in 4-byte words. A 40-byte vertex with 4 bones takes 10 + 8 = 18
// words, or 72 bytes. The packing loop and the vertex array's stride both use this result, which
// keeps them in step.
int SkinningSourceWordsGLES30(int sourceStride, int bonesPerVertex)
{
    return sourceStride / 4 + InfluenceBytesTF(bonesPerVertex) / 4;
}

// Tries plain uniforms first, then a uniform buffer, and falls back to the texture. With 1024
// uniform components and usable blocks of 16384 bytes, 80 bones go to uniforms, 88 to the buffer
// and 344 to the texture.
TFMethodKindGLES30 ChooseTFMethodGLES30(int boneCount)
{
    if (boneCount < UniformBoneLimitTF())
        return kTFMethodUniforms;
    if (g_GraphicsCaps.canUseUniformBuffersForSkinning && g_GraphicsCaps.maxUniformBlockSize / 48 >= boneCount)
        return kTFMethodUniformBuffer;
    return kTFMethodTexture;
}

// The text depends on exactly the values in the program key. Whatever else is made to change it
// must enter the key too, or the cache would return a program with different text. The input,
// output and bone names are looked up by string in GetSkinningProgramTF and must agree with it.
std::string GenerateSkinningVertexShaderGLES30(uint32_t channelMask, int bonesPerVertex, int kind, int boneCount)
{
    const bool normals = (channelMask & kGPUSkinningNormal) != 0;
    const bool tangents = (channelMask & kGPUSkinningTangent) != 0;
    std::string s = "#version 300 es\n\nconst int max_bone_count = " + std::to_string(boneCount) +
                    ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
                    "const highp float half_texel = 0.5 * max_bone_count_inv; \nin vec3 in_vertex;\n";
    if (normals)
        s += "in vec3 in_normal;\n";
    if (tangents)
        s += "in vec4 in_tangent;\n";
    if (bonesPerVertex == 2)
        s += "in ivec2 in_boneIndices;\nin vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        s += "in ivec4 in_boneIndices;\nin vec4  in_boneWeights;\n";
    else
        s += "in int in_boneIndices;\n";
    s += "out vec3 out_pos;\n";
    if (normals)
        s += "out vec3 out_normal;\n";
    if (tangents)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    if (kind == kTFMethodUniformBuffer)
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
    else if (kind == kTFMethodTexture)
        s += "uniform highp sampler2D bones;\n"; // the vertex stage's default is lowp: rows would lose bits
    else
        s += "uniform vec4 bones[max_bone_count*3];\n";
    // GET_MATRIX puts the three stored rows into the columns of a mat4 and adds (0, 0, 0, 1) as
    // the last. The result is the transposed bone matrix, which is why the vectors further down
    // stand to its left.
    s += "#define GET_MATRIX(idx) ";
    // The texture variant samples at texel centres. With 8 bones in 8 rows, bone 2 is read at 2 *
    // 0.125 + 0.0625 = 0.3125, the middle of row 2; 0.166, 0.5 and 0.833 are about the centres of
    // the three texels.
    if (kind == kTFMethodUniformBuffer)
        s += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    else if (kind == kTFMethodTexture)
        s += "mat4(textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        s += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        // The first influence is taken without a test; the others are added only when their weight
        // is above 0, which saves fetching matrices that would add nothing. The weights are not
        // normalised here, so they have to sum to 1 already.
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n"
             "\tif(in_boneWeights[1] > 0.0)\n"
             "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
            s += "\tif(in_boneWeights[2] > 0.0)\n"
                 "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n "
                 "\tif(in_boneWeights[3] > 0.0)\n"
                 "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
    }
    else
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // A w of 0 keeps the bone's translation out of the direction. The product's w is then 0 as
    // well, so normalising the vec4 is the same as normalising its xyz.
    if (normals)
        s += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    if (tangents)
        s += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n";
    s += "}\n";
    return s;
}

TransformFeedbackSkinningInfo::TransformFeedbackSkinningInfo(DeviceStateGLES20* state) : m_State(state) {}

TransformFeedbackSkinningInfo::~TransformFeedbackSkinningInfo()
{
    // An info destroyed while queued has to leave the queue, or the next flush would call Run on
    // freed memory. m_Program is not deleted below, because the program map owns it.
    for (auto it = s_QueueTF.begin(); it != s_QueueTF.end();)
        it = it->second == this ? s_QueueTF.erase(it) : std::next(it);
    GlesFunctions& gl = Gl();
    if (m_SourceBuffer)
        gl.glDeleteBuffers(1, &m_SourceBuffer);
    if (m_VertexArray)
        gl.glDeleteVertexArrays(1, &m_VertexArray);
    if (m_TransformFeedback)
        gl.glDeleteTransformFeedbacks(1, &m_TransformFeedback);
    delete m_Method;
}

int TransformFeedbackSkinningInfo::GetMethodKind() const
{
    return m_Method ? m_Method->kind : -1;
}

uint32_t TransformFeedbackSkinningInfo::GetProgramName() const
{
    return m_Program ? m_Program->program : 0;
}

// Packs each vertex and its influences side by side into one buffer. The copy is made when the
// buffer is new or had to grow, or when force is set, so changed data of the same size reaches GL
// only with force.
void TransformFeedbackSkinningInfo::UpdateSourceData(const void* vertices, const void* influences, bool force)
{
    GlesFunctions& gl = Gl();
    const int words = SkinningSourceWordsGLES30(m_SourceStride, m_BonesPerVertex);
    const int32_t required = words * m_VertexCount * 4;
    bool reallocated = false;
    if (!m_SourceBuffer)
    {
        gl.glGenBuffers(1, &m_SourceBuffer);
        reallocated = true;
    }
    // Growing gives the same buffer name new storage, so a vertex array that refers to it stays
    // valid. The old contents are lost, and reallocated therefore requests the copy below.
    if (m_SourceBufferSize < required)
    {
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer);
        gl.glBufferData(GL_ARRAY_BUFFER, required, nullptr, GL_STATIC_DRAW);
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        m_SourceBufferSize = required;
        reallocated = true;
    }
    if ((!reallocated && !force) || !vertices || !influences || m_VertexCount <= 0)
        return;
    std::vector<uint32_t> packed(size_t(words) * size_t(m_VertexCount));
    const int vertexWords = m_SourceStride / 4;
    const int influenceBytes = InfluenceBytesTF(m_BonesPerVertex);
    const uint8_t* vertex = static_cast<const uint8_t*>(vertices);
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    for (int v = 0; v < m_VertexCount; ++v)
    {
        uint32_t* out = packed.data() + size_t(v) * size_t(words);
        std::memcpy(out, vertex + size_t(v) * size_t(m_SourceStride), size_t(vertexWords) * 4);
        // Influences follow directly after the vertex words. BuildProgramAndVertexArray expects
        // the weights there first and the indices after them.
        std::memcpy(out + vertexWords, influence + size_t(v) * size_t(influenceBytes), size_t(influenceBytes));
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer);
    const GLsizeiptr bytes = GLsizeiptr(packed.size() * 4);
    if (g_GraphicsCaps.useBufferDataForUpdates)
        gl.glBufferData(GL_ARRAY_BUFFER, bytes, packed.data(), GL_STATIC_DRAW);
    else
        gl.glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, packed.data());
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TransformFeedbackSkinningInfo::UpdateSourceBones(int count, const Matrix4x4f* matrices)
{
    // Rounds up to a multiple of 8: 5 gives 8, 8 stays 8 and 9 gives 16. The count is part of the
    // program key, so rounding lets meshes with similar bone counts share a program.
    const int rounded = (std::max(count, 0) + 7) & ~7;
    if (rounded != m_BoneCount)
    {
        // A method that can hold the new count is kept, even if a fresh choice would now pick
        // another kind.
        if (m_Method && !m_Method->CanHandleBoneCount(rounded))
        {
            delete m_Method;
            m_Method = nullptr;
        }
        // Attribute locations belong to a program and a new bone count means another program, so
        // the vertex array goes with the old one. Clearing m_BuildFailed gives the new count its
        // own attempt.
        if (m_VertexArray)
            Gl().glDeleteVertexArrays(1, &m_VertexArray);
        m_VertexArray = 0;
        m_Program = nullptr;
        m_BuildFailed = false;
    }
    m_BoneCount = rounded;
    if (!m_Method)
    {
        switch (ChooseTFMethodGLES30(rounded))
        {
        case kTFMethodUniforms: m_Method = new UniformTFMethod; break;
        case kTFMethodUniformBuffer: m_Method = new UniformBufferTFMethod; break;
        default: m_Method = new TextureTFMethod(m_State); break;
        }
    }
    float* rows = m_Method->BeginBoneUpload(rounded * 12);
    // Stops at the caller's count so that matrices is not read past its end; bones that exist only
    // through rounding get no rows here.
    const int bones = std::min(rounded, count);
    for (int b = 0; rows && matrices && b < bones; ++b)
    {
        const float* m = matrices[b].GetPtr();
        for (int r = 0; r < 3; ++r)
        {
            float* row = rows + b * 12 + r * 4;
            // Gathers row r from a matrix stored by columns: row 0 is elements 0, 4, 8 and 12,
            // translation last. Row 1 of bone 2 starts at float 2 * 12 + 4 = 28. The fourth row is
            // not stored, as the shader supplies it.
            row[0] = m[r], row[1] = m[4 + r], row[2] = m[8 + r], row[3] = m[12 + r];
        }
    }
    m_Method->EndBoneUpload();
    BuildProgramAndVertexArray();
}

// Returns at once while a vertex array exists, so it can be called on each bone update.
// UpdateSourceBones clears the array when the rounded count changes.
void TransformFeedbackSkinningInfo::BuildProgramAndVertexArray()
{
    if (m_VertexArray || m_BuildFailed || !m_Method)
        return;
    m_Program = GetSkinningProgramTF(m_ChannelMask, m_BonesPerVertex, m_Method->kind, m_BoneCount);
    if (!m_Program)
    {
        // Not retried until the bone count changes: the same text fails again.
        m_BuildFailed = true;
        return;
    }
    GlesFunctions& gl = Gl();
    gl.glGenVertexArrays(1, &m_VertexArray);
    gl.glBindVertexArray(m_VertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer);
    const GLsizei stride = GLsizei(SkinningSourceWordsGLES30(m_SourceStride, m_BonesPerVertex) * 4);
    const int32_t* at = m_Program->attributes;
    // The offsets follow the packed vertex. With normal, tangent and 4 bones they are position 0,
    // normal 12, tangent 24, weights 40 and indices 56, with a stride of 72. A channel missing
    // from the mask moves those after it to lower offsets.
    EnableAttributeTF(at[kAttributeVertexTF], 3, false, stride, 0);
    size_t offset = 12;
    if (m_ChannelMask & kGPUSkinningNormal)
    {
        EnableAttributeTF(at[kAttributeNormalTF], 3, false, stride, 12);
        offset = 24;
    }
    if (m_ChannelMask & kGPUSkinningTangent)
    {
        EnableAttributeTF(at[kAttributeTangentTF], 4, false, stride, offset);
        offset += 16;
    }
    if (m_BonesPerVertex == 2 || m_BonesPerVertex == 4)
    {
        EnableAttributeTF(at[kAttributeWeightsTF], m_BonesPerVertex, false, stride, offset);
        offset += size_t(m_BonesPerVertex) * 4;
    }
    EnableAttributeTF(at[kAttributeIndicesTF], m_BonesPerVertex == 2 || m_BonesPerVertex == 4 ? m_BonesPerVertex : 1,
                      true, stride, offset);
    // Unbound so that later attribute calls elsewhere do not alter the recorded array.
    gl.glBindVertexArray(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Queueing twice before a flush, with the program unchanged, finds the key taken, and the mesh is
// skinned once with the latest bones. With flush set, jobs queued by other infos run too, even
// when this one had nothing to queue.
void TransformFeedbackSkinningInfo::SkinToDestination(bool flush)
{
    if (!m_Program || !m_VertexArray)
    {
        // Nothing to draw with: the destination keeps what it had.
        if (!m_ReportedNoProgram)
            ErrorString("GPU skinning: the mesh has no skinning program (its shaders failed or no bones were "
                        "given); it is not skinned");
        m_ReportedNoProgram = true;
    }
    else
    {
        if (!m_TransformFeedback)
            Gl().glGenTransformFeedbacks(1, &m_TransformFeedback);
        s_QueueTF.emplace((uint64_t(m_Program->program) << 32) | m_TransformFeedback, this);
    }
    if (flush)
        FlushPendingSkinningTF();
}

void TransformFeedbackSkinningInfo::Run()
{
    GlesFunctions& gl = Gl();
    GLES3VBO* destination = static_cast<GLES3VBO*>(m_DestinationVBO);
    // Things may have changed since the info was queued: a new bone count whose program fails to
    // build leaves m_Program null.
    if (!destination || !m_Program || !m_Method)
        return;
    if (g_GraphicsCaps.flushBeforeTransformFeedback)
        gl.glFlush();
    // The output buffer binding belongs to the transform feedback object, so the object is bound
    // before the buffer. Program, bones and vertex array follow before glBeginTransformFeedback,
    // because GL does not allow the program to change while capture is active.
    gl.glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, m_TransformFeedback);
    gl.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, destination->GetSkinningOutputBuffer());
    UseProgramCached(m_Program->program);
    m_Method->BindBonesForDraw(m_Program->bones);
    gl.glBindVertexArray(m_VertexArray);
    // Drawn as points, each source vertex is captured once and in order, so vertex n of the source
    // becomes vertex n of the output.
    gl.glBeginTransformFeedback(GL_POINTS);
    gl.glDrawArrays(GL_POINTS, 0, m_VertexCount);
    gl.glEndTransformFeedback();
    gl.glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    m_Method->AfterSkinningDraw();
    gl.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
}

void FlushPendingSkinningTF()
{
    if (s_QueueTF.empty())
        return;
    GlesFunctions& gl = Gl();
    // With discard on, GL runs the vertex stage and the capture but rasterizes nothing, so the
    // current render target is untouched. It stays on for the whole queue and must be off again
    // before ordinary drawing.
    gl.glEnable(GL_RASTERIZER_DISCARD);
    for (auto& job : s_QueueTF)
        job.second->Run();
    s_QueueTF.clear();
    gl.glDisable(GL_RASTERIZER_DISCARD);
    gl.glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    // The bones went through point 0: the device's uniform buffers must be
    // bound there again.
    if (DeviceStateGLES* state = GetActiveDeviceStateGLES(); state && state->constantBuffers)
        state->constantBuffers->NoteBindingPoint(0, 0);
    gl.glBindVertexArray(0);
    gl.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    gl.glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
}

// Jobs still queued are dropped without running, since they would draw with the programs released
// here. With deleteGLObjects false, the records are freed and the GL names forgotten without any
// delete call.
void ReleaseSkinningProgramsTF(bool deleteGLObjects)
{
    GlesFunctions& gl = Gl();
    for (auto& entry : s_ProgramsTF)
    {
        if (deleteGLObjects && entry.second->program)
            gl.glDeleteProgram(entry.second->program);
        if (deleteGLObjects && entry.second->vertexShader)
            gl.glDeleteShader(entry.second->vertexShader);
        delete entry.second;
    }
    s_ProgramsTF.clear();
    s_QueueTF.clear();
    if (deleteGLObjects && s_FragmentShaderTF)
        gl.glDeleteShader(s_FragmentShaderTF);
    s_FragmentShaderTF = 0;
}

size_t GetSkinningProgramCountTF()
{
    return s_ProgramsTF.size();
}
