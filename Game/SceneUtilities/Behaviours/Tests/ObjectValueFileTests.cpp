// The per-object value file: the path from level and hierarchy, saving the
// text the object's scripts store, loading it back as numbers, and what
// happens with missing, empty, long and badly named files.
#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Game/SceneUtilities/Behaviours/ObjectValueFile.h"

#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ValueFileTestClasses
{
using namespace Aotrun;

// A script beside the value file: stores `text` when asked to save (none
// when null) and keeps what a load handed it.
class ValueProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ValueProbe, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<System::String>, text);
    KELTO_FIELD(public, Ref<Array<float>>, loaded);
    KELTO_FIELD(public, int32_t, loads);

    KELTO_METHOD(public, void, SaveObjectValues, (Ref<System::Collections::Hashtable> table));
    KELTO_METHOD(public, void, LoadObjectValues, (Ref<Array<float>> values));
};

void ValueProbe::SaveObjectValues(Ref<System::Collections::Hashtable> table)
{
    if (text)
        table->set_Item("SaveObjectValues"_s.Get(), text.Get());
}

void ValueProbe::LoadObjectValues(Ref<Array<float>> values)
{
    loaded = values;
    ++loads;
}
} // namespace ValueFileTestClasses

KELTO_REGISTER_CLASS(ValueFileTestClasses::ValueProbe, "Assembly-CSharp", "ValueFileTestClasses", "ValueProbe") {}

namespace SceneBehavioursTest
{
namespace
{
namespace fs = std::filesystem;
using Game::ObjectValueFile;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;
using ValueFileTestClasses::ValueProbe;

std::string s_DataPath;
std::string s_Level;

System::String* DataPath() { return System::String::New(s_DataPath).Get(); }
System::String* LevelName() { return System::String::New(s_Level).Get(); }

class ObjectValueFileTest : public SceneBehavioursTest
{
protected:
    void SetUp() override
    {
        SceneBehavioursTest::SetUp();
        char folder[] = "/tmp/kelto-value-file-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        s_DataPath = std::string(folder) + "/Data";
        fs::create_directories(s_DataPath);
        s_Level = "Stage1";
        Aotrun::AddInternalCall("KeltoEngine.Application::get_dataPath()", &DataPath);
        Aotrun::AddInternalCall("KeltoEngine.Application::get_loadedLevelName()", &LevelName);
    }
    void TearDown() override
    {
        SceneBehavioursTest::TearDown();
        fs::remove_all(fs::path(s_DataPath).parent_path());
    }
    // The chain of objects named by "A|B|C", each the child of the one
    // before; the last carries the value file and a probe.
    Ref<GameObject> NewChain(const std::string& names)
    {
        Ref<GameObject> parent;
        Ref<GameObject> object;
        std::stringstream parts(names);
        std::string name;
        while (std::getline(parts, name, '|'))
        {
            object = NewObject(name.c_str(), Vector3(0, 0, 0), {});
            if (parent)
                object->get_transform()->set_parent(parent->get_transform());
            parent = object;
        }
        object->AddComponent<ObjectValueFile>();
        object->AddComponent<ValueProbe>();
        return object;
    }
    static std::string Folder() { return s_DataPath + "/ObjectValues/"; }
    static std::string Loaded(const Ref<ValueProbe>& probe)
    {
        if (probe->loads == 0)
            return "none";
        std::string text = "[";
        for (int32_t i = 0; i < probe->loaded->get_Length(); ++i)
        {
            std::ostringstream number;
            number << probe->loaded[i];
            text += (i ? " " : "") + number.str();
        }
        return text + "]";
    }
    static std::string FileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
    }
    static void WriteFile(const std::string& path, const std::string& text)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
};

std::string Numbers600()
{
    // 119 pieces of "1.25," and one number across byte 512: 600 bytes.
    std::string text;
    for (int i = 0; i < 119; ++i)
        text += "1.25,";
    return text + "98765";
}

TEST_F(ObjectValueFileTest, SavesAndLoadsTheFileOfItsPlace)
{
    const struct
    {
        const char* chain;       // the object last
        const char* fileName;    // "" for the default
        const char* before;      // the file's text before the frame; null: no file
        const char* stored;      // what the probe stores on a save; null: nothing
        bool save, load;
        const char* file;        // under the value folder
        const char* fileAfter;   // the file's text after the frame
        const char* loaded;      // what the probe got
        const char* logged;      // a fragment of the log
    } kCases[] = {
        // The ancestor part holds neither the top-level object nor the object.
        {"Root|Group|Item", "", nullptr, "1,2", true, false, "Stage1_Group_Item_values.txt", "1,2", "none", ""},
        {"Root|Group|Sub|Item", "", nullptr, "3", true, false, "Stage1_Group_Sub_Item_values.txt", "3", "none", ""},
        // A top-level parent: the file name follows the level directly.
        {"Root|Item", "", nullptr, "4", true, false, "Stage1_Item_values.txt", "4", "none", ""},
        // No parent at all: the same form.
        {"Alone", "", nullptr, "5", true, false, "Stage1_Alone_values.txt", "5", "none", ""},
        {"Root|Item", "table.txt", "1.5,,2,", nullptr, false, true, "Stage1_table.txt", "1.5,,2,", "[1.5 2]", ""},
        {"Root|Item", "spaced.txt", " -1.5e2 , 3.25\n,", nullptr, false, true, "Stage1_spaced.txt", nullptr,
         "[-150 3.25]", ""},
        {"Root|Item", "empty.txt", "", nullptr, false, true, "Stage1_empty.txt", "", "[]", ""},
        // Save then load in one frame: the load reads what was just written.
        {"Root|Item", "both.txt", "9,9,9", "7,8", true, true, "Stage1_both.txt", "7,8", "[7 8]", ""},
        // Nothing stored: the file keeps what it held.
        {"Root|Item", "kept.txt", "6", nullptr, true, false, "Stage1_kept.txt", "6", "none", ""},
        // No file: logged, nothing sent, nothing made.
        {"Root|Item", "absent.txt", nullptr, nullptr, false, true, "Stage1_absent.txt", "<missing>", "none",
         "No value file at "},
        {"Root|Item", "bad.txt", "1,two,3", nullptr, false, true, "Stage1_bad.txt", nullptr, "none",
         "FormatException"},
        // Names cannot lead the file out of the value folder.
        {"Root|../..|Item", "../../escape.txt", nullptr, "1", true, false, "Stage1_____________escape.txt", "1", "none", ""},
        {"Root|a\\b|Item", "x/y.txt", nullptr, "2", true, false, "Stage1_a_b_x_y.txt", "2", "none", ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.chain) + " " + c.fileName);
        Ref<GameObject> object = NewChain(c.chain);
        Ref<ObjectValueFile> valueFile = object->GetComponent<ObjectValueFile>();
        Ref<ValueProbe> probe = object->GetComponent<ValueProbe>();
        if (*c.fileName)
            valueFile->fileName = System::String::New(c.fileName);
        if (c.stored)
            probe->text = System::String::New(c.stored);
        const std::string path = Folder() + c.file;
        if (c.before)
            WriteFile(path, c.before);
        valueFile->saveRequested = c.save;
        valueFile->loadRequested = c.load;
        Log().Clear();
        Frame(kFrame, {object});

        EXPECT_FALSE(valueFile->saveRequested || valueFile->loadRequested);
        EXPECT_EQ(valueFile->filePath->ToUtf8(), path);
        EXPECT_TRUE(Log().Contains(path));
        if (c.fileAfter)
        {
            EXPECT_EQ(FileText(path), c.fileAfter);
        }
        EXPECT_EQ(Loaded(probe), c.loaded);
        if (*c.logged)
        {
            EXPECT_TRUE(Log().Contains(c.logged)) << Log().Text();
        }
        // Whatever the names, every file lies in the value folder itself.
        for (const auto& entry : fs::recursive_directory_iterator(s_DataPath))
            if (entry.is_regular_file())
            {
                EXPECT_EQ(entry.path().parent_path().string() + "/", Folder()) << entry.path();
            }
    }
}

