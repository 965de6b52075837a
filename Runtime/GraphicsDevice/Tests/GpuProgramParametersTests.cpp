/*
 * Checks how shader parameters are registered, sorted, looked up and turned into a packed byte
 * buffer of values. The tests add parameters by name, let them be finalized or prepared, then
 * compare lists, lookup keys, sizes and raw bytes with numbers worked out by hand. For the full
 * value test, fake device services answer from a map that the test fills and reaches through one
 * shared pointer, so that pointer must be set before values are prepared. The resulting buffer is
 * then walked in list order: loose values, constant buffer values, textures, buffers.
 */
#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GfxPatchRecorder.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/SortedIntSet.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace
{
// Looking up a name also registers it if it is new, which is why the order of calls can decide the
// order of the IDs.
int ID(const char* name)
{
    return FastPropertyName(name).index;
}

// A property sheet stand-in: per name ID a source code and its values.
struct FakeProperty
{
    // 0 means the sheet itself holds the value, and such values are expected to get no patch. The
    // tests use 1 and 2 for values from elsewhere, and the fakes report 4 when the name has no
    // entry.
    int source = 0;
    float values[16] = {};
    // As large as the array, so a request for 9 floats is answered with 9 and one for 16 with 16.
    int count = 16;
    uint64_t buffer = 0;
};
// The service callbacks receive no test context, so they reach the map through this pointer. The
// map belongs to the running test, which sets the pointer before any lookup and clears it before
// the map goes away.
std::map<int, FakeProperty>* s_Properties = nullptr;

// Dereferences s_Properties unchecked, so it may only run while a test has its map installed. A
// name without an entry gives null, which callers turn into source 4.
FakeProperty* Find(int nameID)
{
    auto found = s_Properties->find(nameID);
    return found == s_Properties->end() ? nullptr : &found->second;
}

// Serves both the float and the vector getter. It hands out the whole array even for a single
// float, so the code under test has to take just the first component.
const float* FakeVector(const Shadewright::PropertySheet*, int nameID, int& source)
{
    FakeProperty* property = Find(nameID);
    source = property ? property->source : 4;
    return property ? property->values : nullptr;
}

GfxDeviceServices MakeSheetServices()
{
    GfxDeviceServices services;
    services.getFloatValue = &FakeVector;
    services.getVectorValue = &FakeVector;
    services.getValueArray = [](const Shadewright::PropertySheet*, int nameID, int wanted, int& count,
                                int& source) -> const float* {
        FakeProperty* property = Find(nameID);
        source = property ? property->source : 4;
        // Never reports more than was asked for: a 3x3 matrix wants 9 and gets min(16, 9) = 9. A
        // missing property reports 0 along with a null pointer.
        count = property ? std::min(property->count, wanted) : 0;
        return property ? property->values : nullptr;
    };
    services.getBufferValue = [](const Shadewright::PropertySheet*, int nameID, int& source) -> const uint64_t* {
        FakeProperty* property = Find(nameID);
        source = property ? property->source : 4;
        return property ? &property->buffer : nullptr;
    };
    services.getTexEnv = [](const Shadewright::PropertySheet*, int nameID, int, int& source) {
        FakeProperty* property = Find(nameID);
        source = property ? property->source : 4;
        // Not a real object: the address only carries a number made from the name ID, which
        // prepareTexEnvData turns back into a texture ID. Nothing here may dereference it.
        return reinterpret_cast<Shadewright::TexEnv*>(uintptr_t(0x5000 + (nameID & 0xff)));
    };
    services.prepareTexEnvData = [](Shadewright::TexEnv* texEnv, int nameID, int matrixNameID,
                                    const Shadewright::PropertySheet*, TextureBindingRecord& record) {
        record.texture = TextureID(uint32_t(uintptr_t(texEnv)));
        record.nameID = nameID;
        // Stores the matrix name ID in a spare field so that the test can see which value was
        // passed in.
        record.reserved = matrixNameID;
        record.mipBias = 0.5f;
        record.matrix[0] = 1.0f;
    };
    return services;
}

// Copies instead of casting because values are packed without padding. In the full value test the
// 8-byte buffer value sits at offset 356, which is not a multiple of 8. T must be trivially
// copyable.
template<class T>
T Read(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// Positions must be measured from the same base that PrepareValues was given. Returns null when
// nothing was recorded there, which is the expected result for sheet values.
const PatchRecord* FindPatch(const DynamicArray<PatchRecord>& list, int64_t position)
{
    for (const PatchRecord& patch : list)
        if (patch.position == position)
            return &patch;
    return nullptr;
}
} // namespace

TEST(GpuProgramParameters, FinalizeSortsEveryListAndFindParamUsesTheKeys)
{
    // Registered in this order, so the IDs ascend in it.
    const int a = ID("PPSort_A"), b = ID("PPSort_B"), c = ID("PPSort_C"), d = ID("PPSort_D");
    ASSERT_TRUE(a < b && b < c && c < d);

    GpuProgramParameters params;
    // Added in the order D, B, C, A, against the ID order, so both the loose list and the buffer's
    // list must really be sorted by Finalize.
    params.AddVectorParam(30, kShaderParamFloat, 4, "PPSort_D", -1, nullptr);
    params.AddVectorParam(10, kShaderParamFloat, 1, "PPSort_B", -1, nullptr);
    const int buffer = params.AddConstantBuffer("PPSort_Buffer", 128, 2);
    params.AddMatrixParam(64, kShaderParamFloat, "PPSort_C", 4, 4, buffer, nullptr);
    params.AddVectorParam(0, kShaderParamHalf, 4, "PPSort_A", buffer, nullptr);
    EXPECT_EQ(params.GetState(), GpuProgramParameters::kStateChanged);
    EXPECT_EQ(params.FindParam(a, nullptr), nullptr) << "no keys before Finalize";

    params.Finalize();
    EXPECT_EQ(params.GetState(), GpuProgramParameters::kStateFinalized);
    ASSERT_EQ(params.GetValueParams().size(), 2u);
    EXPECT_EQ(params.GetValueParams()[0].nameID, b);
    EXPECT_EQ(params.GetValueParams()[1].nameID, d);
    const auto& inBuffer = params.GetConstantBuffers()[buffer].valueParams;
    ASSERT_EQ(inBuffer.size(), 2u);
    EXPECT_EQ(inBuffer[0].nameID, a);
    EXPECT_EQ(inBuffer[1].nameID, c);

    // Keys: (position << 48) | (buffer << 32) | ID, ordered by ID.
    const auto& keys = params.GetSortedKeys();
    ASSERT_EQ(keys.size(), 4u);
    // The position counts within the parameter's own list, not overall: C is second in buffer 0,
    // giving 1, 0, c. Parameters outside any buffer have index -1, which appears as 0xffff in its
    // 16 bits.
    EXPECT_EQ(keys[0], (uint64_t(0) << 48) | (uint64_t(0) << 32) | uint32_t(a));
    EXPECT_EQ(keys[1], (uint64_t(0) << 48) | (uint64_t(0xffff) << 32) | uint32_t(b));
    EXPECT_EQ(keys[2], (uint64_t(1) << 48) | (uint64_t(0) << 32) | uint32_t(c));
    EXPECT_EQ(keys[3], (uint64_t(1) << 48) | (uint64_t(0xffff) << 32) | uint32_t(d));

    // Starts at a value that is no valid result, so the later checks prove that FindParam wrote
    // it: the buffer index for C and -1 for the loose D.
    int foundIn = 99;
    const GpuProgramParameters::ValueParameter* found = params.FindParam(c, &foundIn);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->location, 64);
    EXPECT_EQ(found->rows, 4);
    EXPECT_EQ(foundIn, buffer);
    found = params.FindParam(d, &foundIn);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->location, 30);
    EXPECT_EQ(foundIn, -1);
    EXPECT_EQ(params.FindParam(ID("PPSort_Missing"), &foundIn), nullptr);

    // A finalised list is finalised again only after a change.
    params.FinalizeIfNeeded();
    EXPECT_EQ(params.GetSortedKeys().size(), 4u);
    params.Finalize();
    EXPECT_EQ(params.GetState(), GpuProgramParameters::kStateFinalized);
}

