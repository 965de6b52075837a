/*
 * Checks how the fields of script classes become serialization command lists and what happens when
 * a transfer runs them. Several tests turn a class, with or without an instance, into a type tree
 * and compare its text dump or walk its nodes; others ask a script cache for its lists or move
 * list and array fields through ScriptArrayField views. Recorded log entries show how often lists
 * are built, since a class nested too deeply logs on each build. Tests that count entries clear
 * the log just before the step they measure.
 */
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptAssetCache.h"
#include "Runtime/Scripting/ScriptSerialization/ScriptArrayField.h"
#include "Runtime/Scripting/ScriptSerialization/ScriptFieldTransfer.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Scripting/Tests/ScriptCacheTestFixture.h"
#include "Runtime/Scripting/Tests/ScriptFieldTestClasses.h"

#include "Runtime/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace ScriptFieldTest
{
namespace
{
class ScriptFieldFixture : public ScriptCacheTest::ScriptCacheFixture
{
protected:
    void SetUp() override
    {
        // Comes before the base SetUp because that one loads the manager, and classes have to be
        // registered by then.
        RegisterScriptFieldTestClasses();
        ScriptCacheFixture::SetUp();
    }

    // Counts the entries that start with prefix. rfind with position 0 can match at index 0 only,
    // so text further inside a message does not count. The list is read without the recording
    // lock, so no other thread may be logging meanwhile.
    int CountLogged(const char* prefix)
    {
        int count = 0;
        for (const ScriptCacheTest::LoggedEntry& entry : Logged())
            count += entry.message.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
};

// Appends one line per node, parents before children: type, name, byte size, flags in hex, then "
// array" and the version where they apply. A version of 1 is left out, so an ordinary int at depth
// 1 reads "  int count 4 0x800". The golden texts depend on this exact format.
void DumpTypeTree(const TypeTree& node, int depth, std::string& out)
{
    // A longer line would be cut by snprintf and lose its newline, so type and field names in the
    // test classes have to stay short.
    char line[256];
    // "%*s" pads an empty string to depth * 2 columns, which gives the indentation. The temporary
    // version string lives until the call ends, so its c_str() stays valid while snprintf reads
    // it.
    std::snprintf(line, sizeof(line), "%*s%s %s %d 0x%x%s%s\n", depth * 2, "", node.m_Type.c_str(),
                  node.m_Name.c_str(), node.m_ByteSize, node.m_MetaFlag, node.m_IsArray ? " array" : "",
                  node.m_Version != 1 ? (" v" + std::to_string(node.m_Version)).c_str() : "");
    out += line;
    for (const TypeTree& child : node.m_Children)
        DumpTypeTree(child, depth + 1, out);
}

// The type tree of instance (null: the class alone) under a "Base" root.
std::string DescribeScript(ScriptingClass* klass, ScriptingObjectPtr instance, ScriptAssetCache* cache)
{
    TypeTree root;
    TypeTreeTransfer transfer(root, 0);
    // The instance transfer adds only the fields, so the root node around them is opened and
    // closed here.
    transfer.BeginTransfer("Base", "ScriptBehaviour", nullptr, 0);
    TransferScriptInstance(transfer, instance, klass, cache);
    transfer.EndTransfer();
    std::string out;
    DumpTypeTree(root, 0, out);
    return out;
}

// Returns how many nodes of the given type lie above the most deeply nested node of that type, or
// -1 if there is none. Callers add 1 to get a count: for B > C > B the result for B is 1, so the
// count is 2, and a missing type gives 0.
int MaxNesting(const TypeTree& node, const char* type, int depth)
{
    int deepest = node.m_Type == type ? depth : -1;
    for (const TypeTree& child : node.m_Children)
    {
        // Depth grows only below a matching node, so nodes of other types in between are not
        // counted.
        const int found = MaxNesting(child, type, node.m_Type == type ? depth + 1 : depth);
        deepest = found > deepest ? found : deepest;
    }
    return deepest;
}
} // namespace

// The layout of every field kind: rejected kinds and fields are missing,
// bools carry 0x900, one- and two-byte values and byte arrays align.
TEST_F(ScriptFieldFixture, TypeTreeOfEveryFieldKindMatchesGolden)
{
    const std::string tree = DescribeScript(FieldKinds::GetClass(), nullptr, nullptr);
    // In these flags 0x4000 marks alignment and 0x8000 shows on a node that has an aligned node
    // somewhere beneath it: "flag" is 0x900 + 0x4000, and the string "title" has 0x8800 because
    // its Array is aligned. Sizes are plain sums without padding, so Inner is 4 + 1 = 5 and
    // GradientNEW is 8 * 4 + 16 * 2 + 2 = 66. A node that contains an array has size -1, and so
    // does each node around it.
    const char* const kGolden = R"(ScriptBehaviour Base -1 0x8000
  int baseValue 4 0x800
  UInt8 flag 1 0x4900
  SInt8 tiny 1 0x4800
  UInt8 octet 1 0x4800
  int count 4 0x800
  float speed 4 0x800
  double precise 8 0x800
  string title -1 0x8800
    Array Array -1 0x4801 array
      int size 4 0x801
      char data 1 0x801
  int mode 4 0x800
  UInt8 tint 1 0x4800
  Vector3f position 12 0x200800
    float x 4 0x200800
    float y 4 0x200800
    float z 4 0x200800
  Vector2f offset 8 0x200800
    float x 4 0x200800
    float y 4 0x200800
  Vector4f plane 16 0x200800
    float x 4 0x200800
    float y 4 0x200800
    float z 4 0x200800
    float w 4 0x200800
  Rectf area 16 0x800 v2
    float x 4 0x800
    float y 4 0x800
    float width 4 0x800
    float height 4 0x800
  Quaternionf rotation 16 0x200800
    float x 4 0x200800
    float y 4 0x200800
    float z 4 0x200800
    float w 4 0x200800
  Matrix4x4f matrix 64 0x800
    float e00 4 0x800
    float e01 4 0x800
    float e02 4 0x800
    float e03 4 0x800
    float e10 4 0x800
    float e11 4 0x800
    float e12 4 0x800
    float e13 4 0x800
    float e20 4 0x800
    float e21 4 0x800
    float e22 4 0x800
    float e23 4 0x800
    float e30 4 0x800
    float e31 4 0x800
    float e32 4 0x800
    float e33 4 0x800
  AABB box 24 0x800
    Vector3f m_Center 12 0x200800
      float x 4 0x200800
      float y 4 0x200800
      float z 4 0x200800
    Vector3f m_Extent 12 0x200800
      float x 4 0x200800
      float y 4 0x200800
      float z 4 0x200800
  ColorRGBA color 16 0x200800
    float r 4 0x200801
    float g 4 0x200801
    float b 4 0x200801
    float a 4 0x200801
  ColorRGBA color32 4 0x800 v2
    unsigned int rgba 4 0x801
  BitField layers 4 0x800 v2
    unsigned int m_Bits 4 0x400801
  AnimationCurve curve -1 0x800 v2
    vector m_Curve -1 0x801
      Array Array -1 0x801 array
        int size 4 0x801
        Keyframe data 16 0x801
          float time 4 0x801
          float value 4 0x801
          float inSlope 4 0x801
          float outSlope 4 0x801
    int m_PreInfinity 4 0x801
    int m_PostInfinity 4 0x801
  GradientNEW gradient 66 0x8800
    ColorRGBA key0 4 0x801 v2
      unsigned int rgba 4 0x801
    ColorRGBA key1 4 0x801 v2
      unsigned int rgba 4 0x801
    ColorRGBA key2 4 0x801 v2
      unsigned int rgba 4 0x801
    ColorRGBA key3 4 0x801 v2
      unsigned int rgba 4 0x801
    ColorRGBA key4 4 0x801 v2
      unsigned int rgba 4 0x801
    ColorRGBA key5 4 0x801 v2
      unsigned int rgba 4 0x801
    ColorRGBA key6 4 0x801 v2
      unsigned int rgba 4 0x801
    ColorRGBA key7 4 0x801 v2
      unsigned int rgba 4 0x801
    UInt16 ctime0 2 0x801
    UInt16 ctime1 2 0x801
    UInt16 ctime2 2 0x801
    UInt16 ctime3 2 0x801
    UInt16 ctime4 2 0x801
    UInt16 ctime5 2 0x801
    UInt16 ctime6 2 0x801
    UInt16 ctime7 2 0x801
    UInt16 atime0 2 0x801
    UInt16 atime1 2 0x801
    UInt16 atime2 2 0x801
    UInt16 atime3 2 0x801
    UInt16 atime4 2 0x801
    UInt16 atime5 2 0x801
    UInt16 atime6 2 0x801
    UInt16 atime7 2 0x801
    UInt8 m_NumColorKeys 1 0x801
    UInt8 m_NumAlphaKeys 1 0x4801
  RectOffset margins 16 0x800
    int m_Left 4 0x800
    int m_Right 4 0x800
    int m_Top 4 0x800
    int m_Bottom 4 0x800
  GUIStyle style -1 0x8800
    string m_Name -1 0xc800
      Array Array -1 0x4801 array
        int size 4 0x801
        char data 1 0x801
    GUIStyleState m_Normal 24 0x800
      PPtr<Texture2D> m_Background 8 0x800
        int m_FileID 4 0x801
        int m_PathID 4 0x801
      ColorRGBA m_TextColor 16 0x200800
        float r 4 0x200801
        float g 4 0x200801
        float b 4 0x200801
        float a 4 0x200801
    GUIStyleState m_Hover 24 0x800
      PPtr<Texture2D> m_Background 8 0x800
        int m_FileID 4 0x801
        int m_PathID 4 0x801
      ColorRGBA m_TextColor 16 0x200800
        float r 4 0x200801
        float g 4 0x200801
        float b 4 0x200801
        float a 4 0x200801
    GUIStyleState m_Active 24 0x800
      PPtr<Texture2D> m_Background 8 0x800
        int m_FileID 4 0x801
        int m_PathID 4 0x801
      ColorRGBA m_TextColor 16 0x200800
        float r 4 0x200801
        float g 4 0x200801
        float b 4 0x200801
        float a 4 0x200801
    GUIStyleState m_Focused 24 0x800
      PPtr<Texture2D> m_Background 8 0x800
        int m_FileID 4 0x801
        int m_PathID 4 0x801
      ColorRGBA m_TextColor 16 0x200800
        float r 4 0x200801
        float g 4 0x200801
        float b 4 0x200801
        float a 4 0x200801
    GUIStyleState m_OnNormal 24 0x800
      PPtr<Texture2D> m_Background 8 0x800
        int m_FileID 4 0x801
        int m_PathID 4 0x801
      ColorRGBA m_TextColor 16 0x200800
        float r 4 0x200801
        float g 4 0x200801
        float b 4 0x200801
        float a 4 0x200801
    GUIStyleState m_OnHover 24 0x800
      PPtr<Texture2D> m_Background 8 0x800
        int m_FileID 4 0x801
        int m_PathID 4 0x801
      ColorRGBA m_TextColor 16 0x200800
        float r 4 0x200801
        float g 4 0x200801
        float b 4 0x200801
        float a 4 0x200801
    GUIStyleState m_OnActive 24 0x800
      PPtr<Texture2D> m_Background 8 0x800
        int m_FileID 4 0x801
        int m_PathID 4 0x801
      ColorRGBA m_TextColor 16 0x200800
        float r 4 0x200801
        float g 4 0x200801
        float b 4 0x200801
        float a 4 0x200801
    GUIStyleState m_OnFocused 24 0x800
      PPtr<Texture2D> m_Background 8 0x800
        int m_FileID 4 0x801
        int m_PathID 4 0x801
      ColorRGBA m_TextColor 16 0x200800
        float r 4 0x200801
        float g 4 0x200801
        float b 4 0x200801
        float a 4 0x200801
    RectOffset m_Border 16 0x800
      int m_Left 4 0x800
      int m_Right 4 0x800
      int m_Top 4 0x800
      int m_Bottom 4 0x800
    RectOffset m_Margin 16 0x800
      int m_Left 4 0x800
      int m_Right 4 0x800
      int m_Top 4 0x800
      int m_Bottom 4 0x800
    RectOffset m_Padding 16 0x800
      int m_Left 4 0x800
      int m_Right 4 0x800
      int m_Top 4 0x800
      int m_Bottom 4 0x800
    RectOffset m_Overflow 16 0x800
      int m_Left 4 0x800
      int m_Right 4 0x800
      int m_Top 4 0x800
      int m_Bottom 4 0x800
    PPtr<Font> m_Font 8 0x800
      int m_FileID 4 0x801
      int m_PathID 4 0x801
    int m_FontSize 4 0x800
    int m_FontStyle 4 0x800
    int m_Alignment 4 0x800
    bool m_WordWrap 1 0x800
    bool m_RichText 1 0x4800
    int m_TextClipping 4 0x800
    int m_ImagePosition 4 0x800
    Vector2f m_ContentOffset 8 0x200800
      float x 4 0x200800
      float y 4 0x200800
    float m_FixedWidth 4 0x800
    float m_FixedHeight 4 0x800
    bool m_StretchWidth 1 0x800
    bool m_StretchHeight 1 0x4800
  PPtr<$Texture2D> texture 8 0x800
    int m_FileID 4 0x801
    int m_PathID 4 0x801
  Inner inner 5 0x8800
    int a 4 0x800
    UInt8 on 1 0x4900
  Holder holder 12 0x800
    float weight 4 0x800
    PPtr<$Texture2D> icon 8 0x800
      int m_FileID 4 0x801
      int m_PathID 4 0x801
  vector bytes -1 0xc800
    Array Array -1 0x4800 array
      int size 4 0x800
      UInt8 data 1 0x800
  vector signedBytes -1 0x4800
    Array Array -1 0x800 array
      int size 4 0x800
      SInt8 data 1 0x800
  vector switches -1 0xc900
    Array Array -1 0x4900 array
      int size 4 0x900
      UInt8 data 1 0x900
  vector shorts -1 0x4800
    Array Array -1 0x800 array
      int size 4 0x800
      SInt16 data 2 0x800
  vector names -1 0x8800
    Array Array -1 0x8800 array
      int size 4 0x800
      string data -1 0x8800
        Array Array -1 0x4801 array
          int size 4 0x801
          char data 1 0x801
  vector textures -1 0x800
    Array Array -1 0x800 array
      int size 4 0x800
      PPtr<$Texture2D> data 8 0x800
        int m_FileID 4 0x801
        int m_PathID 4 0x801
  Inner inners -1 0x8800
    Array Array -1 0x8800 array
      int size 4 0x800
      Generic Script data 5 0x8800
        int a 4 0x800
        UInt8 on 1 0x4900
  Holder holders -1 0x800
    Array Array -1 0x800 array
      int size 4 0x800
      Generic Script data 12 0x800
        float weight 4 0x800
        PPtr<$Texture2D> icon 8 0x800
          int m_FileID 4 0x801
          int m_PathID 4 0x801
  PPtr<$FieldKinds> self 8 0x800
    int m_FileID 4 0x801
    int m_PathID 4 0x801
  int kept 4 0x800
)";
    // One comparison covers names, order, sizes and flags, so a new field in the class needs its
    // lines above at the place where the transfer emits it.
    EXPECT_EQ(tree, kGolden);
}
// B holds C holds B...: class fields stop at depth 8, the value fields of
// every level down to depth 8 stay, and each list logs the cycle once.
TEST_F(ScriptFieldFixture, ReferenceCycleStopsAtDepthLimitAndLogsOncePerList)
{
    ScriptAssetCache* cache = BuildScriptAssetCache(CycleScript::GetClass(), nullptr);
    ASSERT_NE(cache, nullptr);
    // Entries from building the script cache are dropped, so the count below starts at the first
    // request for a list.
    Logged().clear();
    // Asking for a single key builds the lists of all four keys, which is why this one call
    // produces four depth errors.
    const SerializationCommandList* read = GetSerializationCommands(cache, kScriptKeyStreamRead);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->depthError, 1);
    const char* const kDepth = "Serialization depth limit exceeded at 'FieldTests::";
    EXPECT_EQ(CountLogged(kDepth), 4); // read, write, type tree, remap
    EXPECT_EQ(Logged()[0].mode, 1);

    TypeTree root;
    TypeTreeTransfer transfer(root, 0);
    transfer.BeginTransfer("Base", "ScriptBehaviour", nullptr, 0);
    TransferScriptInstance(transfer, nullptr, CycleScript::GetClass(), cache);
    transfer.EndTransfer();
    EXPECT_EQ(CountLogged(kDepth), 4) << "cached lists do not log again";
    // start (depth 0) is a CycleB whose fields are at depth 1; the last
    // nested class opens at depth 7 and holds the depth-8 value field only.
    EXPECT_EQ(MaxNesting(root, "CycleB", 0) + 1, 4);
    // The eight class levels, depth 0 to 7, alternate between the two types: CycleB sits at 0, 2,
    // 4 and 6, CycleC at 1, 3, 5 and 7, so each appears four times.
    EXPECT_EQ(MaxNesting(root, "CycleC", 0) + 1, 4);
    const TypeTree* deepest = &root;
    int levels = 0;
    // Follows the chain of nested class nodes. Each round looks among the children for the next
    // link; when there is none, next stays null, the loop ends and deepest is the last class node.
    for (const TypeTree* next = deepest; next;)
    {
        deepest = next;
        next = nullptr;
        for (const TypeTree& child : deepest->m_Children)
        {
            if (child.m_Name == "start" || child.m_Name == "next")
                next = &child;
        }
        levels += next ? 1 : 0;
    }
    // One step from the root to "start" and seven through "next".
    EXPECT_EQ(levels, 8);
    // An assert rather than an expectation, because front() below needs a child to exist.
    ASSERT_EQ(deepest->m_Children.size(), 1u) << "only the value field is left at depth 8";
    EXPECT_EQ(deepest->m_Children.front().m_Type, "int");
    EXPECT_NE(FindInTypeTreeByPath(root, "start.items"), nullptr) << "lists above the limit stay";

    // Without a script cache every transfer builds (and logs) anew.
    Logged().clear();
    // Only the type tree list is built for this call, so there is one entry where the cached build
    // logged four.
    DescribeScript(CycleScript::GetClass(), nullptr, nullptr);
    EXPECT_EQ(CountLogged(kDepth), 1);
    cache->Release();
}

