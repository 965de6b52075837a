// The uniform value cache and the property-block adapters, on the recorded
// no-op table: what reaches GL and what the cache keeps back.
#include "Runtime/GraphicsDevice/GLES/UniformValueCache.h"

#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES.h"

#include "Platform/Gles/GlesFunctions.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Runs each test on the no-op GL table with recording on, so no context is needed and the expected
// results are the recorded calls as text. The cache is a member that a test may allocate more than
// once; TearDown frees it.
class UniformValueCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGlesMode(GlesMode::NoOp);
        StartGlesRecording();
    }
    void TearDown() override
    {
        FreeUniformValueCache(m_Cache);
        // Recording ends and its calls are cleared before the real table returns, so the next test
        // starts with an empty list.
        StopGlesRecording();
        ClearGlesCalls();
        SetGlesMode(GlesMode::Real);
    }

    // A cache with slots for locations 0..7.
    void MakeCache()
    {
        GpuProgramParameters parameters;
        // A single parameter at location 7 is enough, because the largest location decides the
        // size: 7 + 1 slots.
        parameters.AddVectorParam(7, kShaderParamFloat, 4, "_CacheTestColor", -1, nullptr);
        AllocateUniformValueCache(m_Cache, parameters, -1, -1);
        ASSERT_EQ(m_Cache.count, 8);
    }

    // Joins each recorded name and its arguments into one line, such as glUniform1fv(2, 1, [0]),
    // so order, count and values are checked in a single comparison.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> lines;
        for (const GlesCall& call : GetGlesCalls())
            lines.push_back(std::string(call.name) + call.arguments);
        return lines;
    }

    UniformValueCache m_Cache;
};

TEST_F(UniformValueCacheTest, SizedByTheLargestLocationItServes)
{
    GpuProgramParameters parameters;
    parameters.AddVectorParam(3, kShaderParamFloat, 4, "_SizeTestA", -1, nullptr);
    parameters.AddVectorParam(6, kShaderParamInt, 1, "_SizeTestB", -1, nullptr);
    parameters.AddMatrixParam(40, kShaderParamFloat, "_SizeTestMatrix", 4, 4, -1, nullptr); // not cached
    parameters.AddVectorParam(9, kShaderParamFloat, 4, "kelto_Scale", -1, nullptr);          // the built-in slot
    AllocateUniformValueCache(m_Cache, parameters, -1, -1);
    // The largest vector location is 9, which gives 10 slots; counting the matrix at 40 would have
    // given 41.
    EXPECT_EQ(m_Cache.count, 10);
    for (int i = 0; i < m_Cache.count * 4; ++i)
    {
        // The fill pattern is a NaN when read as a float, and a NaN never equals itself, so the
        // bits are copied out and compared as an integer.
        uint32_t bits = 0;
        std::memcpy(&bits, &m_Cache.slots[i], sizeof(bits));
        ASSERT_EQ(bits, 0xFFFFFFFFu) << "slot float " << i;
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m_Cache.slots) % 16, 0u);
    // Location 15 is now the largest, so the same cache grows to 16 slots.
    AllocateUniformValueCache(m_Cache, parameters, 15, 12);
    EXPECT_EQ(m_Cache.count, 16) << "the fog locations count too";

    GpuProgramParameters empty;
    // Without parameters or fog locations there is nothing to serve, and the cache holds no
    // memory.
    AllocateUniformValueCache(m_Cache, empty, -1, -1);
    EXPECT_EQ(m_Cache.count, 0);
    EXPECT_EQ(m_Cache.slots, nullptr);
}

TEST_F(UniformValueCacheTest, UnchangedValuesAreNotSentAgain)
{
    MakeCache();
    const float value[4] = {1, 2, 3, 4};
    SetUniformCached(m_Cache, false, 5, value, 3);
    SetUniformCached(m_Cache, false, 5, value, 3);
    // Only the first three components are sent for a count of 3, so a change in the fourth does
    // not cause a call.
    const float fourthDiffers[4] = {1, 2, 3, 99};
    SetUniformCached(m_Cache, false, 5, fourthDiffers, 3);
    const float firstDiffers[4] = {-1, 2, 3, 4};
    SetUniformCached(m_Cache, false, 5, firstDiffers, 3);
    // 0.0 and -0.0 are different bits.
    const float zero[4] = {0, 0, 0, 0};
    // A comparison of float values would call the two zeros equal and hold the second one back;
    // the expected list has both.
    const float negativeZero[4] = {-0.0f, 0, 0, 0};
    SetUniformCached(m_Cache, false, 2, zero, 1);
    SetUniformCached(m_Cache, false, 2, negativeZero, 1);
    SetUniformCached(m_Cache, false, 3, value, 2);
    SetUniformCached(m_Cache, false, 4, value, 4);
    // Location -1 is what GL reports for a name the program does not use, so nothing is sent.
    SetUniformCached(m_Cache, false, -1, value, 4); // not a uniform
    SetUniformCached(m_Cache, false, 8, value, 4);  // outside the cache: always sent
    SetUniformCached(m_Cache, false, 8, value, 4);
    // Eight lines from eleven calls: the repeat at location 5, the change in its unused fourth
    // component and location -1 leave no trace.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "glUniform3fv(5, 1, [1, 2, 3])",
                           "glUniform3fv(5, 1, [-1, 2, 3])",
                           "glUniform1fv(2, 1, [0])",
                           "glUniform1fv(2, 1, [-0])",
                           "glUniform2fv(3, 1, [1, 2])",
                           "glUniform4fv(4, 1, [1, 2, 3, 4])",
                           "glUniform4fv(8, 1, [1, 2, 3, 4])",
                           "glUniform4fv(8, 1, [1, 2, 3, 4])",
                       }));
}

