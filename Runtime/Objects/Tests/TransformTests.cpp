/*
 * Checks Transform's local values, world-space queries, matrix cache and change messages against
 * results worked out by hand or by plain matrix products. The tests build hierarchies through the
 * fixture, then read the same state back through different routes that must agree. World positions
 * and rotations come from walking the parents, while CalculateLocalToWorldMatrix also fills a
 * cache that later calls reuse, so the order of queries matters in the cache tests. The message
 * tests clear MessageLog just before the step they examine, so that messages from the setup do not
 * count.
 */
#include "Runtime/Objects/Tests/GameObjectTestFixture.h"

#include "Runtime/Core/Math/Rotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Kelto::GameObject;

namespace
{
constexpr float kPi = 3.14159265358979f;

// The axis must have unit length, because nothing here normalises it. A quarter turn about z uses
// the half angle pi/4 and gives (0, 0, 0.7071, 0.7071).
Quaternionf AxisAngle(const Vector3f& axis, float radians)
{
    const float s = std::sin(radians * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(radians * 0.5f));
}

class Transforms : public GameObjectTest
{
protected:
    // Sets all three values with one SetLocalTRS, which also normalises the rotation and
    // reclassifies the scale, so a test starts from a consistent transform.
    Transform& Root(const char* name, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        Transform& transform = *MakeObject(name).GetTransform();
        transform.SetLocalTRS(position, rotation, scale);
        return transform;
    }
    Transform& Child(const char* name, Transform& parent, const Vector3f& position, const Quaternionf& rotation,
                     const Vector3f& scale)
    {
        Transform& transform = MakeChild(name, parent);
        transform.SetLocalTRS(position, rotation, scale);
        return transform;
    }
};
} // namespace

TEST_F(Transforms, ScaleKindClassifiesTheLocalScale)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 1.00005 lies within the 1e-4 tolerance and counts as 1. Three equal negative axes still
    // mirror, so (-2, -2, -2) is 2 | 4 = 6, while in (-1, -2, 3) two negative axes cancel and
    // leave 2. NaN fails both closeness comparisons and the sign test, which gives 2. The last row
    // goes back to 0 to show that the kind is computed afresh, not accumulated.
    const struct
    {
        Vector3f scale;
        uint8_t kind;
    } cases[] = {
        {{1, 1, 1.00005f}, 0}, {{2, 2, 2}, 1},   {{-2, -2, -2}, 6}, {{1, 2, 3}, 2},
        {{-1, 2, 3}, 6},       {{-1, -2, 3}, 2}, {{nan, 1, 1}, 2},  {{1, 1, 1}, 0},
    };
    Transform& transform = *MakeObject("Scaled").GetTransform();
    for (const auto& c : cases)
    {
        transform.SetLocalScale(c.scale);
        EXPECT_EQ(transform.GetScaleKind(), c.kind) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST_F(Transforms, LocalRotationIsNormalisedAndEulerAnglesRoundTrip)
{
    Transform& transform = *MakeObject("Rotated").GetTransform();
    // Two ways to the identity: a zero quaternion has no direction and takes the fallback, while
    // (0, 0, 0, 2) is divided by its length.
    for (const Quaternionf& q : {Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 2)})
    {
        transform.SetLocalRotation(q);
        EXPECT_EQ(transform.GetLocalRotation(), kQuaternionfIdentity);
    }
    // The length is 5, so 3 and 4 become 0.6 and 0.8.
    transform.SetLocalRotation(Quaternionf(0, 3, 0, 4));
    EXPECT_TRUE(SameRotation(transform.GetLocalRotation(), Quaternionf(0, 0.6f, 0, 0.8f), 1e-6f));

    transform.SetLocalEulerAngles(Vector3f(0, 90, 0));
    EXPECT_TRUE(VectorsNear(transform.GetLocalEulerAngles(), Vector3f(0, 90, 0), 1e-3f));
    // The getter reports angles in [0, 360), so -90 comes back as 270.
    transform.SetLocalEulerAngles(Vector3f(0, -90, 0));
    EXPECT_TRUE(VectorsNear(transform.GetLocalEulerAngles(), Vector3f(0, 270, 0), 1e-3f));
    // Three different angles about three axes fail the round trip if setter and getter disagree on
    // the order of the axes; the single-axis cases above cannot show that.
    transform.SetLocalEulerAngles(Vector3f(30, 45, 60));
    EXPECT_TRUE(VectorsNear(transform.GetLocalEulerAngles(), Vector3f(30, 45, 60), 1e-3f));
}