TEST(GpuProgramParameters, SizesUsedPropertiesAndBuiltinInstanceValues)
{
    SortedIntSet used;
    GpuProgramParameters params;
    // These two names are recognised as per-instance values. Their locations go into the built-in
    // tables, while the value list, the byte size, the state and the used set stay untouched.
    params.AddVectorParam(3, kShaderParamFloat, 4, "kelto_Scale", -1, &used);
    params.AddMatrixParam(7, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, -1, &used);
    EXPECT_EQ(params.GetValueParams().size(), 0u) << "instance values get no parameter";
    EXPECT_EQ(params.GetValuesSize(), 0);
    EXPECT_EQ(params.GetState(), GpuProgramParameters::kStateNew);
    EXPECT_EQ(used.size(), 0u);
    EXPECT_EQ(params.GetBuiltinParams().vectors[kShaderInstanceVecScale].location, 3);
    EXPECT_EQ(params.GetBuiltinParams().matrices[kShaderInstanceMatMVP].location, 7);

    params.AddVectorParam(0, kShaderParamFloat, 4, "PPUsed_Color", -1, &used);
    // The same name again takes another 16 bytes in the value buffer but is counted once in the
    // used set.
    params.AddVectorParam(1, kShaderParamFloat, 4, "PPUsed_Color", -1, &used); // a second element
    params.AddMatrixParam(2, kShaderParamFloat, "PPUsed_Matrix", 4, 4, -1, &used);
    params.AddTextureParam(0, -1, "PPUsed_Tex", kTexDim2D, &used);
    params.AddBufferParam(5, "PPUsed_Buffer", &used);
    params.AddVectorParam(9, kShaderParamFloat, 4, "_Time", -1, &used); // built-in: not a material property
    // A vector takes 16 bytes, a matrix a 4-byte count plus 64 bytes, a texture record 88 and a
    // buffer value 8, which makes 212. The used set leaves out the repeated colour and the
    // built-in vector, so it holds 180.
    EXPECT_EQ(params.GetValuesSize(), 16 + 16 + 68 + 88 + 8 + 16);
    EXPECT_EQ(used.size(), 4u);
    EXPECT_EQ(used.byteCount, 16 + 68 + 88 + 8);
    EXPECT_FALSE(used.Contains(ID("_Time")));
    // Packed like the sort keys, with the name ID in the low 32 bits and the location above it.
    EXPECT_EQ(params.GetBufferParams()[0], (uint64_t(5) << 32) | uint32_t(ID("PPUsed_Buffer")));

    const GpuProgramParameters::TextureParameter* texture = params.FindTextureParam(ID("PPUsed_Tex"), kTexDim2D);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->samplerUnit, -1);
    // A texture lookup needs both name and dimension to match.
    EXPECT_EQ(params.FindTextureParam(ID("PPUsed_Tex"), kTexDimCube), nullptr);

    // Has to exist before the faulty call so that it catches the message. No constant buffer was
    // added, so index 3 is reported, the parameter is dropped and the size stays at 212.
    ConsoleCapture console;
    params.AddVectorParam(0, kShaderParamFloat, 4, "PPUsed_Lost", 3, &used);
    EXPECT_EQ(console.Count("names constant buffer 3, which does not exist"), 1);
    EXPECT_EQ(params.GetValuesSize(), 212);
}