TEST_F(ScriptFieldFixture, CommandListsAreBuiltOncePerClassAndKey)
{
    ScriptAssetCache* cache = BuildScriptAssetCache(FieldKinds::GetClass(), nullptr);
    ASSERT_NE(cache, nullptr);
    const SerializationCommandList* tree = GetSerializationCommands(cache, kScriptKeyTypeTree);
    ASSERT_NE(tree, nullptr);
    // The same pointer shows that the second request returned the stored list rather than an equal
    // new one.
    EXPECT_EQ(GetSerializationCommands(cache, kScriptKeyTypeTree), tree);
    EXPECT_NE(GetSerializationCommands(cache, kScriptKeyRemap), tree);
    // A key that has no list yields null instead of building one, and so does a null cache on the
    // next line.
    EXPECT_EQ(GetSerializationCommands(cache, ScriptSerializationKey{6, 1}), nullptr);
    EXPECT_EQ(GetSerializationCommands(nullptr, kScriptKeyTypeTree), nullptr);
    // The cached list describes what a temporary one does.
    EXPECT_EQ(DescribeScript(FieldKinds::GetClass(), nullptr, cache),
              DescribeScript(FieldKinds::GetClass(), nullptr, nullptr));
    // A class whose fields hold no references: its remap list keeps only
    // the two callbacks, before first.
    ScriptAssetCache* callbacks = BuildScriptAssetCache(CallbackScript::GetClass(), nullptr);
    const SerializationCommandList* remap = GetSerializationCommands(callbacks, kScriptKeyRemap);
    // Asserted because the lines below index both commands.
    ASSERT_EQ(remap->commands.size(), 2u);
    EXPECT_EQ(remap->commands[0].before, 1);
    EXPECT_EQ(remap->commands[1].after, 1);
    EXPECT_STREQ(remap->commands[0].descriptor.name, "OnBeforeSerialize");
    // The type tree list holds the same two callbacks plus the class's one field. The callbacks
    // are listed even though a type tree transfer does not run them.
    EXPECT_EQ(GetSerializationCommands(callbacks, kScriptKeyTypeTree)->commands.size(), 3u);
    callbacks->Release();
    // Freed with the script cache (the leak checker sees it otherwise).
    cache->Release();
}

