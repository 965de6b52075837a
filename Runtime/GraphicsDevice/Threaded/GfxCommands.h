#pragma once
// The command stream of the threaded device: opcode numbers and the layout of
// the values that follow each opcode. Writers (the recording client, threaded
// buffers, display lists) and the render worker's reader both take the fixed
// values of a command from GetGfxCommandLayout, so the two sides cannot drift;
// only the variable tails (counted arrays, strings, bulk data, patch values)
// are written and read by the command's own code, as its layout's tail says.

#include <cstdint>

enum GfxCommand : int32_t
{
    kGfxCmdInvalidateState = 10001,
    kGfxCmdSetReservedDeviceValue = 10003,
    kGfxCmdClear = 10004,
    kGfxCmdSetUserBackfaceMode = 10005,
    kGfxCmdSetFlipProjectionY = 10006,
    kGfxCmdCreateBlendState = 10008,
    kGfxCmdCreateDepthState = 10009,
    kGfxCmdCreateStencilState = 10010,
    kGfxCmdCreateRasterState = 10011,
    kGfxCmdSetBlendState = 10012,
    kGfxCmdSetDepthState = 10013,
    kGfxCmdSetStencilState = 10014,
    kGfxCmdSetRasterState = 10015,
    kGfxCmdSetSRGBWrite = 10016,
    kGfxCmdSetWorldMatrix = 10017,
    kGfxCmdSetViewMatrix = 10018,
    kGfxCmdSetProjectionMatrix = 10019,
    kGfxCmdSetInverseScale = 10020,
    kGfxCmdSetNormalizationBackface = 10021,
    kGfxCmdSetFFLighting = 10022,
    kGfxCmdSetMaterial = 10023,
    kGfxCmdSetColor = 10024,
    kGfxCmdSetViewport = 10025,
    kGfxCmdSetScissorRect = 10026,
    kGfxCmdDisableScissor = 10027,
    kGfxCmdCreateTextureCombiners = 10028,
    kGfxCmdDeleteTextureCombiners = 10029,
    kGfxCmdSetTextureCombiners = 10030,
    kGfxCmdSetTexture = 10031,
    kGfxCmdSetTextureParams = 10032,
    kGfxCmdSetTextureTransform = 10033,
    kGfxCmdSetTextureName = 10034,
    kGfxCmdSetMaterialProperties = 10035,
    kGfxCmdCreateGpuProgram = 10036,
    kGfxCmdSetShaders = 10037,
    kGfxCmdCreateShaderParameters = 10038,
    kGfxCmdDestroyGpuProgramParameters = 10039,
    kGfxCmdRegisterConstantBuffer = 10040,
    kGfxCmdDisableLights = 10041,
    kGfxCmdSetLight = 10042,
    kGfxCmdSetAmbient = 10043,
    kGfxCmdEnableFog = 10044,
    kGfxCmdDisableFog = 10045,
    kGfxCmdBeginSkinning = 10046,
    kGfxCmdSkinMesh = 10047,
    kGfxCmdEndSkinning = 10048,
    kGfxCmdBeginStaticBatching = 10049,
    kGfxCmdStaticBatchMesh = 10050,
    kGfxCmdEndStaticBatching = 10051,
    kGfxCmdBeginDynamicBatching = 10052,
    kGfxCmdDynamicBatchMesh = 10053,
    kGfxCmdDynamicBatchVertices = 10054,
    kGfxCmdEndDynamicBatching = 10055,
    kGfxCmdAddBatchingStats = 10056,
    kGfxCmdCreateRenderColorSurface = 10057,
    kGfxCmdCreateRenderDepthSurface = 10058,
    kGfxCmdDestroyRenderSurface = 10059,
    kGfxCmdDiscardContents = 10060,
    kGfxCmdSetRenderTargets = 10061,
    kGfxCmdSetRenderTargetsWithFlags = 10062,
    kGfxCmdResolveColorSurface = 10063,
    kGfxCmdResolveDepthIntoTexture = 10064,
    kGfxCmdSetSurfaceFlags = 10065,
    kGfxCmdUploadTexture2D = 10066,
    kGfxCmdUploadTextureSubData2D = 10067,
    kGfxCmdUploadTextureCube = 10068,
    kGfxCmdUploadTexture3D = 10069,
    kGfxCmdDeleteTexture = 10070,
    kGfxCmdQueryReservedTexturePair = 10071,
    kGfxCmdUploadReservedTextureBlock = 10072,
    kGfxCmdBeginFrame = 10073,
    kGfxCmdEndFrame = 10074,
    kGfxCmdPresentFrame = 10075,
    kGfxCmdHandleInvalidState = 10076,
    kGfxCmdFinishRendering = 10077,
    kGfxCmdInsertCPUFence = 10078,
    kGfxCmdImmediateVertex = 10079,
    kGfxCmdImmediateNormal = 10080,
    kGfxCmdImmediateColor = 10081,
    kGfxCmdImmediateTexCoordAll = 10082,
    kGfxCmdImmediateTexCoord = 10083,
    kGfxCmdImmediateBegin = 10084,
    kGfxCmdImmediateEnd = 10085,
    kGfxCmdReadbackPixels = 10086,
    kGfxCmdReadbackImage = 10087,
    kGfxCmdGrabIntoRenderTexture = 10088,
    kGfxCmdReservedSyncCommand = 10089,
    kGfxCmdResetFrameStats = 10090,
    kGfxCmdBeginFrameStats = 10091,
    kGfxCmdEndFrameStats = 10092,
    kGfxCmdSaveDrawStats = 10093,
    kGfxCmdRestoreDrawStats = 10094,
    kGfxCmdSynchronizeStats = 10095,
    kGfxCmdSetWireframe = 10097,
    kGfxCmdQuit = 10099,
    kGfxCmdVBOSetVertexData = 10100,
    kGfxCmdVBOSetIndexData = 10101,
    kGfxCmdVBODraw = 10102,
    kGfxCmdVBODrawWithIndices = 10103,
    kGfxCmdVBORecreateGpuBuffers = 10104,
    kGfxCmdVBOUnmapVertexStream = 10105,
    kGfxCmdVBOSetStreamMode = 10107,
    kGfxCmdVBOSetDynamicIndices = 10108,
    kGfxCmdCreateVBO = 10113,
    kGfxCmdDeleteVBO = 10114,
    kGfxCmdVBOMarkSkinningTarget = 10115,
    kGfxCmdDynamicVBOChunkRelease = 10116,
    kGfxCmdDynamicVBOChunkDraw = 10117,
    kGfxCmdCallDisplayList = 10118,
    kGfxCmdEndDisplayList = 10119,
    kGfxCmdWorkerAcquireOwnership = 10126,
    kGfxCmdWorkerReleaseOwnership = 10127,
    kGfxCmdIssuePluginEvent = 10137,
    kGfxCmdSetReservedBufferData = 10138,
    kGfxCmdGetReservedBufferData = 10139,
    kGfxCmdCopyReservedBufferValue = 10140,
    kGfxCmdReservedIntOpA = 10141,
    kGfxCmdReservedIntOpB = 10142,
    kGfxCmdReservedNoArgOp = 10143,
    kGfxCmdCreateReservedProgram = 10144,
    kGfxCmdDestroyReservedProgram = 10145,
    kGfxCmdCreateReservedBuffers = 10146,
    kGfxCmdDestroyReservedBuffers = 10147,
    kGfxCmdReservedFourIntOp = 10148,
    kGfxCmdReservedPointerOp = 10149,
    kGfxCmdSetReservedProgramParams = 10150,
    kGfxCmdSetReservedProgramResources = 10151,
    kGfxCmdDispatchReservedProgram = 10152,
    kGfxCmdReservedTripleOpA = 10153,
    kGfxCmdReservedTripleOpB = 10154,
    kGfxCmdReadCapabilities = 10155,
    kGfxCmdDeleteGPUSkinningInfo = 10157,
    kGfxCmdSkinOnGPU = 10158,
    kGfxCmdUpdateSkinSourceData = 10159,
    kGfxCmdUpdateSkinBonePoses = 10160,
    kGfxCmdSetStereoTarget = 10162,
    kGfxCmdSetDisplayTarget = 10163,
};

