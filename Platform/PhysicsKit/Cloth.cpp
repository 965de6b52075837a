/*
 * Takes a cloth from raw triangles to a running object and back out as render data. cookClothMesh
 * checks the caller's arrays and writes a stream, createClothMesh turns that stream into a mesh
 * owned by the SDK, and createCloth validates a descriptor before building a ClothImpl owned by
 * the scene. The particle arrays run in parallel, one entry per particle, in world space. A cloth
 * holds a counted reference on its mesh but plain pointers to shapes, so a shape must be forgotten
 * by the cloths before it is destroyed.
 */
#include "Platform/PhysicsKit/Cloth_Local.h"

#include "Platform/PhysicsKit/Actor_Local.h"
#include "Platform/PhysicsKit/KitMath_Local.h"
#include "Platform/PhysicsKit/PhysicsSdk_Local.h"
#include "Platform/PhysicsKit/Scene_Local.h"
#include "Platform/PhysicsKit/Shape_Local.h"

#include <algorithm>
#include <cstring>

namespace PhysicsKit
{
namespace
{
// Both ends are inclusive. The finite test comes first so that NaN and infinity fail whatever the
// bounds are.
bool InRange(float value, float low, float high) { return IsFinite(value) && value >= low && value <= high; }

// Copies through memcpy because the caller's stride may leave the floats unaligned. The offset is
// computed in size_t so that a large index times its stride does not wrap at 32 bits.
btVector3 ReadVec(const void* base, uint32_t stride, uint32_t index)
{
    Vec3 v;
    std::memcpy(&v, static_cast<const uint8_t*>(base) + size_t(index) * stride, sizeof v);
    return ToBt(v);
}

// Narrows to uint16 when asked, so a value above 65535 would lose its high bits. The stride is the
// distance from one index to the next, not from one triangle to the next.
void WriteIndex(void* base, uint32_t stride, uint32_t index, uint32_t value, bool shortIndices)
{
    uint8_t* at = static_cast<uint8_t*>(base) + size_t(index) * stride;
    if (shortIndices)
    {
        const uint16_t v = uint16_t(value);
        std::memcpy(at, &v, 2);
    }
    else
        std::memcpy(at, &value, 4);
}
} // namespace

// All checks run before the single write at the end, so a rejected description leaves the stream
// untouched.
bool cookClothMesh(const ClothMeshDesc& desc, Stream& stream, ErrorOutput* output)
{
    const bool shortIndices = (desc.flags & kClothMesh16BitIndices) != 0;
    const uint32_t indexSize = shortIndices ? 2 : 4;
    // A triangle stride must hold three whole indices: at least 6 bytes with 16-bit indices, 12
    // with 32-bit ones. Flag bits other than the two known ones are refused rather than ignored.
    if (desc.numVertices < 3 || desc.numTriangles == 0 || !desc.points || !desc.triangles ||
        desc.numVertices > kMaxCookedVertices || desc.numTriangles > kMaxCookedTriangles ||
        desc.pointStrideBytes < sizeof(Vec3) || desc.triangleStrideBytes < 3 * indexSize ||
        (desc.flags & ~uint32_t(kClothMesh16BitIndices | kClothMeshTearable)) != 0)
    {
        KELTO_KIT_ERROR(output, ErrorCode::kCookingFailed, "cookClothMesh: invalid description");
        return false;
    }
    std::vector<Vec3> vertices(desc.numVertices);
    for (uint32_t i = 0; i < desc.numVertices; ++i)
    {
        vertices[i] = FromBt(ReadVec(desc.points, desc.pointStrideBytes, i));
        if (!IsFinite(vertices[i]))
        {
            KELTO_KIT_ERROR(output, ErrorCode::kCookingFailed, "cookClothMesh: non-finite vertex");
            return false;
        }
    }
    std::vector<uint32_t> triangles(size_t(desc.numTriangles) * 3);
    const uint8_t* bytes = static_cast<const uint8_t*>(desc.triangles);
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
        for (uint32_t k = 0; k < 3; ++k)
        {
            // The stride steps between triangles and indexSize within one. With 16-bit indices and
            // a stride of 6, corner 1 of triangle 2 is read at byte 2 * 6 + 1 * 2 = 14.
            const uint8_t* at = bytes + size_t(t) * desc.triangleStrideBytes + k * indexSize;
            uint32_t index = 0;
            if (shortIndices)
            {
                uint16_t v;
                std::memcpy(&v, at, 2);
                index = v;
            }
            else
                std::memcpy(&index, at, 4);
            // Checked here once, so code that later uses these triangles to index the vertices can
            // rely on them being in range.
            if (index >= desc.numVertices)
            {
                KELTO_KIT_ERROR(output, ErrorCode::kCookingFailed, "cookClothMesh: index out of range");
                return false;
            }
            triangles[size_t(t) * 3 + k] = index;
        }
    const bool tearable = (desc.flags & kClothMeshTearable) != 0;
    // The tearable flag is stored only as the choice of magic number; createClothMesh recovers it
    // from there.
    WriteCookedMesh(stream, tearable ? kCookedTearableClothMagic : kCookedClothMagic, vertices, triangles);
    return true;
}

// Expects a descriptor that IsValidClothDesc has accepted; nothing is checked again here. The
// descriptor is copied whole, so the setters change this cloth's copy and the receive-buffer
// pointers inside it must stay valid as long as the cloth writes to them.
ClothImpl::ClothImpl(SceneImpl& scene, ClothMeshImpl& mesh, const ClothDesc& desc)
    : m_Scene(scene), m_Mesh(mesh), m_Desc(desc)
{
    userData = desc.userData;
    // Balanced by DropReference in SceneImpl::releaseCloth, not by the destructor.
    m_Mesh.AddReference();
    const btTransform pose = ToBt(desc.globalPose);
    const std::vector<Vec3>& points = mesh.Vertices();
    const size_t count = points.size();
    m_Position.resize(count);
    // The pose is baked into the particles once. Rest positions are copied from the posed points,
    // so they are in world space too.
    for (size_t i = 0; i < count; ++i)
        m_Position[i] = pose * ToBt(points[i]);
    m_RestPosition = m_Position;
    m_Predicted = m_Position;
    m_Velocity.assign(count, btVector3(0, 0, 0));
    m_Parent.resize(count);
    // Every original vertex is its own parent, which is how a reader of the parent indices tells
    // it from one created by a split.
    for (size_t i = 0; i < count; ++i)
        m_Parent[i] = uint32_t(i);
    m_Triangles = mesh.Triangles();
    m_Attachments.resize(count);
    m_Contacts.resize(count);
    m_WakeCounter = desc.wakeUpCounter;
    // Comes after the positions and triangles are in place, and the rest volume is taken last,
    // from the cloth in its starting shape.
    RebuildTopology();
    m_RestVolume = Volume();
}

ClothImpl::~ClothImpl() = default;

Scene& ClothImpl::getScene() const { return m_Scene; }

// Generates one setter per float parameter. A rejected value reports an error naming the setter
// and leaves the old value in force. The bounds should match those in IsValidClothDesc, otherwise
// a value could be accepted at creation and refused later, or the reverse.
#define KELTO_CLOTH_SETTER(name, field, low, high)                                                   \
    void ClothImpl::name(float value)                                                                \
    {                                                                                                \
        if (!InRange(value, low, high))                                                              \
        {                                                                                            \
            KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Cloth::" #name ": out of range"); \
            return;                                                                                  \
        }                                                                                            \
        m_Desc.field = value;                                                                        \
    }

// InRange is inclusive, so open bounds are expressed by the nearest usable float: kAboveZero is
// the smallest normal float and makes 0 fail, kAboveOne rounds to the first float above 1 and
// makes exactly 1 fail. kLarge stands for "no upper limit" among finite values.
constexpr float kLarge = 3.4e38f;
constexpr float kAboveZero = 1.1754944e-38f;
constexpr float kAboveOne = 1.0000001f;
KELTO_CLOTH_SETTER(setThickness, thickness, kAboveZero, kLarge)
KELTO_CLOTH_SETTER(setSelfCollisionThickness, selfCollisionThickness, 0.0f, kLarge)
KELTO_CLOTH_SETTER(setBendingStiffness, bendingStiffness, 0.0f, 1.0f)
KELTO_CLOTH_SETTER(setStretchingStiffness, stretchingStiffness, kAboveZero, 1.0f)
KELTO_CLOTH_SETTER(setDampingCoefficient, dampingCoefficient, 0.0f, 1.0f)
KELTO_CLOTH_SETTER(setFriction, friction, 0.0f, 1.0f)
KELTO_CLOTH_SETTER(setPressure, pressure, 0.0f, kLarge)
KELTO_CLOTH_SETTER(setTearFactor, tearFactor, kAboveOne, kLarge)
KELTO_CLOTH_SETTER(setAttachmentTearFactor, attachmentTearFactor, kAboveOne, kLarge)
KELTO_CLOTH_SETTER(setCollisionResponseCoefficient, collisionResponseCoefficient, 0.0f, kLarge)
KELTO_CLOTH_SETTER(setAttachmentResponseCoefficient, attachmentResponseCoefficient, 0.0f, 1.0f)
#undef KELTO_CLOTH_SETTER

void ClothImpl::setSolverIterations(uint32_t count)
{
    if (count == 0)
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Cloth::setSolverIterations: at least 1");
        return;
    }
    m_Desc.solverIterations = count;
}

void ClothImpl::setGroup(uint16_t group)
{
    if (group >= 32)
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Cloth::setGroup: group above 31");
        return;
    }
    m_Desc.collisionGroup = group;
}

void ClothImpl::setExternalAcceleration(const Vec3& acceleration)
{
    if (!IsFinite(acceleration))
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Cloth::setExternalAcceleration: not finite");
        return;
    }
    m_Desc.externalAcceleration = acceleration;
}