TEST_F(Transforms, CreatedTransformStartsPendingAndResetsToUnit)
{
    // The constructor leaves the scale at 0, so the unit scale expected here proves that creation
    // also ran the reset.
    Transform& loose = MakeLoose<Transform>();
    EXPECT_EQ(loose.GetLocalScale(), kVector3fOne);
    EXPECT_EQ(loose.GetLocalRotation(), kQuaternionfIdentity);
    EXPECT_EQ(loose.GetPendingChangeMask(), Transform::kPositionRotationScale); // no game object: nothing sent
    EXPECT_FALSE(loose.IsCachedMatrixValid());

    GameObject& gameObject = MakeBareObject("Fresh");
    gameObject.AwakeAfterLoad(kAwakePlain);
    AddRecorder(gameObject, "rec");
    // Cleared after the recorder is attached, so the log holds only what adding the transform
    // causes.
    MessageLog().clear();
    gameObject.AddComponentInternal(MakeLoose<Transform>());
    // Woken at run time the first delivery consumes the pending changes; the
    // transform learns only afterwards that someone listens.
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"rec OnDidAddComponent"}));
    EXPECT_EQ(gameObject.GetTransform()->GetPendingChangeMask(), 0);
    EXPECT_TRUE(gameObject.GetTransform()->GetSendsChangeMessage());
}

TEST_F(Transforms, AwakeAfterLoadFromFileSendsNothingButInvalidatesTheSubtree)
{
    Transform& root = *MakeObject("Root").GetTransform();
    Transform& child = MakeChild("Child", root);
    Transform& grandchild = MakeChild("Grandchild", child);
    AddRecorder(*root.GetGameObjectPtr(), "root");
    // Asking for the deepest matrix also fills the caches of its ancestors, which gives the
    // invalidation below something to clear.
    grandchild.GetLocalToWorldMatrix();
    EXPECT_TRUE(child.IsCachedMatrixValid());
    MessageLog().clear();

    // This mode has bit 0 set, so AwakeAfterLoad skips the message but still invalidates the
    // caches of the whole subtree.
    root.AwakeAfterLoad(kAwakeLoadedOnDemand);
    EXPECT_TRUE(MessageLog().empty());
    EXPECT_FALSE(root.IsCachedMatrixValid());
    EXPECT_FALSE(child.IsCachedMatrixValid());
    EXPECT_FALSE(grandchild.IsCachedMatrixValid());

    // 0x4b is position, rotation and scale (0xb) plus kLoaded (0x40).
    root.AwakeAfterLoad(kAwakeCloned);
    EXPECT_EQ(MessageLog(), (std::vector<std::string>{"root OnTransformChanged 0x4b"}));
}

TEST_F(Transforms, PointsAndDirectionsThroughAScaledRoot)
{
    Transform& root = Root("Root", Vector3f(1, 2, 3), kQuaternionfIdentity, Vector3f(2, 2, 2));
    // The point is scaled, then moved: (1, 0, 0) * 2 + (1, 2, 3) = (3, 2, 3).
    EXPECT_TRUE(VectorsNear(root.TransformPoint(Vector3f(1, 0, 0)), Vector3f(3, 2, 3)));
    EXPECT_TRUE(VectorsNear(root.InverseTransformPoint(Vector3f(3, 2, 3)), Vector3f(1, 0, 0)));
    // Directions are only rotated, so neither the scale of 2 nor the position shows up.
    EXPECT_TRUE(VectorsNear(root.TransformDirection(Vector3f(1, 0, 0)), Vector3f(1, 0, 0)));

    // A zero scale axis maps to 0 on the way back.
    Transform& flat = Root("Flat", Vector3f(0, 0, 0), kQuaternionfIdentity, Vector3f(1, 0, 1));
    EXPECT_EQ(flat.InverseTransformPoint(Vector3f(5, 7, 9)).y, 0.0f);
    // The matrix has to agree with the point query: its whole y row is 0, translation column
    // included, so no division by the zero scale leaks in.
    const Matrix4x4f worldToLocal = flat.GetWorldToLocalMatrix();
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(worldToLocal.Get(1, column), 0.0f);

    // A chain: points and directions through a rotated, scaled parent.
    Transform& parent = Root("Parent", Vector3f(10, 0, 0), AxisAngle(kVector3fZAxis, kPi / 2), Vector3f(2, 2, 2));
    // The local (1, 0, 0) is doubled to (2, 0, 0), turned to (0, 2, 0) and moved by the parent's
    // position to (10, 2, 0).
    Transform& child = Child("Child", parent, Vector3f(1, 0, 0), kQuaternionfIdentity, Vector3f(1, 1, 1));
    EXPECT_TRUE(VectorsNear(child.GetPosition(), Vector3f(10, 2, 0)));
    EXPECT_TRUE(VectorsNear(child.TransformDirection(Vector3f(1, 0, 0)), Vector3f(0, 1, 0)));
    EXPECT_TRUE(VectorsNear(child.InverseTransformDirection(Vector3f(0, 1, 0)), Vector3f(1, 0, 0)));
    EXPECT_TRUE(VectorsNear(child.InverseTransformPoint(child.TransformPoint(Vector3f(3, -4, 5))), Vector3f(3, -4, 5)));
    // The local point lies (0, 2, 0) away from the child's origin in world space, so the child
    // would have to stand at (0, -2, 0) to bring it to the target. The call only computes this
    // position and does not move the child.
    EXPECT_TRUE(VectorsNear(child.ComputePositionForLocalPoint(Vector3f(0, 0, 0), Vector3f(1, 0, 0)),
                            Vector3f(0, -2, 0)));
}