constexpr int32_t kGfxCommandFirst = 10001;
constexpr int32_t kGfxCommandLast = 10163;
constexpr int32_t kGfxCommandCount = 137; // opcodes in the range that carry a command

// Marker after each chunk of streamed bulk data, and the chunk size.
constexpr uint32_t kGfxStreamChunkSize = 4096;
// The threaded client's ring unless its creator asks for another size.
constexpr uint32_t kGfxDefaultRingSize = 0x800000;

// One value of a command: alignment 0 places it raw at the current position.
struct GfxValueSpec
{
    uint16_t size;
    uint8_t alignment; // 0 (raw), 4 or 8
};

// What follows a command's fixed values.
enum class GfxCommandTail : uint8_t
{
    kNone,
    kBulkData,   // D(n): n is the int32 at tailField of value tailValue
    kString,     // n raw bytes, n the int32 at tailField of value tailValue
    kStreamed,   // always the chunked form of bulk data, whatever its size
    kCustom,     // counted arrays or conditional values the command's code handles
};

enum GfxCommandFlags : uint8_t
{
    kGfxCmdFlagSubmit = 1 << 0, // the writer submits after the command
    kGfxCmdFlagWait = 1 << 1,   // the writer then waits for the worker's reply
};

constexpr int kGfxMaxCommandValues = 4;

struct GfxCommandLayout
{
    int32_t opcode;
    const char* name; // the device operation the command carries
    uint8_t valueCount;
    GfxValueSpec values[kGfxMaxCommandValues];
    GfxCommandTail tail;
    uint8_t tailValue;
    uint8_t tailField;
    uint8_t flags;
};

// The layout of opcode, or null when the opcode carries no command.
const GfxCommandLayout* GetGfxCommandLayout(int32_t opcode);
// Every layout, in opcode order (kGfxCommandCount entries).
const GfxCommandLayout* GetGfxCommandLayouts();