TEST_F(ScriptFieldFixture, PrivateFieldsFollowSerializePrivateVariables)
{
    // The text searched for covers type, name and size but not the flags, so the test passes
    // whatever flags the field carries.
    EXPECT_NE(DescribeScript(PrivateScript::GetClass(), nullptr, nullptr).find("int secret 4"), std::string::npos);
}

// A null nested-class field gets a constructed object while the type tree is
// built from an instance; null list and array fields stay null.
TEST_F(ScriptFieldFixture, TypeTreeOfInstanceCreatesNullNestedObject)
{
    Ref<ListScript> script = New<ListScript>();
    const std::string tree = DescribeScript(ListScript::GetClass(), script.Get(), nullptr);
    // The transfer wrote the new object into the script itself, and the next line reads through
    // the reference, so it must not be null.
    ASSERT_TRUE(script->holder);
    // Merely zeroed memory would give 0; the value 2.5 shows that the object was really
    // constructed.
    EXPECT_EQ(script->holder->weight, 2.5f);
    EXPECT_FALSE(script->values);
    EXPECT_FALSE(script->array);
    // The null list still has its node, because the layout comes from the field's class and not
    // from its value.
    EXPECT_NE(tree.find("vector values -1 0x800"), std::string::npos);
}

TEST_F(ScriptFieldFixture, RemapRunsCallbacksAndStoresEmptyArrays)
{
    // The first pass only visits the instance; the second also stores back into it. The callback
    // before serialization runs in both, the one after it only when something is stored back.
    for (const bool storeBack : {false, true})
    {
        // The counters are static and shared by all instances, so each pass has to start them from
        // 0.
        CallbackScript::s_Before = 0;
        CallbackScript::s_After = 0;
        Ref<CallbackScript> script = New<CallbackScript>();
        PPtrRemapTransfer remap(0, storeBack);
        TransferScriptInstance(remap, script.Get(), CallbackScript::GetClass(), nullptr);
        EXPECT_EQ(CallbackScript::s_Before, 1);
        EXPECT_EQ(CallbackScript::s_After, storeBack ? 1 : 0);

        TypeTree root;
        TypeTreeTransfer tree(root, 0);
        tree.BeginTransfer("Base", "ScriptBehaviour", nullptr, 0);
        // This time a live instance is passed, so callbacks could run; the counter staying at the
        // 1 left by the remap shows that they do not.
        TransferScriptInstance(tree, script.Get(), CallbackScript::GetClass(), nullptr);
        tree.EndTransfer();
        EXPECT_EQ(CallbackScript::s_Before, 1) << "type trees never call back";
        EXPECT_EQ(root.m_Children.size(), 1u);
    }
}