TEST_F(Transforms, WorldScaleAndTransformTypeCombineAlongTheChain)
{
    Transform& parent = Root("Parent", kVector3fZero, kQuaternionfIdentity, Vector3f(2, 1, 1));
    // The quarter turn lays the child's y axis along the parent's stretched x axis, so the factor
    // 2 appears in y of the child's world scale. The child's own scale is one, yet its chain type
    // is non-uniform because of the parent.
    Transform& child = Child("Child", parent, kVector3fZero, AxisAngle(kVector3fZAxis, kPi / 2), kVector3fOne);
    EXPECT_TRUE(VectorsNear(child.GetWorldScaleLossy(), Vector3f(1, 2, 1)));
    Matrix4x4f world;
    EXPECT_EQ(child.CalculateLocalToWorldMatrix(world), Transform::kNonUniformScale);

    // Two mirrors cancel.
    Transform& mirror = Root("Mirror", kVector3fZero, kQuaternionfIdentity, Vector3f(-1, 1, 1));
    // Each level alone is of kind 6, but the mirrored bit of a chain is a parity: two mirrored
    // levels clear it and only the non-uniform bit, 2, remains.
    Transform& mirrored = Child("Mirrored", mirror, kVector3fZero, kQuaternionfIdentity, Vector3f(1, -1, 1));
    EXPECT_EQ(mirror.GetScaleKind(), 6);
    EXPECT_EQ(mirrored.GetScaleKind(), 6);
    EXPECT_EQ(mirrored.CalculateLocalToWorldMatrix(world), 2);
    EXPECT_EQ(mirror.CalculateLocalToWorldMatrix(world), 6);
    Vector3f position;
    Quaternionf rotation;
    // This query derives the type from the scale kinds without the matrix cache and must give the
    // same answer as the matrix route.
    EXPECT_EQ(mirrored.GetPositionAndRotationWithTransformType(position, rotation), 2);

    Transform& uniform = Root("Uniform", kVector3fZero, kQuaternionfIdentity, Vector3f(3, 3, 3));
    Transform& plain = Child("Plain", uniform, kVector3fZero, kQuaternionfIdentity, kVector3fOne);
    // The child adds no scale of its own, so the type and the factor 3 come from the parent alone.
    EXPECT_EQ(plain.CalculateLocalToWorldMatrix(world), Transform::kUniformScale);
    Matrix4x4f scaleMatrix;
    EXPECT_EQ(plain.GetWorldScaleMatrix(scaleMatrix), Transform::kUniformScale);
    EXPECT_TRUE(MatricesNear(scaleMatrix, Matrix4x4f().SetScale(Vector3f(3, 3, 3))));
}

