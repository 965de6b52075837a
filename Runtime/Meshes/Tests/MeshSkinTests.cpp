// Skin data of a mesh: reduced influences, the largest bone index, per-bone
// boxes, and the blend-shape channel lookups.

#include "Runtime/Meshes/Tests/MeshTestFixture.h"


namespace
{
class MeshSkinTest : public MeshTest
{
protected:
    // The quad with one influence record per vertex and bindPoses identity
    // bind poses.
    Mesh* SkinnedQuad(const std::vector<BoneInfluence>& skin, int bindPoses)
    {
        Mesh* mesh = NewQuad(0);
        // GetSkin returns a reference, so the skin is edited in place.
        mesh->GetSkin() = skin;
        // Vertices without a given record get full weight on bone 0, which keeps one record per
        // vertex.
        mesh->GetSkin().resize(mesh->GetVertexCount(), BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        mesh->GetBindPoses().assign(size_t(bindPoses), Matrix4x4f::Identity());
        return mesh;
    }
};

// GetBoneWeights returns a differently shaped array for each count: the full skin for 4, pairs of
// weights and indices for 2, and bare bone indices for 1.
TEST_F(MeshSkinTest, BoneWeightsPerBoneCount)
{
    Mesh* bare = NewQuad(0);
    // Without a skin there is nothing to reduce, so each count gives null.
    for (int bones : {1, 2, 3, 4, 0})
        EXPECT_EQ(bare->GetBoneWeights(bones), nullptr) << bones;

    Mesh* mesh = SkinnedQuad({{{0.5f, 0.3f, 0.2f, 0}, {3, 1, 2, 0}}, {{0, 0, 1, 0}, {5, 6, 7, 0}}}, 8);
    // There is no three-bone form, so the result is null even though the mesh has a skin.
    EXPECT_EQ(mesh->GetBoneWeights(3), nullptr);
    EXPECT_EQ(mesh->GetBoneWeights(4), mesh->GetSkin().data());

    const auto* two = static_cast<const BoneInfluence2*>(mesh->GetBoneWeights(2));
    ASSERT_NE(two, nullptr);
    // The third influence is dropped and the first two are rescaled to sum to 1: 0.5 / 0.8 = 0.625
    // and 0.3 / 0.8 = 0.375.
    EXPECT_FLOAT_EQ(two[0].weight[0], 0.625f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 0.375f);
    EXPECT_EQ(two[0].boneIndex[0], 3);
    EXPECT_EQ(two[0].boneIndex[1], 1);
    // First two weights summing to 0: the first bone takes the vertex.
    EXPECT_EQ(two[1].weight[0], 1.0f);
    EXPECT_EQ(two[1].weight[1], 0.0f);
    EXPECT_EQ(two[1].boneIndex[0], 5);

    const auto* one = static_cast<const int32_t*>(mesh->GetBoneWeights(1));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[0], 3);
    // The first listed bone is taken, even here where its weight is 0 and bone 7 holds the whole
    // weight.
    EXPECT_EQ(one[1], 5);
}

TEST_F(MeshSkinTest, LargestBoneIndexIsCachedUntilTheSkinChanges)
{
    Mesh* mesh = SkinnedQuad({{{1, 0, 0, 0}, {2, 7, 0, 0}}}, 8);
    // Bone 7 has weight 0 in this record and still counts.
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 7);
    EXPECT_FALSE(mesh->HasNegativeBoneIndex());
    // Clearing drops the skin, so the 7 found before must not be returned again.
    mesh->Clear(false);
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 0);

    Mesh* negative = SkinnedQuad({{{1, 0, 0, 0}, {-1, 0, 0, 0}}}, 2);
    // A negative index does not lower the result below 0; it is reported by the separate flag.
    EXPECT_EQ(negative->GetMaxBoneIndex(), 0);
    EXPECT_TRUE(negative->HasNegativeBoneIndex());
}

TEST_F(MeshSkinTest, BoneBoxesHoldWeightedVerticesInBoneSpace)
{
    // Vertices of the quad span (0,0)..(1,1); bones 0 and 1 weigh on every vertex, bone 2 on none.
    Mesh* mesh = SkinnedQuad({}, 3);
    // Bone 2 is named with weight 0, so no vertex may enter its box.
    for (BoneInfluence& influence : mesh->GetSkin())
        influence = {{0.5f, 0.5f, 0, 0}, {0, 1, 2, 2}};
    mesh->GetBindPoses()[1].SetTranslate(Vector3f(10, 0, 0));

    const std::vector<MinMaxAABB>& boxes = mesh->GetCachedBonesBounds();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)));
    // The box is in the bone's space, shifted by the bind pose, and the weight of 0.5 does not
    // scale it.
    EXPECT_EQ(boxes[1], MinMaxAABB(Vector3f(10, 0, 0), Vector3f(11, 1, 0)));
    EXPECT_FALSE(boxes[2].IsValid());
    EXPECT_EQ(boxes[2], MinMaxAABB::Empty());

    // A blend shape moving vertex 0, at the origin, by (0, 5, 0) extends its
    // bones' boxes.
    BlendShapeData& shapes = mesh->GetBlendShapeData();
    shapes.vertices = {{Vector3f(0, 5, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0}};
    shapes.shapes = {{0, 1, false, false}};
    shapes.fullWeights = {100};
    shapes.channels = {{"lift", 1, 0, 1}};
    mesh->GetBindPoses().push_back(Matrix4x4f::Identity()); // count change: recomputed
    const std::vector<MinMaxAABB>& withShape = mesh->GetCachedBonesBounds();
    ASSERT_EQ(withShape.size(), 4u);
    EXPECT_EQ(withShape[0].m_Max.y, 5.0f);
    EXPECT_EQ(withShape[1].m_Max.y, 5.0f);
    // Vertex 1 still lies at y 0, so only the top of the box moves.
    EXPECT_EQ(withShape[0].m_Min.y, 0.0f);
}

// Two channels share a name: the lookup by name returns the first, while the hash still reaches
// the other. Names are case-sensitive, a failed search gives -1, and an index outside 0 to 2 gives
// an empty name instead of null.
TEST(BlendShapeDataTest, ChannelLookups)
{
    BlendShapeData shapes;
    shapes.channels = {{"smile", 11, 0, 1}, {"blink", 22, 1, 1}, {"smile", 33, 2, 1}};
    EXPECT_EQ(shapes.GetChannelIndex("smile"), 0);
    EXPECT_EQ(shapes.GetChannelIndex("blink"), 1);
    EXPECT_EQ(shapes.GetChannelIndex("Smile"), -1);
    EXPECT_EQ(shapes.GetChannelIndexByHash(33), 2);
    EXPECT_EQ(shapes.GetChannelIndexByHash(44), -1);
    EXPECT_STREQ(shapes.GetChannelName(1), "blink");
    EXPECT_STREQ(shapes.GetChannelName(-1), "");
    EXPECT_STREQ(shapes.GetChannelName(3), "");
}
} // namespace