TEST(GpuProgramParameters, PrepareValuesWritesTheBufferAndPatchesOnlyNonSheetValues)
{
    std::map<int, FakeProperty> properties;
    s_Properties = &properties;
    // Must be in place before PrepareValues runs, since that is where the fake getters are called.
    ScopedGfxDeviceServices services(MakeSheetServices());
    // Fills 16 consecutive floats from the given start, so a wrong offset shows up as a wrong
    // number: 10 gives 10, 11, 12 and so on. The buffer value is the start times 1000, so 7 gives
    // 7000.
    const auto set = [&](const char* name, int source, float first) {
        FakeProperty& property = properties[ID(name)];
        property.source = source;
        for (int i = 0; i < 16; ++i)
            property.values[i] = first + float(i);
        property.buffer = uint64_t(first) * 1000;
    };
    set("PPVal_Float", 0, 1.0f);
    set("PPVal_Global", 1, 10.0f);
    set("PPVal_Builtin", 2, 20.0f);
    set("PPVal_Matrix", 1, 30.0f);
    set("PPVal_Sheet", 0, 40.0f);
    set("PPVal_TexGlobal", 1, 0.0f);
    set("PPVal_Buffer", 2, 7.0f);
    // "PPVal_Missing" and "PPVal_TexMissing" are answered by defaults (source 4).

    GpuProgramParameters params;
    params.AddVectorParam(0, kShaderParamFloat, 1, "PPVal_Float", -1, nullptr);
    params.AddVectorParam(1, kShaderParamFloat, 4, "PPVal_Global", -1, nullptr);
    params.AddVectorParam(2, kShaderParamFloat, 4, "PPVal_Builtin", -1, nullptr);
    params.AddVectorParam(3, kShaderParamFloat, 2, "PPVal_Missing", -1, nullptr);
    const int buffer = params.AddConstantBuffer("PPVal_CB", 96, 0);
    params.AddMatrixParam(0, kShaderParamFloat, "PPVal_Matrix", 4, 4, buffer, nullptr);
    params.AddMatrixParam(64, kShaderParamFloat, "PPVal_Sheet", 3, 3, buffer, nullptr);
    params.AddTextureParam(0, -1, "PPVal_TexGlobal", kTexDim2D, nullptr);
    params.AddTextureParam(1, -1, "PPVal_TexMissing", kTexDimCube, nullptr);
    params.AddBufferParam(4, "PPVal_Buffer", nullptr);

    // The 64 extra bytes leave 8 in front of the values and 56 behind them. The 0xEE fill reveals
    // writes outside the intended range and makes end[0] readable.
    std::vector<uint8_t> bytes(size_t(params.GetValuesSize()) + 64, 0xEE);
    uint8_t* const start = bytes.data() + 8; // positions count from the buffer start
    GfxPatchRecorder recorder;
    bool unresolved = false;
    // Takes the write position and the base for patch positions separately. Here they differ by 8,
    // so the first value is recorded at position 8, not 0.
    uint8_t* end = params.PrepareValues(nullptr, start, bytes.data(), &recorder, &unresolved);
    EXPECT_TRUE(unresolved) << "a texture only the default answered";
    // The 3x3 array holds 9 floats, so 28 bytes fewer than the reserved 68.
    EXPECT_EQ(end - start, params.GetValuesSize() - 28);
    EXPECT_EQ(end[0], 0xEE) << "nothing written past the end";

    // Walk the buffer in the order the lists now have (sorted by name ID).
    const uint8_t* at = start;
    size_t patches = 0;
    // Checks one value at the cursor and moves the cursor past it, so it must be called in exactly
    // the order of the buffer. It also counts the patches expected for the total at the end.
    const auto checkValue = [&](const GpuProgramParameters::ValueParameter& parameter) {
        const FakeProperty* property = Find(parameter.nameID);
        const int source = property ? property->source : 4;
        const bool patched = source != 0;
        patches += patched;
        if (parameter.rows == 1)
        {
            const float* expected = property ? property->values : nullptr;
            for (int i = 0; i < 4; ++i)
            {
                // Single floats still fill four components, the rest being zero: the fake offers
                // 1, 2, 3, 4 but 1, 0, 0, 0 is expected. A value without an entry is all zeros.
                const float want = !expected ? 0.0f : (parameter.columns == 1 && i > 0 ? 0.0f : expected[i]);
                EXPECT_EQ(Read<float>(at + 4 * i), want) << "component " << i;
            }
            // Only one-column values go to the float list. Two to four columns share the vector
            // list, so the missing two-column value is looked up there.
            const auto& list = parameter.columns == 1 ? recorder.floats : recorder.vectors;
            const PatchRecord* patch = FindPatch(list, at - bytes.data());
            EXPECT_EQ(patch != nullptr, patched) << "source " << source;
            if (patch)
            {
                EXPECT_EQ(patch->nameID, parameter.nameID);
                // A default has no source memory to patch from, so its source is null. Testing for
                // 4 first also keeps the null property from being dereferenced.
                EXPECT_EQ(patch->source, source == 4 ? nullptr : property->values);
            }
            at += 16;
            return;
        }
        // The stored count is the real number of floats, 9 for the 3x3 matrix, so the cursor
        // advances by 40 bytes there and by 68 for the 4x4 one.
        const int count = Read<int32_t>(at);
        EXPECT_EQ(count, parameter.rows * parameter.columns);
        at += 4;
        EXPECT_EQ(std::memcmp(at, property->values, size_t(count) * 4), 0);
        // The patch points past the count, so applying it replaces the floats and leaves the count
        // alone.
        EXPECT_EQ(FindPatch(recorder.matrices, at - bytes.data()) != nullptr, patched) << "after the count";
        at += size_t(count) * 4;
    };
    for (const auto& parameter : params.GetValueParams())
        checkValue(parameter);
    for (const auto& parameter : params.GetConstantBuffers()[buffer].valueParams)
        checkValue(parameter);

    for (const auto& texture : params.GetTextureParams())
    {
        const TextureBindingRecord record = Read<TextureBindingRecord>(at);
        EXPECT_EQ(record.nameID, texture.nameID);
        EXPECT_EQ(record.texture.m_ID, 0x5000u + (texture.nameID & 0xff));
        EXPECT_EQ(record.reserved, -1) << "no matrix property";
        // The fake service never sets a dimension, so it has to come from the parameter.
        EXPECT_EQ(record.GetDimension(), texture.dimension);
        at += sizeof(TextureBindingRecord);
    }
    ASSERT_EQ(recorder.textures.size(), 2u) << "global and default sources are both patched";
    EXPECT_EQ(recorder.textures[0].flags, uint32_t(TexturePatchRecord::kPatchBinding));
    EXPECT_EQ(recorder.textures[0].matrixNameID, -1);
    EXPECT_EQ(recorder.textures[1].position, recorder.textures[0].position + 88);

    EXPECT_EQ(Read<uint64_t>(at), 7000u);
    ASSERT_EQ(recorder.buffers.size(), 1u);
    EXPECT_EQ(recorder.buffers[0].position, at - bytes.data());
    at += 8;
    EXPECT_EQ(at, end);
    // Four values are patched: the global and built-in vectors, the missing vector and the global
    // matrix. Two textures and one buffer bring the total to 7.
    EXPECT_EQ(recorder.GetPatchCount(), patches + 2 + 1);

    // Without a recorder nothing is registered; the bytes are the same.
    std::vector<uint8_t> again(bytes.size(), 0xEE);
    // Uses the same 8-byte offset, because the whole vectors are compared, including the untouched
    // fill bytes.
    params.PrepareValues(nullptr, again.data() + 8, again.data(), nullptr, nullptr);
    EXPECT_EQ(again, bytes);
    s_Properties = nullptr;
}