TEST_F(Transforms, WorldSettersConvertToLocalValues)
{
    // The parent is moved, turned and scaled, so a world setter that fails to undo one of the
    // three gives a wrong position or rotation.
    Transform& parent = Root("Parent", Vector3f(1, 2, 3), AxisAngle(kVector3fYAxis, 0.7f), Vector3f(2, 2, 2));
    Transform& child = MakeChild("Child", parent);
    child.SetPosition(Vector3f(5, 5, 5));
    EXPECT_TRUE(VectorsNear(child.GetPosition(), Vector3f(5, 5, 5)));
    const Quaternionf target = AxisAngle(Normalize(Vector3f(1, 1, 0)), 1.1f);
    child.SetRotationNormalized(target);
    EXPECT_TRUE(SameRotation(child.GetRotation(), target));
    child.SetPositionAndRotation(Vector3f(-1, 0, 4), kQuaternionfIdentity);
    EXPECT_TRUE(VectorsNear(child.GetPosition(), Vector3f(-1, 0, 4)));
    EXPECT_TRUE(SameRotation(child.GetRotation(), kQuaternionfIdentity));
    child.SetPositionForLocalPoint(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    EXPECT_TRUE(VectorsNear(child.TransformPoint(Vector3f(1, 0, 0)), Vector3f(0, 0, 0)));

    // A zero rotation under a rotated parent becomes the identity, not garbage.
    child.SetRotationNormalized(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(child.GetLocalRotation(), kQuaternionfIdentity);

    // The world rotation-and-scale is reproduced by a per-axis local scale.
    child.SetLocalRotation(kQuaternionfIdentity);
    // The wanted matrix has the parent's rotation and the child's local rotation is the identity,
    // so their axes line up and a per-axis scale can match it exactly.
    Matrix3x3f wanted;
    QuaternionToMatrix3x3(parent.GetRotation(), wanted);
    wanted = wanted * Matrix3x3f().SetScale(Vector3f(4, 6, 8));
    child.SetWorldRotationAndScale(wanted);
    // The parent's factor 2 is divided out: 4, 6 and 8 become 2, 3 and 4. The scale kind must
    // follow as well, although this setter sends no notification.
    EXPECT_TRUE(VectorsNear(child.GetLocalScale(), Vector3f(2, 3, 4)));
    EXPECT_EQ(child.GetScaleKind(), Transform::kNonUniformScale);
}

TEST_F(Transforms, CachedWorldMatricesMatchTheDirectProductAtAnyDepth)
{
    // Asymmetric local values at every level of a chain deeper than the
    // cached run; each level's world matrix must equal the product of the
    // local matrices above it.
    constexpr int kDepth = 70;
    std::vector<Transform*> chain;
    Transform* parent = nullptr;
    for (int i = 0; i < kDepth; ++i)
    {
        const float t = static_cast<float>(i);
        const Vector3f position(0.1f * t - 1.0f, 0.05f * (t - 30.0f), 0.3f - 0.01f * t);
        const Quaternionf rotation = AxisAngle(Normalize(Vector3f(1.0f + 0.1f * t, 2.0f, -0.5f)), 0.05f * t - 1.0f);
        // Levels 3, 10, 17 and so on up to 66 get a slight non-uniform scale. Ten such factors
        // stay close to 1 (1.01 to the tenth is about 1.105), so an absolute tolerance still means
        // something at the bottom of the chain.
        const Vector3f scale = (i % 7 == 3) ? Vector3f(1.01f, 0.99f, 1.0f) : kVector3fOne;
        Transform& level = parent ? Child("Level", *parent, position, rotation, scale)
                                  : Root("Level", position, rotation, scale);
        chain.push_back(&level);
        parent = &level;
    }
    // Multiplies from the root down, each local matrix on the right, because the matrices act on
    // column vectors. It uses neither the cache nor the parent walk, which makes it an independent
    // reference.
    const auto directProduct = [&chain](int index) {
        Matrix4x4f product = Matrix4x4f::Identity();
        for (int i = 0; i <= index; ++i)
        {
            Matrix4x4f local;
            chain[static_cast<size_t>(i)]->CalculateLocalMatrix(local);
            product = product * local;
        }
        return product;
    };
    // Starts at the deepest level, 69, so the first query meets the longest run of invalid
    // ancestors; the shallower ones, down to level 4, then meet caches that are partly filled.
    const auto checkAll = [&] {
        for (int i = kDepth - 1; i >= 0; i -= 5)
        {
            const Matrix4x4f direct = directProduct(i);
            EXPECT_TRUE(MatricesNear(chain[static_cast<size_t>(i)]->GetLocalToWorldMatrix(), direct, 2e-4f)) << i;
            EXPECT_TRUE(VectorsNear(chain[static_cast<size_t>(i)]->GetPosition(), direct.GetPosition(), 2e-4f)) << i;
        }
    };
    checkAll();
    // A change in the middle invalidates the levels below it and nothing above.
    chain[20]->SetLocalPosition(Vector3f(3, -2, 1));
    EXPECT_TRUE(chain[19]->IsCachedMatrixValid());
    EXPECT_FALSE(chain[20]->IsCachedMatrixValid());
    EXPECT_FALSE(chain[kDepth - 1]->IsCachedMatrixValid());
    // Now levels 20 to 69 are invalid, a run of 50 below a valid ancestor and longer than the 32
    // levels one call caches.
    checkAll();
    // The product carries the rounding of two 70-level results, so its tolerance is wider than the
    // one used above.
    const Matrix4x4f inverse = chain[kDepth - 1]->GetWorldToLocalMatrix();
    EXPECT_TRUE(MatricesNear(inverse * chain[kDepth - 1]->GetLocalToWorldMatrix(), Matrix4x4f::Identity(), 1e-3f));
}

TEST_F(Transforms, DeepInvalidChainCachesTheNearest31AndThe32nd)
{
    std::vector<Transform*> chain;
    Transform* parent = nullptr;
    for (int i = 0; i < 40; ++i)
    {
        Transform& level = parent ? MakeChild("Level", *parent) : *MakeObject("Level").GetTransform();
        chain.push_back(&level);
        parent = &level;
    }
    // Invalidating the root reaches the whole subtree, so all 40 levels start out invalid.
    chain[0]->InvalidateCachedMatrices();
    Matrix4x4f world;
    chain[39]->CalculateLocalToWorldMatrix(world);
    // One call on level 39 caches levels 39 to 9, the nearest 31, and level 8 as the 32nd. Levels
    // 0 to 7 contribute to the result but stay invalid, so a valid descendant does not imply that
    // all its ancestors are valid.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(chain[static_cast<size_t>(i)]->IsCachedMatrixValid(), i >= 8) << i;
}

TEST_F(Transforms, SeparatedScaleKeepsUniformScaleInTheMatrix)
{
    Transform& uniformParent = Root("Uniform", Vector3f(1, 0, 0), kQuaternionfIdentity, Vector3f(3, 3, 3));
    Transform& uniformChild = Child("Child", uniformParent, kVector3fZero, kQuaternionfIdentity, Vector3f(2, 2, 2));
    Matrix4x4f matrix, scaleMatrix;
    float uniformScale = 0;
    EXPECT_EQ(uniformChild.CalculateMatrixWithSeparatedScale(matrix, scaleMatrix, uniformScale),
              Transform::kUniformScale);
    // The factors multiply, 3 * 2 = 6. The matrix already contains this scale, so applying
    // uniformScale to it again would scale twice.
    EXPECT_FLOAT_EQ(uniformScale, 6.0f);
    EXPECT_TRUE(MatricesNear(scaleMatrix, Matrix4x4f::Identity()));
    EXPECT_TRUE(MatricesNear(matrix, uniformChild.GetLocalToWorldMatrix()));

    Transform& stretched = Root("Stretched", Vector3f(4, 5, 6), kQuaternionfIdentity, Vector3f(1, 2, 1));
    Transform& inside = Child("Inside", stretched, Vector3f(1, 1, 1), kQuaternionfIdentity, kVector3fOne);
    EXPECT_EQ(inside.CalculateMatrixWithSeparatedScale(matrix, scaleMatrix, uniformScale),
              Transform::kNonUniformScale);
    // The variable still held 6 from the first call, so this also shows that the non-uniform case
    // writes it.
    EXPECT_FLOAT_EQ(uniformScale, 1.0f);
    // Only the axes lose their scale. The position keeps the parent's stretch: (4, 5, 6) + (1, 2,
    // 1) = (5, 7, 7).
    EXPECT_TRUE(MatricesNear(matrix, inside.GetLocalToWorldMatrixNoScale()));
    EXPECT_TRUE(MatricesNear(scaleMatrix, Matrix4x4f().SetScale(Vector3f(1, 2, 1))));
    // The scale matrix stands on the right, so it acts on a vector first; the other order would
    // stretch the position too.
    EXPECT_TRUE(MatricesNear(matrix * scaleMatrix, inside.GetLocalToWorldMatrix()));
}