// Velocities are cleared so that a later wakeUp resumes from rest instead of continuing the old
// motion.
void ClothImpl::putToSleep()
{
    m_Sleeping = true;
    m_WakeCounter = 0;
    for (btVector3& v : m_Velocity)
        v.setZero();
}

// A negative or non-finite counter becomes 0: the cloth is awake but has no guaranteed time left.
void ClothImpl::wakeUp(float counter)
{
    m_Sleeping = false;
    m_WakeCounter = std::max(IsFinite(counter) ? counter : 0.0f, 0.0f);
}

// An index past the end yields a zero vector without an error, so a caller cannot tell it from a
// particle at the origin.
Vec3 ClothImpl::getPosition(uint32_t particle) const
{
    return particle < m_Position.size() ? FromBt(m_Position[particle]) : Vec3{};
}

Vec3 ClothImpl::getVelocity(uint32_t particle) const
{
    return particle < m_Velocity.size() ? FromBt(m_Velocity[particle]) : Vec3{};
}

// Reads one entry for each current particle, and tearing may have raised that number above the
// mesh's vertex count. Does not wake a sleeping cloth.
void ClothImpl::setPositions(const void* positions, uint32_t byteStride)
{
    if (!positions || byteStride < sizeof(Vec3))
        return;
    for (uint32_t i = 0; i < m_Position.size(); ++i)
    {
        const btVector3 p = ReadVec(positions, byteStride, i);
        // A non-finite entry skips just that particle, which keeps its old position and velocity.
        if (!IsFinite(FromBt(p)))
            continue;
        // The predicted position is moved along with the current one so the two do not disagree
        // about where the particle is after the jump.
        m_Position[i] = m_Predicted[i] = p;
        m_Velocity[i].setZero();
    }
}