TEST_F(UniformValueCacheTest, IntegersAreTruncatedTowardZero)
{
    MakeCache();
    const float positive[4] = {2.7f, 0, 0, 0};
    const float negative[4] = {-2.7f, 0, 0, 0};
    // Both fractions become 0, 1e10 is held to 2147483520, the largest float below 2 to the power
    // 31, and NaN becomes 0.
    const float mixed[4] = {0.999f, -0.999f, 1e10f, NAN};
    SetUniformCached(m_Cache, true, 1, positive, 1);
    // Gives -2, where rounding down would give -3. The repeat after it is held back.
    SetUniformCached(m_Cache, true, 1, negative, 1);
    SetUniformCached(m_Cache, true, 1, negative, 1);
    SetUniformCached(m_Cache, true, 6, mixed, 4);
    // Location 0 is written with two components and then with three; each call uses the GL
    // function for its own count.
    SetUniformCached(m_Cache, true, 0, positive, 2);
    SetUniformCached(m_Cache, true, 0, negative, 3);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "glUniform1iv(1, 1, [2])",
                           "glUniform1iv(1, 1, [-2])",
                           "glUniform4iv(6, 1, [0, 0, 2147483520, 0])",
                           "glUniform2iv(0, 1, [2, 0])",
                           "glUniform3iv(0, 1, [-2, 0, 0])",
                       }));
}

TEST_F(UniformValueCacheTest, ProgramUseAndPrimitiveTypeGoToTheActiveDeviceState)
{
    // The program in use is remembered in the active device state, so without one there is nothing
    // to compare with.
    UseProgramCached(4); // no device state: always sent
    UseProgramCached(4);
    DeviceStateGLES state;
    SetActiveDeviceStateGLES(&state);
    UseProgramCached(4);
    UseProgramCached(4);
    UseProgramCached(0);
    // Forgets which program is in use, so the following request for 0 is sent although 0 was the
    // last one set.
    InvalidateProgramCacheGLES();
    UseProgramCached(0);
    SetPrimitiveTypeGLES(kPrimitivePoints);
    EXPECT_EQ(state.primitiveType, kPrimitivePoints);
    // The state is a local variable, so the global pointer to it is cleared before the test ends.
    SetActiveDeviceStateGLES(nullptr);
    SetPrimitiveTypeGLES(kPrimitiveLines); // nobody to tell
    EXPECT_EQ(state.primitiveType, kPrimitivePoints);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"glUseProgram(4)", "glUseProgram(4)", "glUseProgram(4)",
                                                 "glUseProgram(0)", "glUseProgram(0)"}));
}

TEST_F(UniformValueCacheTest, PropertyAdapters)
{
    MakeCache();
    const float values[4] = {0.5f, 0.25f, 0, 1};
    ApplyPropertyVectorGLES(m_Cache, 3, values, 2);
    ApplyPropertyVectorGLES(m_Cache, 3, values, 2);
    // Vectors have one to four components, so counts of 5 and 0 send nothing.
    ApplyPropertyVectorGLES(m_Cache, 4, values, 5); // no such vector
    ApplyPropertyVectorGLES(m_Cache, 4, values, 0);
    float matrix[16] = {};
    // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix.
    matrix[0] = matrix[5] = matrix[10] = matrix[15] = 2;
    ApplyPropertyMatrixGLES(6, matrix);
    ApplyPropertyMatrixGLES(6, matrix); // matrices are not cached
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "glUniform2fv(3, 1, [0.5, 0.25])",
                           "glUniformMatrix4fv(6, 1, 0, [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2])",
                           "glUniformMatrix4fv(6, 1, 0, [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2])",
                       }));

    // Textures go through the device and not straight to GL, so this adapter is checked on a
    // recording device.
    RecordingNullGfxDevice device;
    ApplyPropertyTextureGLES(device, kShaderFragment, 3, 3, TextureID(77), kTexDimCube);
    // In the text, 2 is the fragment stage, 77 the texture, 4 the cube dimension and inf the mip
    // bias, which the adapter supplies itself.
    EXPECT_EQ(device.GetCallsText(), "SetTexture(2, 3, 3, 77, 4, inf)");
}
} // namespace