TEST_F(ObjectValueFileTest, ReadsLongFilesWholeUpToItsLimit)
{
    Ref<GameObject> object = NewChain("Root|Item");
    Ref<ObjectValueFile> valueFile = object->GetComponent<ObjectValueFile>();
    Ref<ValueProbe> probe = object->GetComponent<ValueProbe>();
    const std::string path = Folder() + "Stage1_Item_values.txt";
    const std::string text = Numbers600();
    ASSERT_EQ(text.size(), 600u);
    WriteFile(path, text);
    valueFile->loadRequested = true;
    Frame(kFrame, {object});
    ASSERT_EQ(probe->loads, 1);
    ASSERT_EQ(probe->loaded->get_Length(), 120);
    EXPECT_EQ(probe->loaded[119], 98765.0f); // the last number, not cut
    EXPECT_EQ(valueFile->dataText->ToUtf8(), text);

    // Beyond the limit the load fails loudly rather than sending a cut table.
    WriteFile(path, std::string(ObjectValueFile::DefaultMaxReadBytes + 1, '1'));
    valueFile->loadRequested = true;
    Log().Clear();
    Frame(kFrame, {object});
    EXPECT_TRUE(Log().Contains("IOException")) << Log().Text();
    EXPECT_EQ(probe->loads, 1);
    EXPECT_FALSE(valueFile->loadRequested);
}

TEST_F(ObjectValueFileTest, KeepsTheFirstFileAfterALevelChange)
{
    Ref<GameObject> object = NewChain("Root|Item");
    Ref<ObjectValueFile> valueFile = object->GetComponent<ObjectValueFile>();
    Ref<ValueProbe> probe = object->GetComponent<ValueProbe>();
    probe->text = "1"_s;
    valueFile->saveRequested = true;
    Frame(kFrame, {object});
    s_Level = "Stage2";
    probe->text = "2"_s;
    valueFile->saveRequested = true;
    Frame(kFrame, {object});
    EXPECT_EQ(FileText(Folder() + "Stage1_Item_values.txt"), "2");
    EXPECT_EQ(FileText(Folder() + "Stage2_Item_values.txt"), "<missing>");
    // Only the logged path follows the level.
    EXPECT_EQ(valueFile->filePath->ToUtf8(), Folder() + "Stage2_Item_values.txt");
}
} // namespace
} // namespace SceneBehavioursTest