// Null or a stride too small for a Vec3 drops the constrain positions. Otherwise the data is
// copied, so the caller's array need not outlive the call.
void ClothImpl::setConstrainPositions(const void* positions, uint32_t byteStride)
{
    if (!positions || byteStride < sizeof(Vec3))
    {
        m_ConstrainPositions.clear();
        return;
    }
    // Moved constraints wake a sleeping cloth: it must follow them.
    const bool had = m_ConstrainPositions.size() == m_Position.size();
    // A first call, or one after tearing has added particles, counts as movement. It also keeps
    // the comparison below from reading entries that resize has just added, since moved is already
    // true and the test stops there.
    bool moved = !had;
    m_ConstrainPositions.resize(m_Position.size());
    for (uint32_t i = 0; i < m_Position.size(); ++i)
    {
        const btVector3 p = ReadVec(positions, byteStride, i);
        moved = moved || p != m_ConstrainPositions[i];
        m_ConstrainPositions[i] = p;
    }
    if (moved && m_Sleeping)
        wakeUp(m_Desc.wakeUpCounter);
}

void ClothImpl::setConstrainNormals(const void* normals, uint32_t byteStride)
{
    if (!normals || byteStride < sizeof(Vec3))
    {
        m_ConstrainNormals.clear();
        return;
    }
    m_ConstrainNormals.resize(m_Position.size());
    for (uint32_t i = 0; i < m_Position.size(); ++i)
        m_ConstrainNormals[i] = ReadVec(normals, byteStride, i);
}