TEST(GpuProgramParameters, PrepareValuesWithoutMaterialsWritesDefaults)
{
    GpuProgramParameters params;
    params.AddVectorParam(0, kShaderParamFloat, 4, "PPDef_Vector", -1, nullptr);
    params.AddMatrixParam(1, kShaderParamFloat, "PPDef_Matrix", 4, 4, -1, nullptr);
    params.AddTextureParam(0, 1, "PPDef_Tex", kTexDimCube, nullptr);
    // No slack is needed, since a full 4x4 matrix uses all of its reserved space: 16 + 68 + 88 =
    // 172 bytes, which the end pointer must match exactly.
    std::vector<uint8_t> bytes(size_t(params.GetValuesSize()));
    bool unresolved = false;
    uint8_t* end = params.PrepareValues(nullptr, bytes.data(), bytes.data(), nullptr, &unresolved);
    EXPECT_EQ(end, bytes.data() + bytes.size());
    EXPECT_TRUE(unresolved);

    // The list is sorted by ID: the vector was registered first.
    const uint8_t* at = bytes.data();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Read<float>(at + 4 * i), 0.0f);
    at += 16;
    EXPECT_EQ(Read<int32_t>(at), 16);
    // Every fifth element lies on the diagonal of a 4x4 matrix: 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Read<float>(at + 4 + 4 * i), i % 5 == 0 ? 1.0f : 0.0f) << "identity";
    at += 68;
    const TextureBindingRecord record = Read<TextureBindingRecord>(at);
    EXPECT_EQ(record.nameID, ID("PPDef_Tex"));
    EXPECT_EQ(record.GetDimension(), kTexDimCube);
    EXPECT_FALSE(record.texture.IsValid());
}

