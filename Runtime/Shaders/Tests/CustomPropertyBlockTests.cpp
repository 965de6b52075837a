/*
 * Exercises a property block that keeps its entries in one list and their float values in another,
 * with entries found by name. The tests cover colour conversion on writing and reading, writes to
 * single components, repeated names, matrices, textures and blocks that begin on borrowed memory.
 * The fixture's colorSpace variable turns the conversion on with 1 and off with 0.
 */
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/CustomPropertyBlock.h"
#include "Runtime/Shaders/Tests/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
class CustomPropertyBlockTest : public ShaderRuntimeTest
{
};

} // namespace

TEST_F(CustomPropertyBlockTest, ColorsAreStoredLinearInLinearSpace)
{
    CustomPropertyBlock block;
    colorSpace = 1;
    block.AddPropertyColor(1, ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Floats(block.FindVector(1), 4), (std::vector<float>{0.21404114f, 0.21404114f, 0.21404114f, 0.5f}));
    ColorRGBA color;
    // Reading converts back: the stored 0.214 returns as about 0.5, within rounding. Alpha was
    // never converted, so it compares exactly.
    ASSERT_TRUE(block.GetColor(1, color));
    EXPECT_NEAR(color.r, 0.5f, 1e-4f);
    EXPECT_EQ(color.a, 0.5f);

    colorSpace = 0;
    block.AddPropertyColor(2, ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Floats(block.FindVector(2), 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));

    colorSpace = 1;
    block.ReplacePropertyColorComponent(2, 4, 3, 0.5f);
    // Unlike AddPropertyColor, the component write converts whatever index it is given, so alpha
    // is stored as 0.214 here.
    EXPECT_EQ(block.FindVector(2)[3], GammaToLinearSpace(0.5f)) << "every component, alpha too";
    EXPECT_FALSE(block.GetColor(3, color));
}

TEST_F(CustomPropertyBlockTest, ComponentWritesAddOrCheckTheStoredShape)
{
    CustomPropertyBlock block;
    // The name is not in the block yet, so a four-component entry is added with its other
    // components zero.
    block.ReplacePropertyComponent(5, 4, 2, 0.5f);
    EXPECT_EQ(Floats(block.FindVector(5), 4), (std::vector<float>{0, 0, 0.5f, 0}));
    block.ReplacePropertyComponent(5, 4, 0, 1);
    EXPECT_EQ(Floats(block.FindVector(5), 4), (std::vector<float>{1, 0, 0.5f, 0}));

    block.AddPropertyFloat(6, 3);
    ConsoleCapture console;
    // Name 6 holds a single float, so a write that expects four columns is refused with a message.
    // The value and the number of entries stay as they were.
    block.ReplacePropertyComponent(6, 4, 2, 0.5f);
    EXPECT_EQ(console.Count("The material property is different from already stored property."), 1);
    EXPECT_EQ(Floats(block.FindFloat(6), 1), (std::vector<float>{3}));
    EXPECT_EQ(block.GetDescriptors().size(), 2u);

    // Adding does not look for an existing entry, so name 6 is now stored twice. Replacing changes
    // the first one, which lookups return.
    block.AddPropertyFloat(6, 4);
    EXPECT_EQ(*block.FindFloat(6), 3) << "the first entry of a name answers";
    block.ReplacePropertyFloat(6, 7);
    EXPECT_EQ(*block.FindFloat(6), 7);

    const float matrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    block.AddPropertyMatrix(8, matrix);
    EXPECT_EQ(block.FindVector(8), nullptr) << "a matrix is no vector";
    EXPECT_EQ(Floats(block.FindValues(8, 4, 4), 16), Floats(matrix, 16));

    block.AddPropertyTexture(9, kTexDimCube, TextureID(0x12345678));
    const PropertyBlockEntry& texture = block.GetDescriptors().back();
    EXPECT_EQ(texture.textureDimension, kTexDimCube);
    uint32_t bits = 0;
    // The texture ID lies in the value list as raw bits, so it is copied out as bytes; a float
    // conversion would change it.
    std::memcpy(&bits, block.FindFloat(9), sizeof(bits));
    EXPECT_EQ(bits, 0x12345678u);
    EXPECT_EQ(block.GetView().valueCount, block.GetValues().size());
}

TEST_F(CustomPropertyBlockTest, BorrowedDescriptorsAreNeverFreed)
{
    // Stack memory: freeing it would be caught by the address sanitizer.
    PropertyBlockEntry borrowed[1];
    borrowed[0].name = 3;
    borrowed[0].columns = 4;
    borrowed[0].offset = 0;
    const float values[4] = {1, 2, 3, 4};
    {
        CustomPropertyBlock block(borrowed, borrowed + 1, values, values + 4);
        EXPECT_EQ(block.GetDescriptors().data(), borrowed);
        EXPECT_EQ(Floats(block.FindVector(3), 4), Floats(values, 4));
        // The borrowed array has no room to grow, so adding an entry moves the descriptors into
        // storage of the block's own.
        block.AddPropertyFloat(4, 5);
        EXPECT_NE(block.GetDescriptors().data(), borrowed) << "growing copies first";
        EXPECT_EQ(*block.FindFloat(4), 5);
    }
    {
        CustomPropertyBlock block(borrowed, borrowed + 1, values, values + 4);
        block.Clear();
    }
    EXPECT_EQ(borrowed[0].name, 3);
}