// Same contract as the positions and normals: one entry per current particle, copied out, and null
// clears them. Entries are copied bytewise because the stride may be larger than the struct.
void ClothImpl::setConstrainCoefficients(const ClothConstrainCoefficients* coefficients, uint32_t byteStride)
{
    if (!coefficients || byteStride < sizeof(ClothConstrainCoefficients))
    {
        m_Coefficients.clear();
        return;
    }
    m_Coefficients.resize(m_Position.size());
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(coefficients);
    for (uint32_t i = 0; i < m_Position.size(); ++i)
        std::memcpy(&m_Coefficients[i], bytes + size_t(i) * byteStride, sizeof(ClothConstrainCoefficients));
}

// Tests the particles where they are now, and replaces any attachment a particle in reach already
// had. Particles out of reach keep theirs, so the result counts this call's attachments and may
// differ from getNbAttachedVertices.
uint32_t ClothImpl::attachToShape(const Shape& shape, uint32_t attachmentFlags)
{
    const ShapeImpl& impl = ToImpl(shape);
    if (&impl.Owner().OwnerScene() != &m_Scene)
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Cloth::attachToShape: shape of another scene");
        return 0;
    }
    const btTransform world = impl.WorldPose();
    const btTransform inverse = world.inverse();
    uint32_t attached = 0;
    for (uint32_t i = 0; i < m_Position.size(); ++i)
    {
        // Stored in the shape's own space, so the attachment point moves with the shape. The same
        // local point serves the distance test.
        const btVector3 local = inverse * m_Position[i];
        if (impl.DistanceLocal(local, m_Desc.thickness) > m_Desc.thickness)
            continue;
        m_Attachments[i] = std::make_unique<Attachment>(Attachment{&impl, local, attachmentFlags});
        ++attached;
    }
    return attached;
}

// Unlike attachToShape, no distance is tested: the vertex may be attached to a point far from
// where it is now.
void ClothImpl::attachVertexToShape(uint32_t vertex, const Shape& shape, const Vec3& localPosition,
                                    uint32_t attachmentFlags)
{
    const ShapeImpl& impl = ToImpl(shape);
    if (vertex >= m_Position.size() || !IsFinite(localPosition) || &impl.Owner().OwnerScene() != &m_Scene)
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter, "Cloth::attachVertexToShape: invalid argument");
        return;
    }
    m_Attachments[vertex] = std::make_unique<Attachment>(Attachment{&impl, ToBt(localPosition), attachmentFlags});
}

void ClothImpl::attachVertexToGlobalPosition(uint32_t vertex, const Vec3& position)
{
    if (vertex >= m_Position.size() || !IsFinite(position))
    {
        KELTO_KIT_ERROR(m_Scene.Output(), ErrorCode::kInvalidParameter,
                        "Cloth::attachVertexToGlobalPosition: invalid argument");
        return;
    }
    // A null shape marks the point as a world position, with no flags since there is no body to
    // push back.
    m_Attachments[vertex] = std::make_unique<Attachment>(Attachment{nullptr, ToBt(position), 0});
}

// Harmless for a vertex that is not attached or does not exist; no error is raised.
void ClothImpl::freeVertex(uint32_t vertex)
{
    if (vertex < m_Attachments.size())
        m_Attachments[vertex].reset();
}

uint32_t ClothImpl::getNbAttachedVertices() const
{
    return uint32_t(std::count_if(m_Attachments.begin(), m_Attachments.end(), [](const auto& a) { return a != nullptr; }));
}

// Must run before the shape is destroyed, as attachments and contacts hold its bare address.
void ClothImpl::ForgetShape(const ShapeImpl& shape)
{
    // The whole attachment goes, not just its shape pointer: with a null shape its local point
    // would be read as a world position and pin the vertex there.
    for (std::unique_ptr<Attachment>& attachment : m_Attachments)
        if (attachment && attachment->shape == &shape)
            attachment.reset();
    for (Contact& contact : m_Contacts)
        if (contact.shape == &shape)
            contact.shape = nullptr;
}

