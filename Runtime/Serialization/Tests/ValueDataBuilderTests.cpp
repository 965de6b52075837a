// Curves, gradients, lazy references and constant strings inside an engine
// object: described in JSON, built into a file by the data builder, loaded
// by the persistent manager, and built again byte for byte.

#include "Runtime/Serialization/Tests/PersistentTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include "Runtime/Serialization/GenerateTypeTree.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Transfer/TypeTree.h"

#include "Runtime/Objects/AnimationCurveTransfer.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantStringTransfer.h"
#include "Runtime/Objects/GradientTransfer.h"
#include "Runtime/Objects/LazyObjectReference.h"
#include "Runtime/Objects/NamedObject.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

// An asset holding each of the value types.
class ValueTestAsset : public NamedObject
{
    KELTO_DECLARE_OBJECT_WITH_ID(ValueTestAsset, NamedObject, 4082, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    ValueTestAsset(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // One body serves every kind of transfer, so the order of these calls is the order of the
    // fields in the file; moving a call changes the stored bytes and the type tree together.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_Gradient, "m_Gradient");
        transfer.Transfer(m_Curves, "m_Curves");
        transfer.Transfer(m_Target, "m_Target");
        TransferConstantString(m_Title, "m_Title", kMetaNone, GetMemoryLabel(), transfer);
        transfer.Transfer(m_Last, "m_Last");
    }

    AnimationCurve m_Curve;
    Gradient m_Gradient;
    std::vector<AnimationCurve> m_Curves;
    LazyObjectReference m_Target;
    ConstantString m_Title;
    // Comes last so that an earlier field read with the wrong length would shift it; the
    // description gives it -99, which the default of 0 cannot pass for.
    int32_t m_Last = 0;
};

// An asset whose curve keys lie in its file's resource image.
class ImageCurveTestAsset : public EditorExtension
{
    KELTO_DECLARE_OBJECT_WITH_ID(ImageCurveTestAsset, EditorExtension, 4083, false)
    KELTO_DECLARE_VIRTUAL_TRANSFER()
    ImageCurveTestAsset(MemLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        // Image slots are for readers, and the slot has to be chosen before the curve is
        // transferred. The curve then reads a key count and an offset into the image where the
        // stream form has the keys themselves.
        if constexpr (TransferFunction::IsReading())
            transfer.SetActiveResourceImage(ResourceImageSlot::Default);
        transfer.Transfer(m_Curve, "m_Curve");
    }