TEST(GpuProgramParameters, ClearingConstantBuffersTakesTheirValuesAlong)
{
    GpuProgramParameters params;
    params.AddVectorParam(0, kShaderParamFloat, 4, "PPClear_Vector", -1, nullptr);
    // 16 bytes for the one loose vector. The block's members add 16 + 68, making 100, and clearing
    // must take exactly those 84 off again.
    const int sizeWithout = params.GetValuesSize();
    const int block = params.AddConstantBuffer("PPClear_Block", 80, 0);
    params.AddVectorParam(0, kShaderParamFloat, 4, "PPClear_Member", block, nullptr);
    params.AddMatrixParam(16, kShaderParamFloat, "PPClear_MemberMatrix", 4, 4, block, nullptr);
    params.Finalize();
    ASSERT_NE(params.FindParam(ID("PPClear_Member"), nullptr), nullptr);
    params.ClearConstantBuffers();
    EXPECT_TRUE(params.GetConstantBuffers().empty());
    EXPECT_EQ(params.GetValuesSize(), sizeWithout);
    // The old keys still refer to positions in the removed block, so the object counts as changed
    // and has to be finalized before the next lookups.
    EXPECT_EQ(params.GetState(), GpuProgramParameters::kStateChanged);
    params.Finalize();
    EXPECT_EQ(params.FindParam(ID("PPClear_Member"), nullptr), nullptr);
    EXPECT_NE(params.FindParam(ID("PPClear_Vector"), nullptr), nullptr);
}
