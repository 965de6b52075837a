#pragma once
// The per-camera render loop: turns a camera's culling results into an opaque
// (queue up to 2500) and a transparent list of draw requests and runs the
// loop of the camera's rendering path over them (opaque part, skybox,
// after-opaque image filters, transparent part).
// Also the two replacement-shader draws chosen by a tag ("RenderType").
//
// One RenderLoop per camera, made on the camera's first render and freed
// with the camera. Main thread only.

#include "Runtime/Rendering/RenderLoops/ImageFilters.h"
#include "Runtime/Rendering/RenderLoops/RenderObjectData.h"

#include "Runtime/GraphicsDevice/GfxPreparedDraw.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>
#include <vector>

class Camera;
class Shader;
struct CullResults;
struct VisibleNode;

struct RenderLoop
{
    Camera* camera = nullptr;
    // Set for the duration of one DoRenderLoop.
    CullResults* cullResults = nullptr;
    void* shadowCullData = nullptr;
    Matrix4x4f worldToCamera;
    Rectf cameraRect = Rectf(0, 0, 0, 0);
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    bool sortByViewDepth = false;
    bool skipRenderables = false;
    bool hasReplacementShader = false;
    int32_t queueFirst = 0;
    int32_t queueEnd = 0;
    // Keep their storage across frames.
    RenderObjectList opaqueObjects;
    RenderObjectList transparentObjects;
    // Borrowed temporary render textures (instance IDs), returned at the end
    // of the camera's render. Grows as needed: nothing is dropped.
    std::vector<int32_t> temporaryTargets;
    // The camera's image filters and their temporary targets.
    ImageFilters imageFilters;
    // Plain draws under fixed-function passes go to the device as prepared
    // draws (RenderLoop_Local.h); false keeps every draw per object.
    bool usePreparedDraws = true;
    // The prepared records of the run being drawn; their storage is kept.
    std::vector<GfxPreparedDraw> preparedDraws;
    // Records the loops sent as prepared draws (grows across frames).
    uint64_t preparedDrawCount = 0;
    // The last frame's pass entries of the opaque [1] and transparent [0]
    // loop, as made and as sorted: a steady frame checks that order instead
    // of sorting again (RenderLoop_Local.h).
    struct EntryOrder
    {
        std::vector<uint64_t> made;
        std::vector<uint64_t> sorted;
    };
    EntryOrder entryOrders[2];
    // False: every frame sorts its entries afresh.
    bool reuseEntryOrder = true;
};

// Rendering path codes.
enum RenderPathCode : int32_t
{
    kRenderPathCodeVertexLit = 0,
    kRenderPathCodeForward = 1,
    kRenderPathCodePrePass = 2,
};

RenderLoop* CreateRenderLoop(Camera& camera);
// Null does nothing.
void DeleteRenderLoop(RenderLoop* loop);
// The camera's loop, made on first use.
RenderLoop& GetCameraRenderLoop(Camera& camera);

// Draws one camera's culled scene with the loop of the path.
void DoRenderLoop(RenderLoop& loop, int renderPath, CullResults& results, bool skipRenderables);
// Step of DoRenderLoop, exposed for tests: fills both lists from the results.
void BuildRenderObjectLists(RenderLoop& loop, CullResults& results);

void AddTemporaryTarget(RenderLoop& loop, int32_t renderTextureID);
// Returns every temporary target to the pool and empties the list.
void ReleaseTemporaryTargets(RenderLoop& loop);
// Runs the camera's image-filter chain of one stage (after the opaque
// geometry, or at the end) into the target texture (0: the back buffer).
void RunImageFilters(RenderLoop& loop, int32_t targetTextureID, bool afterOpaqueOnly);

// Draws every visible node (or every request of a list) with the replacement
// shader's subshader that has the same tag value as the material's shader
// (subshader 0 for an empty tag); slots whose shader lacks the tag, or whose
// value no replacement subshader has, are left out.
// After the light pre-pass: draws objects into the camera's depth (and
// depth-normals) textures with the hidden depth shaders; nothing without a
// depth texture or objects.
class RenderTexture;
void RenderForwardObjectsIntoDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormals,
                                           const RenderObjectList& objects, bool useOwnDepth, bool skipDepthTexture,
                                           bool plainSetup);

void RenderSceneShaderReplacement(const std::vector<VisibleNode>& nodes, Shader& shader, const char* tag);
void RenderQueueShaderReplacement(const RenderObjectList& objects, Shader& shader, const char* tag);