    AnimationCurve m_Curve;
};

KELTO_IMPLEMENT_OBJECT(ValueTestAsset)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(ValueTestAsset)
KELTO_IMPLEMENT_OBJECT(ImageCurveTestAsset)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(ImageCurveTestAsset)

namespace
{
// kDescription spells this name out again, so the two must change together: the loads and the
// rebuild go by this constant.
const char* const kAssets = "sharedassets0.assets";

class ValueDataBuilderTest : public PersistentTest
{
protected:
    // The common string table has to be there before objects load, since the title "TextMesh" is
    // expected to be shared and not put on the heap.
    void SetUp() override
    {
        PersistentTest::SetUp();
        CreateCommonStringTable();
        RegisterClassCallbacks(ValueTestAsset::kClassID, &ValueTestAsset::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(ImageCurveTestAsset::kClassID, &ImageCurveTestAsset::RegisterClass, nullptr, nullptr,
                               nullptr);
        RegisterAllClasses();
    }

    template<class T>
    T* LoadObject(int32_t localID)
    {
        return PPtr<T>(GetPersistentManager()->GetInstanceIDFromPathAndFileID(kAssets, localID)).Dereference();
    }

    // Reads the whole file into a buffer sized from its length. A failed read is reported with
    // EXPECT because the ASSERT macros need a function that returns void.
    std::vector<uint8_t> FileBytes(const std::string& name)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(GetFileLength(m_Folder / name)));
        EXPECT_TRUE(ReadFromFile(m_Folder / name, bytes.data(), bytes.size()));
        return bytes;
    }
};

// Asymmetric on purpose: keys alike in nothing, a step, modes that differ,
// colour and alpha key counts that differ, a curve list of unequal curves.
const char* const kDescription = R"({ "files": [ { "name": "sharedassets0.assets", "objects": [
    { "id": 1, "class": "ValueTestAsset", "fields": {
        "m_Name": "curves and colours",
        "m_Curve": {
            "m_Curve": [ [-0.5, 1.25, 0, 3],
                         { "time": 0.75, "value": -2, "inSlope": -1.5, "outSlope": "Infinity" },
                         [2.5, 7, 0.125, -4] ],
            "m_PreInfinity": 1, "m_PostInfinity": 0 },
        "m_Gradient": {
            "key0": { "rgba": 4278190335 }, "key1": [ 16711935 ], "key2": { "rgba": 305419896 },
            "ctime0": 0, "ctime1": 30000, "ctime2": 65535,
            "atime0": 0, "atime1": 40000, "atime2": 50001, "atime3": 65535,
            "m_NumColorKeys": 3, "m_NumAlphaKeys": 4 },
        "m_Curves": [ { "m_Curve": [ [0, 0.5, "-Infinity", 0] ], "m_PreInfinity": 2, "m_PostInfinity": 1 },
                      { "m_Curve": [], "m_PostInfinity": 0 } ],
        "m_Target": { "id": 2 },
        "m_Title": "a title of the heap",
        "m_Last": -99 } },
    { "id": 2, "class": "ValueTestAsset", "fields": { "m_Title": "TextMesh", "m_Target": { "id": 1 } } } ] } ] })";
} // namespace

TEST_F(ValueDataBuilderTest, DescribedValuesLoadAndBuildAgainByteForByte)
{
    {
        // The builder lives in its own scope and is gone before the first load, so the objects
        // below come from the written file.
        DataBuilder builder;
        std::string error;
        ASSERT_TRUE(LoadJsonDescription(kDescription, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(m_Folder.Path())) << builder.GetError();
    }
    ConsoleCapture console;
    ValueTestAsset* first = LoadObject<ValueTestAsset>(1);
    ValueTestAsset* second = LoadObject<ValueTestAsset>(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first->GetName(), "curves and colours");

    const AnimationCurve& curve = first->m_Curve;
    // A key may be described as an array in the order time, value, inSlope, outSlope or as an
    // object with named fields. Keys 0 and 2 use the first form, key 1 the second.
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).outSlope, 3.0f);
    EXPECT_EQ(curve.GetKey(1).outSlope, std::numeric_limits<float>::infinity());
    EXPECT_EQ(curve.GetKey(2).inSlope, 0.125f);
    // The stored numbers have their own order: 1 loads as repeat, 0 as ping-pong and, in the first
    // curve of the list further down, 2 as clamp.
    EXPECT_EQ(curve.GetPreInfinity(), kCurveRepeat);
    EXPECT_EQ(curve.GetPostInfinity(), kCurvePingPong);
    EXPECT_EQ(first->m_Curve.Evaluate(2.0f), -2.0f); // the step holds until the last key

    const Gradient& gradient = first->m_Gradient;
    EXPECT_EQ(gradient.m_NumColorKeys, 3);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 4);
    // A colour is described as one 32-bit number whose lowest byte is red. 4278190335 is
    // 0xFF0000FF, giving 255, 0, 0, 255; 16711935 is 0x00FF00FF, giving 255, 0, 255, 0; 305419896
    // is 0x12345678, whose bytes come out as 78, 56, 34, 12.
    EXPECT_EQ(gradient.m_Keys[0], Color32(255, 0, 0, 255));
    EXPECT_EQ(gradient.m_Keys[1], Color32(255, 0, 255, 0));
    EXPECT_EQ(gradient.m_Keys[2], Color32(0x78, 0x56, 0x34, 0x12));
    // The description stops at key2, and a key left out stays zero although four alpha keys are
    // counted.
    EXPECT_EQ(gradient.m_Keys[3], Color32(0, 0, 0, 0));
    EXPECT_EQ(gradient.m_ColorTimes[1], 30000);
    EXPECT_EQ(gradient.m_AlphaTimes[2], 50001);

    ASSERT_EQ(first->m_Curves.size(), 2u);
    ASSERT_EQ(first->m_Curves[0].GetKeyCount(), 1);
    EXPECT_EQ(first->m_Curves[0].GetKey(0).inSlope, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(first->m_Curves[0].GetPreInfinity(), kCurveClamp);
    EXPECT_EQ(first->m_Curves[0].GetPostInfinity(), kCurveRepeat);
    EXPECT_EQ(first->m_Curves[1].GetKeyCount(), 0);

    // Must come before Resolve, which settles the reference. The two objects point at each other,
    // so both directions are tried.
    EXPECT_FALSE(first->m_Target.IsResolved());
    EXPECT_EQ(first->m_Target.Resolve(), second);
    EXPECT_EQ(second->m_Target.Resolve(), first);
    EXPECT_STREQ(first->m_Title.c_str(), "a title of the heap");
    EXPECT_EQ(first->m_Title.GetHeapLabel(), first->GetMemoryLabel());
    EXPECT_FALSE(second->m_Title.IsHeapString()) << "a common string is shared, not copied";
    EXPECT_EQ(first->m_Last, -99);
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();

    // The rebuild repeats the local IDs and the object order of the description. The IDs are part
    // of the bytes, as each object names the other by ID, so other IDs would break the comparison
    // even with equal values.
    DataBuilder again;
    ASSERT_TRUE(again.AddFile(kAssets));
    ASSERT_EQ(again.AddObject(kAssets, *first, 1), 1);
    ASSERT_EQ(again.AddObject(kAssets, *second, 2), 2);
    std::vector<uint8_t> rebuilt;
    ASSERT_TRUE(again.BuildFile(kAssets, rebuilt));
    EXPECT_EQ(rebuilt, FileBytes(kAssets));
}