// List<T> fields are reached through the list's item array and its size.
TEST_F(ScriptFieldFixture, ListFieldViewsItemArrayAndCount)
{
    Ref<ListScript> script = New<ListScript>();
    ScriptingField* valuesField = GetScriptingClassFieldByName(ListScript::GetClass(), "values");
    ScriptingField* arrayField = GetScriptingClassFieldByName(ListScript::GetClass(), "array");
    const ScriptObjectRef holder{1, script.Get(), ListScript::GetClass()};

    // A null list: no view; storing count 0 puts a new empty list in.
    ScriptArrayField accessor;
    accessor.Bind(valuesField, holder);
    // -1 stands for a null list or array, which keeps it apart from an empty one with count 0.
    EXPECT_EQ(accessor.GetView().count, -1);
    EXPECT_FALSE(script->values) << "bound but not stored";
    ScriptArrayView view = accessor.GetView();
    // The resize gets only the view and the element class, so it cannot touch the script. The new
    // array reaches the field through StoreView, which also creates the missing list object.
    ResizeScriptArray(view, accessor.GetElementClass(), 3);
    ASSERT_NE(view.array, nullptr);
    EXPECT_EQ(GetScriptingArrayLength(view.array), 3);
    accessor.StoreView(view);
    ASSERT_TRUE(script->values);
    EXPECT_EQ(script->values->Count(), 3);
    // The list takes over the array of 3 as its storage, so its capacity equals its count.
    EXPECT_EQ(script->values->get_Capacity(), 3);

    // Capacity 8, count 3: the view is the count; the same count keeps the array.
    Ref<List<int32_t>> list = New<List<int32_t>>();
    // A capacity above the count makes the two numbers differ; with 3 and 3 the test could not
    // tell whether the view reports items or array length.
    list->set_Capacity(8);
    for (int32_t i = 1; i <= 3; ++i)
        list->Add(i * 10);
    script->values = list;
    accessor.Bind(valuesField, holder);
    view = accessor.GetView();
    EXPECT_EQ(view.count, 3);
    EXPECT_EQ(GetScriptingArrayLength(view.array), 8);
    ScriptingArrayPtr items = view.array;
    ResizeScriptArray(view, accessor.GetElementClass(), 3);
    EXPECT_EQ(view.array, items);
    // The third item added was 3 * 10, so the old contents are still there.
    EXPECT_EQ(*GetScriptingArrayElementPtr<int32_t>(view.array, 2), 30);
    // Another count: a new array, same list object.
    ResizeScriptArray(view, accessor.GetElementClass(), 5);
    EXPECT_NE(view.array, items);
    // A resize to another count does not copy items: slot 0 held 10 and now reads 0. The caller is
    // expected to fill the array again.
    EXPECT_EQ(*GetScriptingArrayElementPtr<int32_t>(view.array, 0), 0);
    accessor.StoreView(view);
    // The list object is kept and only its storage is replaced, so other references to the same
    // list see the new items.
    EXPECT_EQ(script->values.Get(), list.Get());
    EXPECT_EQ(list->Count(), 5);
    // The capacity falls from 8 to the length of the new array.
    EXPECT_EQ(list->get_Capacity(), 5);

    // A plain array field: the view is the array and its length.
    ScriptArrayField arrayAccessor;
    arrayAccessor.Bind(arrayField, holder);
    EXPECT_TRUE(arrayAccessor.IsArray());
    EXPECT_EQ(arrayAccessor.GetView().count, -1);
    ScriptArrayView empty = arrayAccessor.GetView();
    // The view's count is -1, not 0, so this is a change of count and creates an array of length
    // 0. That is how a null field turns into an empty one.
    ResizeScriptArray(empty, arrayAccessor.GetElementClass(), 0);
    arrayAccessor.StoreView(empty);
    ASSERT_TRUE(script->array);
    EXPECT_EQ(script->array->Length(), 0);
    // Reading the field again now gives 0, where the null array gave -1 above.
    EXPECT_EQ(arrayAccessor.GetView().count, 0);
}
// On the main thread the depth error names the script of the declaring class.
TEST_F(ScriptFieldFixture, DepthErrorTagsScriptOfDeclaringClassOnMainThread)
{
    ScriptAsset* script = CreateScriptAssetForClass(CycleC::GetClass());
    ASSERT_NE(script, nullptr);
    // Handed to the fixture, whose TearDown destroys every object listed here.
    m_Objects.push_back(script->GetInstanceID());
    // The error knows only the class, so the script has to be in the set to be found from it.
    AddScriptAssetToScriptSet(*script);
    Logged().clear();
    // The transfer starts at CycleScript, but the field that goes past the limit belongs to the
    // CycleC at depth 7. The error therefore names CycleC and carries its script's ID, not that of
    // the class being described.
    DescribeScript(CycleScript::GetClass(), nullptr, nullptr);
    // Asserted because back() on the next line needs at least one entry.
    ASSERT_EQ(CountLogged("Serialization depth limit exceeded at 'FieldTests::CycleC'"), 1);
    EXPECT_EQ(Logged().back().instanceID, script->GetInstanceID());
}

