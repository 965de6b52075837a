// Blending, layering, subtracting and adding differences of value arrays,
// and the float4 and xform helpers they share.
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Tests/VorlixTestSupport.h"
#include "Runtime/Animation/Vorlix/Values/ValueArrayBlend.h"

#include <functional>
#include <memory>
#include <vector>

namespace vorlix
{
namespace
{
// One float, one int, one position, one quaternion and one scale, as
// several arrays of one constant with a full mask.
class Blending : public VorlixTest
{
protected:
    void SetUp() override
    {
        // One value of each type puts every value at index 0 of its typed array, which is why the
        // tests read slot 0 throughout.
        const builder::ValueDesc values[] = {{1, ValueType::Float},      {2, ValueType::Int},
                                             {3, ValueType::Position},   {4, ValueType::Quaternion},
                                             {5, ValueType::Scale},      {6, ValueType::Bool}};
        m_Constant = builder::BuildValueArrayConstant(values, m_Allocator);
        m_Mask = CreateValueArrayMask(*m_Constant, m_Allocator);
        SetValueArrayMask(*m_Mask, true);
    }
    void TearDown() override
    {
        // Arrays and masks were created from the constant, so they go first and the constant last.
        // All of it is returned to the allocator before the base class tears down.
        for (ValueArray* array : m_Arrays)
            DestroyValueArray(array, m_Allocator);
        m_Masks.clear();
        DestroyValueArrayMask(m_Mask, m_Allocator);
        DestroyValueArrayConstant(m_Constant, m_Allocator);
        VorlixTest::TearDown();
    }

    // The fixture owns the array and destroys it in TearDown, so tests must not destroy what they
    // get here.
    ValueArray* Make(float f, int32_t i, float4 p, float4 q, float4 s, bool b = false)
    {
        ValueArray* array = CreateValueArray(*m_Constant, m_Allocator);
        array->m_FloatValues[0] = f;
        array->m_IntValues[0] = i;
        array->m_PositionValues[0] = p;
        array->m_QuaternionValues[0] = q;
        array->m_ScaleValues[0] = s;
        array->m_BoolValues[0] = b;
        m_Arrays.push_back(array);
        return array;
    }
    // A neutral output: zeros, no rotation and scale 1. The expected results mostly differ from
    // these, so a value the blend failed to write shows up.
    ValueArray* Blank() { return Make(0, 0, Zero4(), QuatIdentity(), float4(1.0f)); }
    ValueArrayMask* NewMask(bool flag)
    {
        ValueArrayMask* mask = CreateValueArrayMask(*m_Constant, m_Allocator);
        SetValueArrayMask(*mask, flag);
        // The mask came from the allocator and must go back there, hence the deleter. It captures
        // the fixture, so m_Masks has to be emptied while the fixture is still whole.
        m_Masks.emplace_back(mask, [this](ValueArrayMask* m) { DestroyValueArrayMask(m, m_Allocator); });
        return mask;
    }

