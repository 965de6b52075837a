/*
 * Holds the constant table that gives, opcode by opcode, the size and alignment of a command's
 * fixed values, the kind of tail behind them and whether the writer then submits or waits. Static
 * asserts check at build time that the table has the expected length and that its opcodes rise
 * strictly. From it a second constant array is built with one slot per number in the opcode range,
 * which turns a lookup into a range check and two array reads. Nothing here changes at run time,
 * so several threads can look up layouts without a lock and keep the returned pointers.
 */
#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"

#include <array>
#include <cstddef>

namespace
{
// Used for values made of 32-bit fields: a 64-byte matrix is 16 floats, a 12-byte vertex is 3. The
// 4-byte alignment matters to the worker, which reads the floats of the Immediate commands in
// place through a float pointer instead of copying them first.
constexpr GfxValueSpec CmdA4(uint16_t size) { return {size, 4}; }
// Used for values that hold a pointer or a 64-bit handle. The 56 bytes of SetRenderTargets, for
// instance, are five pointers (40 bytes) and four 32-bit integers (16 bytes). The sizes count 8
// bytes per pointer, so they hold for 64-bit builds.
constexpr GfxValueSpec CmdA8(uint16_t size) { return {size, 8}; }
// Used for the single trailing byte of SkinOnGPU and UpdateSkinSourceData. Behind the two 8-byte
// values of SkinOnGPU the byte sits at offset 16 from the first of them, with no padding before
// it.
constexpr GfxValueSpec CmdRaw(uint16_t size) { return {size, 0}; }

// The writer submits and goes on without an answer. Whatever such a command points to must
// therefore stay alive until the worker has run it, as the state object passed by CreateBlendState
// does.
constexpr uint8_t kCmdS = kGfxCmdFlagSubmit;
// For commands whose effect the client needs before it goes on. ReadbackPixels, for example, has
// the worker write through pointers into the client's memory, so that memory must stay valid until
// the reply arrives.
constexpr uint8_t kCmdSW = kGfxCmdFlagSubmit | kGfxCmdFlagWait;
// In rows with this tail the tailValue and tailField columns are 0 and point at nothing.
constexpr GfxCommandTail kCmdNoTail = GfxCommandTail::kNone;
// The two columns after the tail locate the byte count. UploadTexture2D has 0 and 12: in its first
// value the texture takes bytes 0 to 7, the dimension 8 to 11, and the data size starts at 12. The
// cube upload has 0 and 8 because its size follows the texture directly. Moving a field in a
// worker record means changing this offset too.
constexpr GfxCommandTail kCmdData = GfxCommandTail::kBulkData;
// SetTextureName keeps its length at byte 8 of its 16-byte record. The length has to count the
// terminating zero, since the worker drops a name whose last byte is not zero.
constexpr GfxCommandTail kCmdStr = GfxCommandTail::kString;
// The byte count may sit in a value other than the first: SetReservedBufferData has tailValue 1
// and tailField 0, so its count starts the second value.
constexpr GfxCommandTail kCmdStream = GfxCommandTail::kStreamed;
// The table cannot say how long such a tail is, so the next opcode can be found only by code that
// knows the command. The writer and the worker's case for it have to be changed together.
constexpr GfxCommandTail kCmdCustom = GfxCommandTail::kCustom;

// Opcode order; GetGfxCommandLayout finds entries through the index below.
constexpr GfxCommandLayout s_GfxCommandLayouts[] = {
    {10001, "InvalidateState", 0, {}, kCmdNoTail, 0, 0, 0},
    {10003, "SetReservedDeviceValue", 1, {CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10004, "Clear", 1, {CmdA4(28)}, kCmdNoTail, 0, 0, kCmdS},
    {10005, "SetUserBackfaceMode", 1, {CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10006, "SetFlipProjectionY", 1, {CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10008, "CreateBlendState", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, kCmdS},
    {10009, "CreateDepthState", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, kCmdS},
    {10010, "CreateStencilState", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, kCmdS},
    {10011, "CreateRasterState", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, kCmdS},
    {10012, "SetBlendState", 2, {CmdA8(8), CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10013, "SetDepthState", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, 0},
    {10014, "SetStencilState", 2, {CmdA8(8), CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10015, "SetRasterState", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, 0},
    {10016, "SetSRGBWrite", 1, {CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10017, "SetWorldMatrix", 1, {CmdA4(64)}, kCmdNoTail, 0, 0, 0},
    {10018, "SetViewMatrix", 1, {CmdA4(64)}, kCmdNoTail, 0, 0, 0},
    {10019, "SetProjectionMatrix", 1, {CmdA4(64)}, kCmdNoTail, 0, 0, 0},
    {10020, "SetInverseScale", 1, {CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10021, "SetNormalizationBackface", 1, {CmdA4(8)}, kCmdNoTail, 0, 0, 0},
    {10022, "SetFFLighting", 1, {CmdA4(8)}, kCmdNoTail, 0, 0, 0},
    {10023, "SetMaterial", 1, {CmdA4(68)}, kCmdNoTail, 0, 0, 0},
    {10024, "SetColor", 1, {CmdA4(16)}, kCmdNoTail, 0, 0, 0},
    {10025, "SetViewport", 1, {CmdA4(16)}, kCmdNoTail, 0, 0, 0},
    {10026, "SetScissorRect", 1, {CmdA4(16)}, kCmdNoTail, 0, 0, 0},
    {10027, "DisableScissor", 0, {}, kCmdNoTail, 0, 0, 0},
    {10028, "CreateTextureCombiners", 2, {CmdA8(8), CmdA4(8)}, kCmdNoTail, 0, 0, 0},
    {10029, "DeleteTextureCombiners", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, 0},
    // Then [A8 count x 88] [A4 count x 16], count from the combiner object.
    {10030, "SetTextureCombinersThreadable", 1, {CmdA8(8)}, kCmdCustom, 0, 0, kCmdS},
    {10031, "SetTexture", 1, {CmdA8(32)}, kCmdNoTail, 0, 0, 0},
    {10032, "SetTextureParams", 1, {CmdA8(32)}, kCmdNoTail, 0, 0, kCmdS},
    {10033, "SetTextureTransform", 1, {CmdA4(80)}, kCmdNoTail, 0, 0, 0},
    {10034, "SetTextureName", 1, {CmdA8(16)}, kCmdStr, 0, 8, 0},
    // Then [A4 properties x 16] [A4 floats x 4], the counts in the record.
    {10035, "SetMaterialProperties", 1, {CmdA4(8)}, kCmdCustom, 0, 0, 0},
    {10036, "CreateGpuProgram", 1, {CmdA8(24)}, kCmdNoTail, 0, 0, kCmdSW},
    // Then per stage with value bytes >= 1, that many raw bytes.
    {10037, "SetShadersThreadable", 1, {CmdA8(120)}, kCmdCustom, 0, 0, 0},
    {10038, "CreateShaderParameters", 1, {CmdA8(16)}, kCmdNoTail, 0, 0, kCmdSW},
    {10039, "DestroyGpuProgramParameters", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, 0},
    {10040, "RegisterConstantBuffer", 2, {CmdA4(4), CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10041, "DisableLights", 1, {CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10042, "SetLight", 2, {CmdA4(4), CmdA4(64)}, kCmdNoTail, 0, 0, 0},
    {10043, "SetAmbient", 1, {CmdA4(16)}, kCmdNoTail, 0, 0, 0},
    {10044, "EnableFog", 1, {CmdA4(32)}, kCmdNoTail, 0, 0, 0},
    {10045, "DisableFog", 0, {}, kCmdNoTail, 0, 0, 0},
    {10046, "BeginSkinning", 1, {CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10047, "SkinMesh", 2, {CmdA8(120), CmdA8(8)}, kCmdNoTail, 0, 0, kCmdS},
    {10048, "EndSkinning", 0, {}, kCmdNoTail, 0, 0, 0},
    {10049, "BeginStaticBatching", 1, {CmdA4(44)}, kCmdNoTail, 0, 0, 0},
    {10050, "StaticBatchMesh", 1, {CmdA8(32)}, kCmdNoTail, 0, 0, 0},
    {10051, "EndStaticBatching", 1, {CmdA8(80)}, kCmdNoTail, 0, 0, kCmdS},
    {10052, "BeginDynamicBatching", 1, {CmdA8(72)}, kCmdNoTail, 0, 0, 0},
    {10053, "DynamicBatchMesh", 1, {CmdA8(184)}, kCmdNoTail, 0, 0, kCmdS},
    {10054, "DynamicBatchVertices", 1, {CmdA8(96)}, kCmdNoTail, 0, 0, kCmdS},
    {10055, "EndDynamicBatching", 1, {CmdA4(4)}, kCmdNoTail, 0, 0, kCmdS},
    {10056, "AddBatchingStats", 1, {CmdA4(12)}, kCmdNoTail, 0, 0, 0},
    {10057, "CreateRenderColorSurface", 2, {CmdA8(8), CmdA8(40)}, kCmdNoTail, 0, 0, 0},
    {10058, "CreateRenderDepthSurface", 2, {CmdA8(8), CmdA8(32)}, kCmdNoTail, 0, 0, 0},
    {10059, "DestroyRenderSurface", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, 0},
    {10060, "DiscardContents", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, 0},
    {10061, "SetRenderTargets", 1, {CmdA8(56)}, kCmdNoTail, 0, 0, kCmdS},
    {10062, "SetRenderTargetsWithFlags", 2, {CmdA8(56), CmdA4(4)}, kCmdNoTail, 0, 0, kCmdS},
    {10063, "ResolveColorSurface", 2, {CmdA8(8), CmdA8(8)}, kCmdNoTail, 0, 0, 0},
    {10064, "ResolveDepthIntoTexture", 1, {CmdA8(16)}, kCmdNoTail, 0, 0, 0},
    {10065, "SetSurfaceFlags", 1, {CmdA8(16)}, kCmdNoTail, 0, 0, 0},
    {10066, "UploadTexture2D", 1, {CmdA8(48)}, kCmdData, 0, 12, kCmdS},
    {10067, "UploadTextureSubData2D", 1, {CmdA8(40)}, kCmdData, 0, 8, kCmdS},
    {10068, "UploadTextureCube", 1, {CmdA8(40)}, kCmdData, 0, 8, kCmdS},
    {10069, "UploadTexture3D", 1, {CmdA8(40)}, kCmdData, 0, 8, kCmdS},
    {10070, "DeleteTexture", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, 0},
    {10071, "QueryReservedTexturePair", 1, {CmdA8(40)}, kCmdNoTail, 0, 0, kCmdSW},
    // The writer puts a data size of 0 when it has no data: D(0) is empty.
    {10072, "UploadReservedTextureBlock", 1, {CmdA8(32)}, kCmdData, 0, 20, kCmdS},
    {10073, "BeginFrame", 0, {}, kCmdNoTail, 0, 0, 0},
    {10074, "EndFrame", 0, {}, kCmdNoTail, 0, 0, 0},
    // Then [A4 40] the present target when byte 1 of the record is 1.
    {10075, "PresentFrame", 1, {CmdA4(8)}, kCmdCustom, 0, 0, kCmdS},
    {10076, "HandleInvalidState", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, kGfxCmdFlagWait},
    {10077, "FinishRendering", 0, {}, kCmdNoTail, 0, 0, kCmdSW},
    {10078, "InsertCPUFence", 0, {}, kCmdNoTail, 0, 0, kCmdS},
    {10079, "ImmediateVertex", 1, {CmdA4(12)}, kCmdNoTail, 0, 0, kCmdS},
    {10080, "ImmediateNormal", 1, {CmdA4(12)}, kCmdNoTail, 0, 0, 0},
    {10081, "ImmediateColor", 1, {CmdA4(16)}, kCmdNoTail, 0, 0, 0},
    {10082, "ImmediateTexCoordAll", 1, {CmdA4(12)}, kCmdNoTail, 0, 0, 0},
    {10083, "ImmediateTexCoord", 1, {CmdA4(16)}, kCmdNoTail, 0, 0, 0},
    {10084, "ImmediateBegin", 1, {CmdA4(4)}, kCmdNoTail, 0, 0, kCmdS},
    {10085, "ImmediateEnd", 0, {}, kCmdNoTail, 0, 0, kCmdS},
    {10086, "ReadbackPixels", 1, {CmdA8(32)}, kCmdNoTail, 0, 0, kCmdSW},
    {10087, "ReadbackImage", 1, {CmdA8(40)}, kCmdNoTail, 0, 0, kCmdSW},
    {10088, "GrabIntoRenderTexture", 1, {CmdA8(32)}, kCmdNoTail, 0, 0, kCmdS},
    {10089, "ReservedSyncCommand", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, kCmdSW},
    {10090, "ResetFrameStats", 0, {}, kCmdNoTail, 0, 0, 0},
    {10091, "BeginFrameStats", 0, {}, kCmdNoTail, 0, 0, 0},
    {10092, "EndFrameStats", 0, {}, kCmdNoTail, 0, 0, 0},
    {10093, "SaveDrawStats", 0, {}, kCmdNoTail, 0, 0, 0},
    {10094, "RestoreDrawStats", 0, {}, kCmdNoTail, 0, 0, 0},
    {10095, "SynchronizeStats", 0, {}, kCmdNoTail, 0, 0, 0},
    {10097, "SetWireframe", 1, {CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10099, "Quit", 0, {}, kCmdNoTail, 0, 0, kCmdSW},
    // Then D(byte size) when the record's data pointer is not null.
    {10100, "VBOSetVertexData", 2, {CmdA8(8), CmdA8(88)}, kCmdCustom, 0, 0, kCmdS},
    // Then D(index count x 2).
    {10101, "VBOSetIndexData", 3, {CmdA8(8), CmdA4(4), CmdA4(4)}, kCmdCustom, 0, 0, kCmdS},
    {10102, "VBODraw", 1, {CmdA8(72)}, kCmdNoTail, 0, 0, kCmdS},
    {10103, "VBODrawWithIndices", 1, {CmdA8(72)}, kCmdStream, 0, 0, 0},
    {10104, "VBORecreateGpuBuffers", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, 0},
    {10105, "VBOUnmapVertexStream", 1, {CmdA8(16)}, kCmdStream, 0, 12, 0},
    {10107, "VBOSetStreamMode", 1, {CmdA8(16)}, kCmdNoTail, 0, 0, 0},
    {10108, "VBOSetDynamicIndices", 1, {CmdA8(16)}, kCmdNoTail, 0, 0, 0},
    {10113, "CreateVBO", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, kCmdS},
    {10114, "DeleteVBO", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, 0},
    {10115, "VBOMarkSkinningTarget", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, 0},
    // Then the vertices and the indices streamed.
    {10116, "DynamicVBOChunkRelease", 1, {CmdA4(20)}, kCmdCustom, 0, 0, kCmdS},
    {10117, "DynamicVBOChunkDraw", 1, {CmdA4(40)}, kCmdNoTail, 0, 0, kCmdS},
    // Then the list's patch values, counted by the list itself.
    {10118, "CallDisplayList", 1, {CmdA8(8)}, kCmdCustom, 0, 0, 0},
    {10119, "EndDisplayList", 0, {}, kCmdNoTail, 0, 0, 0},
    {10126, "WorkerAcquireThreadOwnership", 0, {}, kCmdNoTail, 0, 0, kCmdSW},
    {10127, "WorkerReleaseThreadOwnership", 0, {}, kCmdNoTail, 0, 0, kCmdSW},
    {10137, "IssuePluginEvent", 1, {CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10138, "SetReservedBufferData", 2, {CmdA8(8), CmdA8(8)}, kCmdStream, 1, 0, 0},
    {10139, "GetReservedBufferData", 3, {CmdA8(8), CmdA8(8), CmdA8(8)}, kCmdNoTail, 0, 0, kCmdSW},
    {10140, "CopyReservedBufferValue", 3, {CmdA8(8), CmdA8(8), CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10141, "ReservedIntOpA", 2, {CmdA4(4), CmdA8(8)}, kCmdNoTail, 0, 0, 0},
    {10142, "ReservedIntOpB", 2, {CmdA4(4), CmdA8(8)}, kCmdNoTail, 0, 0, 0},
    {10143, "ReservedNoArgOp", 0, {}, kCmdNoTail, 0, 0, 0},
    {10144, "CreateReservedProgram", 2, {CmdA8(8), CmdA8(8)}, kCmdStream, 1, 0, 0},
    {10145, "DestroyReservedProgram", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, 0},
    // Then count x [A8 handle record].
    {10146, "CreateReservedBuffers", 1, {CmdA4(4)}, kCmdCustom, 0, 0, 0},
    {10147, "DestroyReservedBuffers", 1, {CmdA4(4)}, kCmdCustom, 0, 0, 0},
    {10148, "ReservedFourIntOp", 4, {CmdA8(8), CmdA8(8), CmdA8(8), CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10149, "ReservedPointerOp", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, 0},
    // Then per element [A8] [A4] [A4] [A4], [A8 data size] and the data streamed.
    {10150, "SetReservedProgramParams", 2, {CmdA4(4), CmdA4(4)}, kCmdCustom, 0, 0, 0},
    // Four counted lists.
    {10151, "SetReservedProgramResources", 0, {}, kCmdCustom, 0, 0, 0},
    {10152, "DispatchReservedProgram", 4, {CmdA8(8), CmdA4(4), CmdA4(4), CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10153, "ReservedTripleOpA", 3, {CmdA4(4), CmdA4(4), CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10154, "ReservedTripleOpB", 3, {CmdA4(4), CmdA8(8), CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    // [A4 accepted length], then the reply slot the reader fills.
    {10155, "ReadCapabilities", 1, {CmdA4(4)}, kCmdCustom, 0, 0, kCmdSW},
    {10157, "DeleteGPUSkinningInfo", 1, {CmdA8(8)}, kCmdNoTail, 0, 0, kCmdS},
    {10158, "SkinOnGPU", 3, {CmdA8(8), CmdA8(8), CmdRaw(1)}, kCmdNoTail, 0, 0, kCmdS},
    {10159, "UpdateSkinSourceData", 4, {CmdA8(8), CmdA8(8), CmdA8(8), CmdRaw(1)}, kCmdNoTail, 0, 0, kCmdS},
    // Then [A4 bone count x 64].
    {10160, "UpdateSkinBonePoses", 2, {CmdA8(8), CmdA4(4)}, kCmdCustom, 0, 0, kCmdS},
    {10162, "SetStereoTarget", 1, {CmdA4(4)}, kCmdNoTail, 0, 0, 0},
    {10163, "SetDisplayTarget", 1, {CmdA4(4)}, kCmdNoTail, 0, 0, kCmdS},
};
// The loops below, and callers that walk the table, run to kGfxCommandCount, so a table of another
// length must not build. The range 10001 to 10163 has 163 numbers, 26 of them unused, which leaves
// 137 entries.
static_assert(sizeof(s_GfxCommandLayouts) / sizeof(s_GfxCommandLayouts[0]) == kGfxCommandCount,
              "one layout per command");

// Compares each entry with its neighbour, which is enough to prove the order of the whole table.
// Equal opcodes fail as well as falling ones, while gaps pass: 10001 followed by 10003 is
// accepted.
constexpr bool GfxLayoutsAscend()
{
    // Starts at 1 because each step looks back at entry i - 1.
    for (int i = 1; i < kGfxCommandCount; ++i)
        if (s_GfxCommandLayouts[i].opcode <= s_GfxCommandLayouts[i - 1].opcode)
            return false;
    return true;
}
// The index below depends on this order. It takes the first and last entries as the ends of the
// range, so an opcode outside them would give a slot outside the array, and a repeated opcode
// would overwrite the slot of the earlier entry.
static_assert(GfxLayoutsAscend(), "one layout per opcode, in ascending order");

// Every command looks its layout up on both sides: an entry per opcode of
// the range instead of a search.
constexpr int32_t kGfxLayoutFirstOpcode = s_GfxCommandLayouts[0].opcode;
// Read from the table rather than from the enum, so a command appended with a higher opcode widens
// the index by itself.
constexpr int32_t kGfxLayoutLastOpcode = s_GfxCommandLayouts[kGfxCommandCount - 1].opcode;
// The lambda runs during compilation, so the index is ready before any code can ask for a layout.
// Its entries are positions in the table, not pointers, which keeps it at two bytes per opcode.
constexpr auto s_GfxLayoutIndexByOpcode = [] {
    // Both ends of the range count, hence the + 1: 10163 - 10001 + 1 gives 163 slots.
    std::array<int16_t, kGfxLayoutLastOpcode - kGfxLayoutFirstOpcode + 1> index{};
    // Unused opcodes need a mark other than 0, because 0 is the valid position of the first entry,
    // InvalidateState.
    index.fill(-1);
    // The highest position stored is 136, well within int16_t.
    for (int i = 0; i < kGfxCommandCount; ++i)
        index[std::size_t(s_GfxCommandLayouts[i].opcode - kGfxLayoutFirstOpcode)] = int16_t(i);
    return index;
}();
} // namespace

// The result points at static storage that the caller must not free. There is no end marker, so a
// walk has to stop after kGfxCommandCount entries.
const GfxCommandLayout* GetGfxCommandLayouts()
{
    return s_GfxCommandLayouts;
}

// Accepts any number, including one misread from a damaged stream: whatever is no command gives
// null. The worker relies on this to refuse an opcode before it reads values for it.
const GfxCommandLayout* GetGfxCommandLayout(int32_t opcode)
{
    // Has to come before the subtraction below, since a smaller opcode would give a negative
    // difference that turns into a huge index.
    if (opcode < kGfxLayoutFirstOpcode || opcode > kGfxLayoutLastOpcode)
        return nullptr;
    // Opcode 10004 gives slot 3, which holds position 2, because the unused 10002 takes a slot but
    // no table entry.
    const int16_t entry = s_GfxLayoutIndexByOpcode[std::size_t(opcode - kGfxLayoutFirstOpcode)];
    // Catches the gaps inside the range: 10002 passes the range check, but its slot still holds
    // -1.
    return entry < 0 ? nullptr : &s_GfxCommandLayouts[entry];
}
