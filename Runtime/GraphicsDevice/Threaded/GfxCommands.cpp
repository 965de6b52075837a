#include "Runtime/GraphicsDevice/Threaded/GfxCommands.h"

namespace
{
constexpr GfxValueSpec A4(uint16_t size) { return {size, 4}; }
constexpr GfxValueSpec A8(uint16_t size) { return {size, 8}; }
constexpr GfxValueSpec Raw(uint16_t size) { return {size, 0}; }

constexpr uint8_t kS = kGfxCmdFlagSubmit;
constexpr uint8_t kSW = kGfxCmdFlagSubmit | kGfxCmdFlagWait;
constexpr GfxCommandTail kNone = GfxCommandTail::kNone;
constexpr GfxCommandTail kData = GfxCommandTail::kBulkData;
constexpr GfxCommandTail kStr = GfxCommandTail::kString;
constexpr GfxCommandTail kStream = GfxCommandTail::kStreamed;
constexpr GfxCommandTail kCustom = GfxCommandTail::kCustom;

// Opcode order; GetGfxCommandLayout finds entries by binary search.
constexpr GfxCommandLayout s_GfxCommandLayouts[] = {
    {10001, "InvalidateState", 0, {}, kNone, 0, 0, 0},
    {10003, "SetReservedDeviceValue", 1, {A4(4)}, kNone, 0, 0, 0},
    {10004, "Clear", 1, {A4(28)}, kNone, 0, 0, kS},
    {10005, "SetUserBackfaceMode", 1, {A4(4)}, kNone, 0, 0, 0},
    {10006, "SetFlipProjectionY", 1, {A4(4)}, kNone, 0, 0, 0},
    {10008, "CreateBlendState", 1, {A8(8)}, kNone, 0, 0, kS},
    {10009, "CreateDepthState", 1, {A8(8)}, kNone, 0, 0, kS},
    {10010, "CreateStencilState", 1, {A8(8)}, kNone, 0, 0, kS},
    {10011, "CreateRasterState", 1, {A8(8)}, kNone, 0, 0, kS},
    {10012, "SetBlendState", 2, {A8(8), A4(4)}, kNone, 0, 0, 0},
    {10013, "SetDepthState", 1, {A8(8)}, kNone, 0, 0, 0},
    {10014, "SetStencilState", 2, {A8(8), A4(4)}, kNone, 0, 0, 0},
    {10015, "SetRasterState", 1, {A8(8)}, kNone, 0, 0, 0},
    {10016, "SetSRGBWrite", 1, {A4(4)}, kNone, 0, 0, 0},
    {10017, "SetWorldMatrix", 1, {A4(64)}, kNone, 0, 0, 0},
    {10018, "SetViewMatrix", 1, {A4(64)}, kNone, 0, 0, 0},
    {10019, "SetProjectionMatrix", 1, {A4(64)}, kNone, 0, 0, 0},
    {10020, "SetInverseScale", 1, {A4(4)}, kNone, 0, 0, 0},
    {10021, "SetNormalizationBackface", 1, {A4(8)}, kNone, 0, 0, 0},
    {10022, "SetFFLighting", 1, {A4(8)}, kNone, 0, 0, 0},
    {10023, "SetMaterial", 1, {A4(68)}, kNone, 0, 0, 0},
    {10024, "SetColor", 1, {A4(16)}, kNone, 0, 0, 0},
    {10025, "SetViewport", 1, {A4(16)}, kNone, 0, 0, 0},
    {10026, "SetScissorRect", 1, {A4(16)}, kNone, 0, 0, 0},
    {10027, "DisableScissor", 0, {}, kNone, 0, 0, 0},
    {10028, "CreateTextureCombiners", 2, {A8(8), A4(8)}, kNone, 0, 0, 0},
    {10029, "DeleteTextureCombiners", 1, {A8(8)}, kNone, 0, 0, 0},
    // Then [A8 count x 88] [A4 count x 16], count from the combiner object.
    {10030, "SetTextureCombinersThreadable", 1, {A8(8)}, kCustom, 0, 0, kS},
    {10031, "SetTexture", 1, {A8(32)}, kNone, 0, 0, 0},
    {10032, "SetTextureParams", 1, {A8(32)}, kNone, 0, 0, kS},
    {10033, "SetTextureTransform", 1, {A4(80)}, kNone, 0, 0, 0},
    {10034, "SetTextureName", 1, {A8(16)}, kStr, 0, 8, 0},
    // Then [A4 properties x 16] [A4 floats x 4], the counts in the record.
    {10035, "SetMaterialProperties", 1, {A4(8)}, kCustom, 0, 0, 0},
    {10036, "CreateGpuProgram", 1, {A8(24)}, kNone, 0, 0, kSW},
    // Then per stage with value bytes >= 1, that many raw bytes.
    {10037, "SetShadersThreadable", 1, {A8(120)}, kCustom, 0, 0, 0},
    {10038, "CreateShaderParameters", 1, {A8(16)}, kNone, 0, 0, kSW},
    {10039, "DestroyGpuProgramParameters", 1, {A8(8)}, kNone, 0, 0, 0},
    {10040, "RegisterConstantBuffer", 2, {A4(4), A4(4)}, kNone, 0, 0, 0},
    {10041, "DisableLights", 1, {A4(4)}, kNone, 0, 0, 0},
    {10042, "SetLight", 2, {A4(4), A4(64)}, kNone, 0, 0, 0},
    {10043, "SetAmbient", 1, {A4(16)}, kNone, 0, 0, 0},
    {10044, "EnableFog", 1, {A4(32)}, kNone, 0, 0, 0},
    {10045, "DisableFog", 0, {}, kNone, 0, 0, 0},
    {10046, "BeginSkinning", 1, {A4(4)}, kNone, 0, 0, 0},
    {10047, "SkinMesh", 2, {A8(120), A8(8)}, kNone, 0, 0, kS},
    {10048, "EndSkinning", 0, {}, kNone, 0, 0, 0},
    {10049, "BeginStaticBatching", 1, {A4(44)}, kNone, 0, 0, 0},
    {10050, "StaticBatchMesh", 1, {A8(32)}, kNone, 0, 0, 0},
    {10051, "EndStaticBatching", 1, {A8(80)}, kNone, 0, 0, kS},
    {10052, "BeginDynamicBatching", 1, {A8(72)}, kNone, 0, 0, 0},
    {10053, "DynamicBatchMesh", 1, {A8(184)}, kNone, 0, 0, kS},
    {10054, "DynamicBatchVertices", 1, {A8(96)}, kNone, 0, 0, kS},
    {10055, "EndDynamicBatching", 1, {A4(4)}, kNone, 0, 0, kS},
    {10056, "AddBatchingStats", 1, {A4(12)}, kNone, 0, 0, 0},
    {10057, "CreateRenderColorSurface", 2, {A8(8), A8(40)}, kNone, 0, 0, 0},
    {10058, "CreateRenderDepthSurface", 2, {A8(8), A8(32)}, kNone, 0, 0, 0},
    {10059, "DestroyRenderSurface", 1, {A8(8)}, kNone, 0, 0, 0},
    {10060, "DiscardContents", 1, {A8(8)}, kNone, 0, 0, 0},
    {10061, "SetRenderTargets", 1, {A8(56)}, kNone, 0, 0, kS},
    {10062, "SetRenderTargetsWithFlags", 2, {A8(56), A4(4)}, kNone, 0, 0, kS},
    {10063, "ResolveColorSurface", 2, {A8(8), A8(8)}, kNone, 0, 0, 0},
    {10064, "ResolveDepthIntoTexture", 1, {A8(16)}, kNone, 0, 0, 0},
    {10065, "SetSurfaceFlags", 1, {A8(16)}, kNone, 0, 0, 0},
    {10066, "UploadTexture2D", 1, {A8(48)}, kData, 0, 12, kS},
    {10067, "UploadTextureSubData2D", 1, {A8(40)}, kData, 0, 8, kS},
    {10068, "UploadTextureCube", 1, {A8(40)}, kData, 0, 8, kS},
    {10069, "UploadTexture3D", 1, {A8(40)}, kData, 0, 8, kS},
    {10070, "DeleteTexture", 1, {A8(8)}, kNone, 0, 0, 0},
    {10071, "QueryReservedTexturePair", 1, {A8(40)}, kNone, 0, 0, kSW},
    // The writer puts a data size of 0 when it has no data: D(0) is empty.
    {10072, "UploadReservedTextureBlock", 1, {A8(32)}, kData, 0, 20, kS},
    {10073, "BeginFrame", 0, {}, kNone, 0, 0, 0},
    {10074, "EndFrame", 0, {}, kNone, 0, 0, 0},
    // Then [A4 40] the present target when byte 1 of the record is 1.
    {10075, "PresentFrame", 1, {A4(8)}, kCustom, 0, 0, kS},
    {10076, "HandleInvalidState", 1, {A8(8)}, kNone, 0, 0, kGfxCmdFlagWait},
    {10077, "FinishRendering", 0, {}, kNone, 0, 0, kSW},
    {10078, "InsertCPUFence", 0, {}, kNone, 0, 0, kS},
    {10079, "ImmediateVertex", 1, {A4(12)}, kNone, 0, 0, kS},
    {10080, "ImmediateNormal", 1, {A4(12)}, kNone, 0, 0, 0},
    {10081, "ImmediateColor", 1, {A4(16)}, kNone, 0, 0, 0},
    {10082, "ImmediateTexCoordAll", 1, {A4(12)}, kNone, 0, 0, 0},
    {10083, "ImmediateTexCoord", 1, {A4(16)}, kNone, 0, 0, 0},
    {10084, "ImmediateBegin", 1, {A4(4)}, kNone, 0, 0, kS},
    {10085, "ImmediateEnd", 0, {}, kNone, 0, 0, kS},
    {10086, "ReadbackPixels", 1, {A8(32)}, kNone, 0, 0, kSW},
    {10087, "ReadbackImage", 1, {A8(40)}, kNone, 0, 0, kSW},
    {10088, "GrabIntoRenderTexture", 1, {A8(32)}, kNone, 0, 0, kS},
    {10089, "ReservedSyncCommand", 1, {A8(8)}, kNone, 0, 0, kSW},
    {10090, "ResetFrameStats", 0, {}, kNone, 0, 0, 0},
    {10091, "BeginFrameStats", 0, {}, kNone, 0, 0, 0},
    {10092, "EndFrameStats", 0, {}, kNone, 0, 0, 0},
    {10093, "SaveDrawStats", 0, {}, kNone, 0, 0, 0},
    {10094, "RestoreDrawStats", 0, {}, kNone, 0, 0, 0},
    {10095, "SynchronizeStats", 0, {}, kNone, 0, 0, 0},
    {10097, "SetWireframe", 1, {A4(4)}, kNone, 0, 0, 0},
    {10099, "Quit", 0, {}, kNone, 0, 0, kSW},
    // Then D(byte size) when the record's data pointer is not null.
    {10100, "VBOSetVertexData", 2, {A8(8), A8(88)}, kCustom, 0, 0, kS},
    // Then D(index count x 2).
    {10101, "VBOSetIndexData", 3, {A8(8), A4(4), A4(4)}, kCustom, 0, 0, kS},
    {10102, "VBODraw", 1, {A8(72)}, kNone, 0, 0, kS},
    {10103, "VBODrawWithIndices", 1, {A8(72)}, kStream, 0, 0, 0},
    {10104, "VBORecreateGpuBuffers", 1, {A8(8)}, kNone, 0, 0, 0},
    {10105, "VBOUnmapVertexStream", 1, {A8(16)}, kStream, 0, 12, 0},
    {10107, "VBOSetStreamMode", 1, {A8(16)}, kNone, 0, 0, 0},
    {10108, "VBOSetDynamicIndices", 1, {A8(16)}, kNone, 0, 0, 0},
    {10113, "CreateVBO", 1, {A8(8)}, kNone, 0, 0, kS},
    {10114, "DeleteVBO", 1, {A8(8)}, kNone, 0, 0, 0},
    {10115, "VBOMarkSkinningTarget", 1, {A8(8)}, kNone, 0, 0, 0},
    // Then the vertices and the indices streamed.
    {10116, "DynamicVBOChunkRelease", 1, {A4(20)}, kCustom, 0, 0, kS},
    {10117, "DynamicVBOChunkDraw", 1, {A4(40)}, kNone, 0, 0, kS},
    // Then the list's patch values, counted by the list itself.
    {10118, "CallDisplayList", 1, {A8(8)}, kCustom, 0, 0, 0},
    {10119, "EndDisplayList", 0, {}, kNone, 0, 0, 0},
    {10126, "WorkerAcquireThreadOwnership", 0, {}, kNone, 0, 0, kSW},
    {10127, "WorkerReleaseThreadOwnership", 0, {}, kNone, 0, 0, kSW},
    {10137, "IssuePluginEvent", 1, {A4(4)}, kNone, 0, 0, 0},
    {10138, "SetReservedBufferData", 2, {A8(8), A8(8)}, kStream, 1, 0, 0},
    {10139, "GetReservedBufferData", 3, {A8(8), A8(8), A8(8)}, kNone, 0, 0, kSW},
    {10140, "CopyReservedBufferValue", 3, {A8(8), A8(8), A4(4)}, kNone, 0, 0, 0},
    {10141, "ReservedIntOpA", 2, {A4(4), A8(8)}, kNone, 0, 0, 0},
    {10142, "ReservedIntOpB", 2, {A4(4), A8(8)}, kNone, 0, 0, 0},
    {10143, "ReservedNoArgOp", 0, {}, kNone, 0, 0, 0},
    {10144, "CreateReservedProgram", 2, {A8(8), A8(8)}, kStream, 1, 0, 0},
    {10145, "DestroyReservedProgram", 1, {A8(8)}, kNone, 0, 0, 0},
    // Then count x [A8 handle record].
    {10146, "CreateReservedBuffers", 1, {A4(4)}, kCustom, 0, 0, 0},
    {10147, "DestroyReservedBuffers", 1, {A4(4)}, kCustom, 0, 0, 0},
    {10148, "ReservedFourIntOp", 4, {A8(8), A8(8), A8(8), A4(4)}, kNone, 0, 0, 0},
    {10149, "ReservedPointerOp", 1, {A8(8)}, kNone, 0, 0, 0},
    // Then per element [A8] [A4] [A4] [A4], [A8 data size] and the data streamed.
    {10150, "SetReservedProgramParams", 2, {A4(4), A4(4)}, kCustom, 0, 0, 0},
    // Four counted lists.
    {10151, "SetReservedProgramResources", 0, {}, kCustom, 0, 0, 0},
    {10152, "DispatchReservedProgram", 4, {A8(8), A4(4), A4(4), A4(4)}, kNone, 0, 0, 0},
    {10153, "ReservedTripleOpA", 3, {A4(4), A4(4), A4(4)}, kNone, 0, 0, 0},
    {10154, "ReservedTripleOpB", 3, {A4(4), A8(8), A4(4)}, kNone, 0, 0, 0},
    // [A4 accepted length], then the reply slot the reader fills.
    {10155, "ReadCapabilities", 1, {A4(4)}, kCustom, 0, 0, kSW},
    {10157, "DeleteGPUSkinningInfo", 1, {A8(8)}, kNone, 0, 0, kS},
    {10158, "SkinOnGPU", 3, {A8(8), A8(8), Raw(1)}, kNone, 0, 0, kS},
    {10159, "UpdateSkinSourceData", 4, {A8(8), A8(8), A8(8), Raw(1)}, kNone, 0, 0, kS},
    // Then [A4 bone count x 64].
    {10160, "UpdateSkinBonePoses", 2, {A8(8), A4(4)}, kCustom, 0, 0, kS},
    {10162, "SetStereoTarget", 1, {A4(4)}, kNone, 0, 0, 0},
    {10163, "SetDisplayTarget", 1, {A4(4)}, kNone, 0, 0, kS},
};
static_assert(sizeof(s_GfxCommandLayouts) / sizeof(s_GfxCommandLayouts[0]) == kGfxCommandCount,
              "one layout per command");
} // namespace

const GfxCommandLayout* GetGfxCommandLayouts()
{
    return s_GfxCommandLayouts;
}

const GfxCommandLayout* GetGfxCommandLayout(int32_t opcode)
{
    int low = 0;
    int high = kGfxCommandCount - 1;
    while (low <= high)
    {
        const int middle = (low + high) / 2;
        const int32_t found = s_GfxCommandLayouts[middle].opcode;
        if (found == opcode)
            return &s_GfxCommandLayouts[middle];
        if (found < opcode)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}