// Copies the current state into the caller's buffers, each part only if its pointer is set. Counts
// are clamped to the buffer maxima, and the count pointers receive the clamped number, the one
// actually written.
void ClothImpl::WriteReceiveBuffers() const
{
    const MeshData& out = m_Desc.meshData;
    const bool shortIndices = (out.flags & kMeshData16BitIndices) != 0;
    const uint32_t count = std::min<uint32_t>(uint32_t(m_Position.size()), out.maxVertices);
    if (out.verticesPosBegin)
        for (uint32_t i = 0; i < count; ++i)
        {
            const Vec3 p = FromBt(m_Position[i]);
            std::memcpy(static_cast<uint8_t*>(out.verticesPosBegin) + size_t(i) * out.verticesPosByteStride, &p, sizeof p);
        }
    if (out.verticesNormalBegin)
    {
        // Sized for all particles rather than for the clamped count, because triangles may refer
        // to any of them.
        std::vector<btVector3> normals(m_Position.size(), btVector3(0, 0, 0));
        for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
        {
            const uint32_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
            // Left unnormalised on purpose: its length is twice the triangle's area, so larger
            // triangles weigh more in the vertex normal. Legs of 1 and 2 at a right angle add a
            // vector of length 2.
            const btVector3 n = (m_Position[b] - m_Position[a]).cross(m_Position[c] - m_Position[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            const float length = normals[i].length();
            // A vertex in no triangle, or whose face normals cancel out, gets a zero normal
            // instead of a division by almost nothing.
            const Vec3 n = length > 1e-12f ? FromBt(normals[i] / length) : Vec3{0, 0, 0};
            std::memcpy(static_cast<uint8_t*>(out.verticesNormalBegin) + size_t(i) * out.verticesNormalByteStride, &n,
                        sizeof n);
        }
    }
    if (out.numVerticesPtr)
        *out.numVerticesPtr = count;
    if (out.indicesBegin)
    {
        const uint32_t indices = std::min<uint32_t>(uint32_t(m_Triangles.size()), out.maxIndices);
        for (uint32_t i = 0; i < indices; ++i)
            WriteIndex(out.indicesBegin, out.indicesByteStride, i, m_Triangles[i], shortIndices);
        if (out.numIndicesPtr)
            *out.numIndicesPtr = indices;
    }
    if (out.parentIndicesBegin)
    {
        const uint32_t parents = std::min<uint32_t>(uint32_t(m_Parent.size()), out.maxParentIndices);
        for (uint32_t i = 0; i < parents; ++i)
            WriteIndex(out.parentIndicesBegin, out.parentIndicesByteStride, i, m_Parent[i], shortIndices);
        if (out.numParentIndicesPtr)
            *out.numParentIndicesPtr = parents;
    }
}

// --- Scene and SDK entries.

bool IsValidClothDesc(const ClothDesc& desc)
{
    // The mesh pointer is tested first because the buffer checks below ask it for its counts.
    if (!desc.clothMesh || !IsValidPose(desc.globalPose))
        return false;
    if (!InRange(desc.thickness, kAboveZero, kLarge) || !InRange(desc.selfCollisionThickness, 0, kLarge) ||
        !InRange(desc.density, kAboveZero, kLarge) || !InRange(desc.bendingStiffness, 0, 1) ||
        !InRange(desc.stretchingStiffness, kAboveZero, 1) || !InRange(desc.dampingCoefficient, 0, 1) ||
        !InRange(desc.friction, 0, 1) || !InRange(desc.pressure, 0, kLarge) ||
        !InRange(desc.tearFactor, kAboveOne, kLarge) || !InRange(desc.attachmentTearFactor, kAboveOne, kLarge) ||
        !InRange(desc.collisionResponseCoefficient, 0, kLarge) ||
        !InRange(desc.attachmentResponseCoefficient, 0, 1) || desc.solverIterations == 0 ||
        !IsFinite(desc.externalAcceleration) || !InRange(desc.wakeUpCounter, 0, kLarge) ||
        !InRange(desc.sleepLinearVelocity, 0, kLarge) || desc.collisionGroup >= 32)
        return false;
    const uint32_t vertices = desc.clothMesh->getNbVertices();
    const MeshData& out = desc.meshData;
    // The vertex and index buffers must hold at least the untorn mesh: 100 triangles need
    // maxIndices of 300 or more. The parent buffer has no such minimum, since WriteReceiveBuffers
    // simply writes as many as fit.
    if ((out.verticesPosBegin || out.verticesNormalBegin) && out.maxVertices < vertices)
        return false;
    if (out.verticesPosBegin && out.verticesPosByteStride < sizeof(Vec3))
        return false;
    if (out.verticesNormalBegin && out.verticesNormalByteStride < sizeof(Vec3))
        return false;
    const uint32_t indexSize = (out.flags & kMeshData16BitIndices) ? 2 : 4;
    if (out.indicesBegin && (out.maxIndices < desc.clothMesh->getNbTriangles() * 3 || out.indicesByteStride < indexSize))
        return false;
    if (out.parentIndicesBegin && out.parentIndicesByteStride < indexSize)
        return false;
    return true;
}

Cloth* SceneImpl::createCloth(const ClothDesc& desc)
{
    if (!IsValidClothDesc(desc))
    {
        KELTO_KIT_ERROR(Output(), ErrorCode::kInvalidParameter, "createCloth: invalid descriptor");
        return nullptr;
    }
    // The cast relies on the mesh having come from SdkImpl::createClothMesh. m_ClothFaces repeats
    // m_Cloths as interface pointers in the same order, so both must be changed together.
    m_Cloths.push_back(std::make_unique<ClothImpl>(*this, static_cast<ClothMeshImpl&>(*desc.clothMesh), desc));
    m_ClothFaces.push_back(m_Cloths.back().get());
    return m_ClothFaces.back();
}

void SceneImpl::releaseCloth(Cloth& cloth)
{
    for (size_t i = 0; i < m_Cloths.size(); ++i)
        if (m_Cloths[i].get() == &cloth)
        {
            // Fetched before the erase, which destroys the cloth. The reference is dropped only
            // afterwards, so the mesh outlives the cloth that refers to it.
            ClothMeshImpl& mesh = m_Cloths[i]->Mesh();
            m_Cloths.erase(m_Cloths.begin() + std::ptrdiff_t(i));
            m_ClothFaces.erase(m_ClothFaces.begin() + std::ptrdiff_t(i));
            if (mesh.DropReference())
                m_Sdk.FreeClothMesh(mesh);
            return;
        }
    KELTO_KIT_ERROR(Output(), ErrorCode::kInvalidParameter, "releaseCloth: not a cloth of this scene");
}

void SceneImpl::StepCloths(float dt)
{
    const btVector3 gravity = ToBt(getGravity());
    for (const std::unique_ptr<ClothImpl>& cloth : m_Cloths)
        cloth->Step(dt, gravity);
}

// Goes through releaseCloth so that mesh references are dropped as well; clearing the vector alone
// would leave them counted. Each pass removes one cloth, which ends the loop.
void SceneImpl::ReleaseAllCloths()
{
    while (!m_Cloths.empty())
        releaseCloth(*m_Cloths.back());
}

void SceneImpl::ForgetShapeInCloths(const ShapeImpl& shape)
{
    for (const std::unique_ptr<ClothImpl>& cloth : m_Cloths)
        cloth->ForgetShape(shape);
}

// Accepts either cloth magic and returns null when the stream cannot be read as one of them.
ClothMesh* SdkImpl::createClothMesh(Stream& stream)
{
    // The magic says whether the mesh is tearable.
    CookedMeshData data;
    uint32_t magic = 0;
    if (!ReadCookedMesh(stream, kCookedClothMagic, kCookedTearableClothMagic, magic, data, m_Output))
        return nullptr;
    m_ClothMeshes.push_back(std::make_unique<ClothMeshImpl>(std::move(data), magic == kCookedTearableClothMagic));
    return m_ClothMeshes.back().get();
}

// Frees the mesh now only if MarkReleased allows it; otherwise it stays in the list, and
// releaseCloth can free it when DropReference returns true.
void SdkImpl::releaseClothMesh(ClothMesh& mesh)
{
    ClothMeshImpl& impl = static_cast<ClothMeshImpl&>(mesh);
    if (impl.MarkReleased())
        FreeClothMesh(impl);
}

// Erasing the owning pointer destroys the mesh, so no reference to it may be used afterwards. A
// mesh not in the list is ignored.
void SdkImpl::FreeClothMesh(ClothMeshImpl& mesh)
{
    for (size_t i = 0; i < m_ClothMeshes.size(); ++i)
        if (m_ClothMeshes[i].get() == &mesh)
        {
            m_ClothMeshes.erase(m_ClothMeshes.begin() + std::ptrdiff_t(i));
            return;
        }
}
} // namespace PhysicsKit