    ValueArrayConstant* m_Constant = nullptr;
    ValueArrayMask* m_Mask = nullptr;
    std::vector<ValueArray*> m_Arrays;
    std::vector<std::unique_ptr<ValueArrayMask, std::function<void(ValueArrayMask*)>>> m_Masks;
};

struct BlendCase
{
    const char* name;
    // Its length also sets how many of the inputs a, b and c take part, counted from a.
    std::vector<float> weights;
    bool withDefaults;
    float expectedFloat;
    int32_t expectedInt;
};

TEST_F(Blending, BlendWeighsInputsAndTopsUpWithTheDefaults)
{
    // Each position uses a lane of its own, and the defaults use the fourth, so a wrong weight can
    // be traced to its input.
    ValueArray* a = Make(2.0f, 10, float4(2, 0, 0, 0), QuatIdentity(), float4(2.0f));
    ValueArray* b = Make(4.0f, 20, float4(0, 4, 0, 0), QuatIdentity(), float4(4.0f));
    ValueArray* c = Make(8.0f, 30, float4(0, 0, 8, 0), QuatIdentity(), float4(8.0f));
    ValueArray* defaults = Make(100.0f, 99, float4(0, 0, 0, 100), QuatIdentity(), float4(100.0f));
    const ValueArray* inputs[] = {a, b, c};
    // Weights are not rescaled: two quarters give 0.5 + 1 = 1.5 alone, and the defaults add the
    // missing half, 50, for 51.5. Ints are picked, not mixed: the heaviest input wins and the
    // first wins a tie. The default int 99 is not chosen even where the defaults hold the largest
    // share.
    const BlendCase cases[] = {
        {"quarter and quarter with defaults", {0.25f, 0.25f}, true, 0.25f * 2 + 0.25f * 4 + 0.5f * 100, 10},
        {"quarter and quarter alone", {0.25f, 0.25f}, false, 0.25f * 2 + 0.25f * 4, 10},
        {"full weight ignores defaults", {0.5f, 0.5f}, true, 3.0f, 10},
        {"ints take the first of equal maxima", {0.4f, 0.6f, 0.6f}, false, 0.4f * 2 + 0.6f * 4 + 0.6f * 8, 20},
        {"one input", {0.3f}, false, 0.6f, 10},
        {"last is heaviest", {0.1f, 0.2f, 0.7f}, true, 0.1f * 2 + 0.2f * 4 + 0.7f * 8, 30},
    };
    for (const BlendCase& c : cases)
    {
        ValueArray* out = Blank();
        ValueArrayBlend(c.withDefaults ? defaults : nullptr, *out, inputs, c.weights.data(), uint32_t(c.weights.size()),
                        *m_Mask);
        EXPECT_NEAR(out->m_FloatValues[0], c.expectedFloat, 1e-5f) << c.name;
        EXPECT_EQ(out->m_IntValues[0], c.expectedInt) << c.name;
        // Position and scale are worked out again here by the plain weighted sum, as a reference
        // for the blend.
        float4 position = Zero4(), scale = Zero4();
        float sum = 0;
        for (size_t j = 0; j < c.weights.size(); ++j)
        {
            position = position + inputs[j]->m_PositionValues[0] * c.weights[j];
            scale = scale + inputs[j]->m_ScaleValues[0] * c.weights[j];
            sum += c.weights[j];
        }
        // The defaults fill just the gap up to a total weight of 1. At 1 or above, as with 0.4 +
        // 0.6 + 0.6, they add nothing.
        if (c.withDefaults && sum < 1.0f)
        {
            position = position + defaults->m_PositionValues[0] * (1 - sum);
            scale = scale + defaults->m_ScaleValues[0] * (1 - sum);
        }
        EXPECT_TRUE(Near4(out->m_PositionValues[0], position, 1e-5f)) << c.name;
        EXPECT_TRUE(Near4(out->m_ScaleValues[0], scale, 1e-4f)) << c.name;
        EXPECT_FALSE(out->m_BoolValues[0]) << c.name;
    }
}

TEST_F(Blending, BlendAlignsQuaternionSignsAndNormalises)
{
    const float4 q = AxisAngle(0, 1, 0, 1.0f);
    const float4 r = AxisAngle(0, 1, 0, 2.0f);
    ValueArray* a = Make(0, 0, Zero4(), q, float4(1.0f));
    ValueArray* flipped = Make(0, 0, Zero4(), -q, float4(1.0f));
    // Stored with the opposite sign, which is the same rotation. Added to q without aligning
    // signs, it would not give the rotation halfway between them.
    ValueArray* b = Make(0, 0, Zero4(), -r, float4(1.0f));
    ValueArray* zero = Make(0, 0, Zero4(), Zero4(), float4(1.0f));
    // In the first row q and -q would cancel to zero if they were simply added. In the last two
    // rows the sum really is zero, and normalising must then give the identity instead of dividing
    // by zero.
    const struct
    {
        const char* name;
        std::vector<const ValueArray*> inputs;
        std::vector<float> weights;
        float4 expected;
    } cases[] = {
        {"q and -q give q", {a, flipped}, {0.5f, 0.5f}, q},
        {"halfway between 1 and 2 radians", {a, b}, {0.5f, 0.5f}, AxisAngle(0, 1, 0, 1.5f)},
        {"zero weights normalise to the identity", {a, b}, {0.0f, 0.0f}, QuatIdentity()},
        {"a zero quaternion normalises to the identity", {zero}, {1.0f}, QuatIdentity()},
    };
    for (const auto& c : cases)
    {
        ValueArray* out = Blank();
        ValueArrayBlend(nullptr, *out, c.inputs.data(), c.weights.data(), uint32_t(c.weights.size()), *m_Mask);
        EXPECT_TRUE(SameRotation(out->m_QuaternionValues[0], c.expected, 1e-6f)) << c.name;
    }
    // The default rotation tops the mix up like the other slots.
    ValueArray* defaults = Make(0, 0, Zero4(), -r, float4(1.0f));
    ValueArray* out = Blank();
    const ValueArray* inputs[] = {a};
    const float weight = 0.5f;
    // Half of the weight is missing, so 0.5 of the default's 2 radians joins 0.5 of the input's 1
    // radian, giving 1.5. The default is stored negated, so its sign must be aligned as well.
    ValueArrayBlend(defaults, *out, inputs, &weight, 1, *m_Mask);
    EXPECT_TRUE(SameRotation(out->m_QuaternionValues[0], AxisAngle(0, 1, 0, 1.5f), 1e-6f));
}

TEST_F(Blending, MaskedOutValuesKeepTheirValues)
{
    ValueArray* a = Make(5.0f, 5, float4(5.0f), AxisAngle(1, 0, 0, 1), float4(5.0f));
    // Every value differs from those of a, so a single write through the empty mask would be
    // noticed.
    ValueArray* out = Make(-1.0f, -1, float4(-1.0f), AxisAngle(0, 0, 1, 1), float4(-1.0f), true);
    const ValueArray* inputs[] = {a};
    const float weight = 1.0f;
    ValueArrayMask* none = NewMask(false);
    // The four operations run one after another on the same output, and each must leave it alone.
    // The checks use a tolerance of 0 because untouched values should be identical.
    ValueArrayBlend(nullptr, *out, inputs, &weight, 1, *none);
    ValueArrayMask* pending = NewMask(true);
    ValueArrayLayerBlend(*a, *a, *none, false, *out, *pending, 1.0f);
    ValueArraySubtract(*a, *out, *none);
    ValueArrayAddDifference(*a, *out, *out, *none, 1.0f);
    EXPECT_EQ(out->m_FloatValues[0], -1.0f);
    EXPECT_EQ(out->m_IntValues[0], -1);
    EXPECT_TRUE(Near4(out->m_PositionValues[0], float4(-1.0f), 0.0f));
    EXPECT_TRUE(Near4(out->m_QuaternionValues[0], AxisAngle(0, 0, 1, 1), 0.0f));
    EXPECT_TRUE(Near4(out->m_ScaleValues[0], float4(-1.0f), 0.0f));
    // A value that was masked out is still waiting for its first layer, so its pending flag has to
    // survive.
    EXPECT_TRUE(pending->m_FloatValues[0]);
}

TEST_F(Blending, LayerBlendOverridesAndAdds)
{
    // Both rotations turn about the z axis, so the expected results can be written as plain
    // angles.
    const float4 sourceQ = AxisAngle(0, 0, 1, 1.0f);
    const float4 baseQ = AxisAngle(0, 0, 1, 0.2f);
    ValueArray* defaults = Make(10.0f, 1, float4(10, 0, 0, 0), QuatIdentity(), float4(2.0f));
    ValueArray* source = Make(20.0f, 2, float4(20, 0, 0, 0), sourceQ, float4(4.0f));
    const struct
    {
        const char* name;
        bool additive;
        float weight;
        // Pending means that no layer has written the value yet. The blend then starts from the
        // defaults instead of the destination: at half weight 10 and 20 give 15, while the
        // destination's 5 and 20 give 12.5.
        bool pending;
        float f;
        // Ints do not add up even in additive mode: from default 1 and source 2 at weight 1 the
        // result is 2, not 3. At a weight of exactly 0.5 the base is kept.
        int32_t i;
        float4 p;
        float4 q;
        float4 s;
    } cases[] = {
        // Base: the destination (5, 3, (5,0,0), baseQ, 3) unless pending, then the defaults.
        {"override weight 1 writes the source", false, 1.0f, false, 20, 2, float4(20, 0, 0, 0), sourceQ, float4(4.0f)},
        {"a weight within 1e-6 of 1 counts as 1", false, 0.9999995f, true, 20, 2, float4(20, 0, 0, 0), sourceQ,
         float4(4.0f)},
        {"override half mixes with the default when pending", false, 0.5f, true, 15, 1, float4(15, 0, 0, 0),
         AxisAngle(0, 0, 1, 0.5f), float4(3.0f)},
        {"override half mixes with the destination; an int at exactly 0.5 keeps its base", false, 0.5f, false, 12.5f,
         3, float4(12.5f, 0, 0, 0), AxisAngle(0, 0, 1, 0.6f), float4(3.5f)},
        {"above 0.5 an int takes the source", false, 0.51f, false, 5 + 0.51f * 15, 2, float4(5 + 0.51f * 15, 0, 0, 0),
         AxisAngle(0, 0, 1, 0.2f + 0.51f * 0.8f), float4(3 + 0.51f)},
        // Half a rotation is the rotation's vector part halved, then normalised.
        {"additive adds the weighted source", true, 0.5f, false, 15, 3, float4(15, 0, 0, 0),
         AxisAngle(0, 0, 1, 0.2f + 2 * std::atan(0.5f * std::tan(0.5f))), float4(5.0f)},
        {"additive from the defaults when pending", true, 1.0f, true, 30, 2, float4(30, 0, 0, 0), sourceQ,
         float4(6.0f)},
    };
    for (const auto& c : cases)
    {
        // The destination is written in place, so each case needs a new one. Its Bool is true
        // while the source's is false, which shows below that layering leaves Bools alone.
        ValueArray* destination = Make(5.0f, 3, float4(5, 0, 0, 0), baseQ, float4(3.0f), true);
        ValueArrayMask* pending = NewMask(c.pending);
        ValueArrayLayerBlend(*defaults, *source, *m_Mask, c.additive, *destination, *pending, c.weight);
        EXPECT_NEAR(destination->m_FloatValues[0], c.f, 1e-5f) << c.name;
        EXPECT_EQ(destination->m_IntValues[0], c.i) << c.name;
        EXPECT_TRUE(Near4(destination->m_PositionValues[0], c.p, 1e-5f)) << c.name;
        EXPECT_TRUE(Near4(destination->m_ScaleValues[0], c.s, 1e-5f)) << c.name;
        EXPECT_TRUE(destination->m_BoolValues[0]) << c.name;
        // Writing a value clears its pending flag, so the next layer mixes with this result and
        // not with the defaults again.
        EXPECT_FALSE(pending->m_FloatValues[0] || pending->m_IntValues[0] || pending->m_PositionValues[0] ||
                     pending->m_QuaternionValues[0] || pending->m_ScaleValues[0])
            << c.name;
        // Overriding mixes of rotations about one axis are not exactly the angle mixes: compare loosely there.
        const bool exact = c.additive || IsFullWeight(c.weight);
        EXPECT_TRUE(SameRotation(destination->m_QuaternionValues[0], c.q, exact ? 1e-6f : 2e-3f)) << c.name;
    }
}

TEST_F(Blending, SubtractingAnArrayFromItselfGivesZerosAndIdentities)
{
    ValueArray* a = Make(3.5f, 7, float4(1, 2, 3, 0), AxisAngle(0.6f, 0.8f, 0, 2.0f), float4(2, 3, 4, 1));
    ValueArray* copy = Blank();
    ValueArrayCopy(*a, *copy);
    // The difference replaces the second array. Scale differences are plain subtractions too, so
    // equal scales leave 0 in all four lanes, not 1.
    ValueArraySubtract(*a, *copy, *m_Mask);
    EXPECT_EQ(copy->m_FloatValues[0], 0.0f);
    EXPECT_EQ(copy->m_IntValues[0], 7); // ints untouched
    EXPECT_TRUE(Near4(copy->m_PositionValues[0], Zero4(), 0.0f));
    EXPECT_TRUE(Near4(copy->m_ScaleValues[0], Zero4(), 0.0f));
    EXPECT_TRUE(SameRotation(copy->m_QuaternionValues[0], QuatIdentity(), 1e-6f));
}

TEST_F(Blending, AddDifferenceAddsTheWeightedChange)
{
    ValueArray* a = Make(3.0f, 1, float4(3, 0, 0, 0), AxisAngle(0, 1, 0, 1.2f), float4(3.0f));
    ValueArray* b = Make(1.0f, 2, float4(1, 0, 0, 0), AxisAngle(0, 1, 0, 0.2f), float4(1.0f));
    ValueArray* values = Make(10.0f, 5, float4(0, 10, 0, 0), AxisAngle(0, 1, 0, 0.5f), float4(1.0f));
    // Adds weight * (a - b) to the values in place: 10 + 0.5 * (3 - 1) = 11. Swapping a and b
    // would give 9.
    ValueArrayAddDifference(*a, *b, *values, *m_Mask, 0.5f);
    EXPECT_FLOAT_EQ(values->m_FloatValues[0], 11.0f);
    EXPECT_EQ(values->m_IntValues[0], 5);
    EXPECT_TRUE(Near4(values->m_PositionValues[0], float4(1, 10, 0, 0), 1e-6f));
    EXPECT_TRUE(Near4(values->m_ScaleValues[0], float4(2.0f), 1e-6f));
    // Half of a 1-radian difference: the vector part halved, then normalised.
    EXPECT_TRUE(SameRotation(values->m_QuaternionValues[0], AxisAngle(0, 1, 0, 0.5f + 2 * std::atan(0.5f * std::tan(0.5f))),
                             1e-6f));
}

TEST(Float4Helpers, LaneArithmeticAndTransforms)
{
    const float4 a(1, 2, 3, 4), b(5, 6, 7, 8), c(0.5f, 0.25f, 2, 1), d(2.0f);
    // Adds the first argument to the product of the other two: 1 + 5 * 0.5 = 3.5 in the first
    // lane. The inputs are exact in binary, which allows a tolerance of 0.
    EXPECT_TRUE(Near4(MulAdd(a, b, c), float4(3.5f, 3.5f, 17, 12), 0.0f));
    EXPECT_TRUE(Near4(a - b, float4(-4.0f), 0.0f));
    // Computes a + (b - c) * d, in the first lane 1 + (5 - 0.5) * 2 = 10.
    EXPECT_TRUE(Near4(AddWeightedDifference(a, b, c, d), float4(10, 13.5f, 13, 18), 0.0f));
    EXPECT_TRUE(Near4(Lerp(a, b, 0.25f), float4(2, 3, 4, 5), 0.0f));
    EXPECT_TRUE(Near4(Zero4(), float4(0.0f), 0.0f));

    // Hamilton product against its definition.
    const float4 p(0.1f, 0.2f, 0.3f, 0.9f), q(-0.4f, 0.5f, 0.2f, 0.7f);
    const float4 expected(p.w() * q.x() + p.x() * q.w() + p.y() * q.z() - p.z() * q.y(),
                          p.w() * q.y() - p.x() * q.z() + p.y() * q.w() + p.z() * q.x(),
                          p.w() * q.z() + p.x() * q.y() - p.y() * q.x() + p.z() * q.w(),
                          p.w() * q.w() - p.x() * q.x() - p.y() * q.y() - p.z() * q.z());
    EXPECT_TRUE(Near4(QuatMul(p, q), expected, 1e-7f));
    // The refined estimates are within a few units in the last place of the exact values.
    EXPECT_NEAR(RsqrtRefined(float4(4.0f)).x(), 0.5f, 1e-7f);
    EXPECT_NEAR(RcpRefined(float4(3.0f)).x(), 1.0f / 3.0f, 1e-7f);
    // The reciprocal of zero is limited to the largest finite float, with the sign of the zero
    // kept, so no infinity enters later arithmetic.
    EXPECT_EQ(RcpRefined(float4(0.0f)).x(), 3.4028235e38f);
    EXPECT_EQ(RcpRefined(float4(-0.0f)).x(), -3.4028235e38f);

    const xform x(float4(1, 2, 3, 0), AxisAngle(0, 0, 1, 1.0f), float4(2, 4, 6, 1));
    // The weight scales the translation and the rotation's vector part, while w keeps its cosine
    // before normalising. The scale is expected as 1 in every lane, not as half of (2, 4, 6).
    const xform w = XformWeight(x, float4(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(Near4(w.t, float4(0.5f, 1, 1.5f, 0), 0.0f));
    EXPECT_TRUE(Near4(w.s, float4(1.0f), 0.0f));
    EXPECT_TRUE(SameRotation(w.q, QuatNormalize(float4(0, 0, 0.5f * std::sin(0.5f), std::cos(0.5f))), 1e-6f));
    // The negated rotation checks that XformBlend aligns signs as the array blend does; the result
    // must be 1.5 radians, halfway between 1 and 2.
    const xform y(float4(3, 2, 1, 0), -AxisAngle(0, 0, 1, 2.0f), float4(4, 4, 4, 1));
    const xform blended = XformBlend(x, y, float4(0.5f));
    EXPECT_TRUE(Near4(blended.t, float4(2, 2, 2, 0), 0.0f));
    EXPECT_TRUE(Near4(blended.s, float4(3, 4, 5, 1), 0.0f));
    EXPECT_TRUE(SameRotation(blended.q, AxisAngle(0, 0, 1, 1.5f), 1e-6f));
}
} // namespace
} // namespace vorlix