// Loading threads may build the lists at once: one cache wins, every caller
// gets its lists, and the losers' copies are freed (the leak checker sees
// them otherwise). Off the main thread the depth error has no context.
TEST_F(ScriptFieldFixture, ConcurrentBuildsInstallOneCommandCache)
{
    // No list may be requested from this cache before the threads start, or they would all find a
    // finished one and never compete to build it.
    ScriptAssetCache* cache = BuildScriptAssetCache(CycleScript::GetClass(), nullptr);
    ASSERT_NE(cache, nullptr);
    constexpr int kThreads = 3;
    std::atomic<int> ready{0};
    // Each thread writes only its own element, and the elements are read after the joins, so the
    // array needs no lock.
    const SerializationCommandList* lists[kThreads] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        // i is captured by value because the loop changes it while the threads are running; the
        // rest is shared by reference.
        threads.emplace_back([&, i] {
            // Stays in scope until the lambda ends, so the thread is attached during the whole
            // lookup.
            ScriptingThreadAttachScope attach;
            if (!attach.CanRunScripts())
                return;
            ready.fetch_add(1);
            // Holds each thread until all three have arrived, so that their requests start as
            // close together as possible.
            while (ready.load() < kThreads)
                std::this_thread::yield();
            lists[i] = GetSerializationCommands(cache, kScriptKeyTypeTree);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(ready.load(), kThreads) << "every thread got an attach slot";
    // The caches are settled after the joins, so this returns the installed list; a thread that
    // had received its own losing copy would show a different pointer.
    const SerializationCommandList* installed = GetSerializationCommands(cache, kScriptKeyTypeTree);
    for (const SerializationCommandList* list : lists)
        EXPECT_EQ(list, installed);
    // An instance ID of 0 means the entry has no context object.
    for (const ScriptCacheTest::LoggedEntry& entry : Logged())
        EXPECT_EQ(entry.instanceID, 0);
    cache->Release();
}
TEST_F(ScriptFieldFixture, FieldsWithoutHandlerOrSerializableClassAreLeftOut)
{
    const std::string tree = DescribeScript(FilterCases::GetClass(), nullptr, nullptr);
    // Comparing the whole dump shows that nothing else slipped in, which searching for single
    // names would not. The root's size is the sum of the two fields that remain, 4 + 4 = 8, and
    // its flags are 0 because nothing beneath it is aligned.
    EXPECT_EQ(tree, "ScriptBehaviour Base 8 0x0\n"
                    "  FilterCasesHelper helper 4 0x800\n"
                    "    int depth 4 0x800\n"
                    "  int kept 4 0x800\n");
}
} // namespace ScriptFieldTest