TEST_F(ValueDataBuilderTest, TypeTreeInsideAnObjectIsThePartsForm)
{
    ValueTestAsset* asset = KELTO_NEW(ValueTestAsset, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(asset);
    TypeTree tree;
    GenerateTypeTree(*asset, tree, kTransferNoFlags);
    // Paths run through the containers: a vector or string holds an Array node, whose element node
    // is named data. Size -1 marks a varying length. Fixed sizes add up: a Keyframe is four
    // floats, 16 bytes, and a Gradient is 8 colours of 4, 16 times of 2 and 2 counts of 1, so 32 +
    // 32 + 2 = 66.
    const struct
    {
        const char* path;
        const char* type;
        int32_t byteSize;
        int32_t version;
    } expected[] = {
        {"m_Curve", "AnimationCurve", -1, 2},
        {"m_Curve.m_Curve.Array.data", "Keyframe", 16, 1},
        {"m_Curve.m_Curve.Array.data.inSlope", "float", 4, 1},
        {"m_Curve.m_PostInfinity", "int", 4, 1},
        {"m_Gradient", "Gradient", 66, 1},
        {"m_Gradient.key7", "ColorRGBA", 4, 2},
        {"m_Gradient.key7.rgba", "unsigned int", 4, 1},
        {"m_Gradient.atime3", "UInt16", 2, 1},
        {"m_Gradient.m_NumAlphaKeys", "UInt8", 1, 1},
        {"m_Curves.Array.data", "AnimationCurve", -1, 2},
        {"m_Target", "PPtr<Object>", 8, 1},
        {"m_Title", "string", -1, 1},
        {"m_Title.Array.data", "char", 1, 1},
    };
    for (const auto& e : expected)
    {
        const TypeTree* node = FindInTypeTreeByPath(tree, e.path);
        ASSERT_NE(node, nullptr) << e.path;
        EXPECT_EQ(node->m_Type, e.type) << e.path;
        EXPECT_EQ(node->m_ByteSize, e.byteSize) << e.path;
        EXPECT_EQ(node->m_Version, e.version) << e.path;
    }
    // Distance in bytes from the start of the asset: inside a nested curve or gradient, tree
    // offsets still count from the whole object and not from the part.
    const auto offsetOf = [&](const void* field) {
        return static_cast<int32_t>(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(asset));
    };
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_Curve.m_Curve")->m_ByteOffset, offsetOf(&asset->m_Curve.GetKeys()));
    EXPECT_EQ(FindInTypeTreeByPath(tree, "m_Gradient.ctime1")->m_ByteOffset,
              offsetOf(&asset->m_Gradient.m_ColorTimes[1]));
    DestroySingleObject(asset);
}

TEST_F(ValueDataBuilderTest, CurveKeysComeFromTheFilesResourceImage)
{
    const Keyframe keys[] = {Keyframe(0.0f, 4.0f, 0.0f, 1.0f), Keyframe(2.0f, 6.0f, 1.0f, 0.0f)};
    // Eight filler bytes put the keys at offset 8, so a load that ignored the offset would take
    // 0xEE bytes for keys.
    std::vector<uint8_t> image(8, 0xEE);
    image.insert(image.end(), reinterpret_cast<const uint8_t*>(keys), reinterpret_cast<const uint8_t*>(keys + 2));
    // These 16 bytes are the object's whole data: the base class puts nothing ahead of the count,
    // and the 32 bytes of keys lie in the image.
    const int32_t stream[] = {2, 8, kCurveClamp, kCurveRepeat}; // count, offset, modes
    SerializedFileWriterContents contents;
    SerializedFileWriterObject object;
    object.localID = 1;
    object.classID = ImageCurveTestAsset::kClassID;
    object.data.assign(reinterpret_cast<const uint8_t*>(stream), reinterpret_cast<const uint8_t*>(stream + 4));
    contents.objects.push_back(object);
    WriteDataFile(kAssets, WriteSerializedFileBytes(contents));
    // The image goes by the data file's name with .res added, and both files have to be in place
    // before the load.
    WriteDataFile(std::string(kAssets) + ".res", image);

    ConsoleCapture console;
    ImageCurveTestAsset* asset = LoadObject<ImageCurveTestAsset>(1);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
    AnimationCurve& curve = asset->m_Curve;
    EXPECT_FALSE(curve.GetKeys().owns_data()) << "the keys view the image";
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).value, 6.0f);
    EXPECT_EQ(curve.GetPostInfinity(), kCurveRepeat);
    // Halfway between the keys (0, 4) and (2, 6), whose facing slopes are both 1: the segment is a
    // straight line, so the value is 5.
    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);
    // Keys stay in time order, so the new one lands at index 1 and pushes the old key 1 to index
    // 2. Adding it also makes the curve take its own copy of the keys. The next Evaluate at 1.0
    // must give the new 0, not the 5 found a moment ago.
    EXPECT_EQ(curve.AddKey(Keyframe(1.0f, 0.0f)), 1);
    EXPECT_TRUE(curve.GetKeys().owns_data());
    EXPECT_EQ(curve.GetKey(2).value, 6.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 0.0f);
}

TEST_F(ValueDataBuilderTest, FloatsTakeOnlyNamedInfinitiesBesideNumbers)
{
    // Each text goes into the JSON as it stands, quotes included, as the fourth entry of a key.
    // The key is an array, yet the error names outSlope, because the position decides the field. A
    // leading space is enough for a refusal.
    for (const char* bad : {"\"inf\"", "\"NaN\"", "\" Infinity\"", "null"})
    {
        const std::string description =
            std::string(R"({ "files": [ { "name": "a", "objects": [ { "class": "ValueTestAsset", "fields": {
                "m_Curve": { "m_Curve": [ [0, 1, 0, )") +
            bad + "] ] } } } ] } ] }";
        DataBuilder builder;
        std::string error;
        EXPECT_FALSE(LoadJsonDescription(description, builder, error)) << bad;
        EXPECT_NE(error.find("m_Curve.m_Curve[0].outSlope: expects a value of type float"), std::string::npos)
            << error;
    }
}
