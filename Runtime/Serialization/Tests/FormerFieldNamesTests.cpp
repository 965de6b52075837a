/*
 * Checks the table of former field names in both of its modes, with copied and with borrowed
 * strings. Each round creates the table, looks up built-in renames, registers new ones and
 * destroys the table, after which lookups give null.
 */
#include "Runtime/Serialization/FormerFieldNames.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::vector<std::string> Names(const FormerNameSet* set)
{
    // A null set becomes an empty list, so a failed lookup shows as a difference instead of a
    // crash.
    std::vector<std::string> names;
    if (set)
        names.assign(set->begin(), set->end());
    return names;
}
} // namespace

TEST(FormerFieldNames, EngineRenamesAndNewOnesAreKeptPerClassAndField)
{
    for (bool copyStrings : {false, true})
    {
        CreateFormerFieldNames(copyStrings);
        EXPECT_EQ(Names(GetFormerFieldNames("MeshFilter", "m_Mesh")), std::vector<std::string>{"m_LodMesh"});
        EXPECT_EQ(Names(GetFormerFieldNames("SkinnedMeshRenderer", "m_Mesh")), std::vector<std::string>{"m_LodMesh"});
        EXPECT_EQ(GetFormerFieldNames("MeshFilter", "m_LodMesh"), nullptr);

        std::string temporary = "m_OldName";
        RegisterRenamedField("TestClass", temporary.c_str(), "m_Name");
        RegisterRenamedField("TestClass", "m_Older", "m_Name");
        // Registered twice on purpose: the name must appear once in the result.
        RegisterRenamedField("TestClass", "m_Older", "m_Name");
        // Overwrites the caller's string only in copy mode. In the other mode the table keeps the
        // pointer, so the text must stay unchanged until the table is destroyed.
        if (copyStrings)
            temporary = "changed!!";
        const std::vector<std::string> expected = copyStrings
                                                      ? std::vector<std::string>{"m_OldName", "m_Older"}
                                                      : std::vector<std::string>{"m_OldName", "m_Older"};
        EXPECT_EQ(Names(GetFormerFieldNames("TestClass", "m_Name")), expected);
        DestroyFormerFieldNames();
        EXPECT_EQ(GetFormerFieldNames("MeshFilter", "m_Mesh"), nullptr);
    }
}
