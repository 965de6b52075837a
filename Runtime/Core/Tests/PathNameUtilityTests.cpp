/*
 * Checks path helpers that work on text alone, mostly through tables of inputs and expected
 * results. The tables fix the edge cases callers depend on: empty strings, doubled separators,
 * names that start with a dot, and prefixes for drives and servers.
 */
#include "Runtime/Core/Files/PathNameUtility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(PathNameUtility, JoinsAndSplitsNames)
{
    // At most one slash is dropped from each side of the joint, so "a/" and "//b" give "a//b". An
    // empty side adds no slash.
    struct Case
    {
        const char* a;
        const char* b;
        const char* joined;
    };
    const Case cases[] = {
        {"", "b", "b"}, {"a", "", "a"}, {"a/", "/b", "a/b"}, {"a", "b", "a/b"},
        {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"a/", "//b", "a//b"}, {"/", "/", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppendPathName(c.a, c.b), c.joined) << c.a << " + " << c.b;

    EXPECT_EQ(AppendPathExtension("file", ""), "file");
    EXPECT_EQ(AppendPathExtension("file", "txt"), "file.txt");
}

TEST(PathNameUtility, ExtensionsParentsAndLastComponents)
{
    // Only a dot in the last component counts, so "dir.d/file" has no extension, while ".hidden"
    // is all extension. A trailing slash makes the last component empty.
    struct Case
    {
        const char* path;
        const char* extension;
        const char* withoutExtension;
        const char* parent;
        const char* last;
    };
    const Case cases[] = {
        {"dir.d/file", "", "dir.d/file", "dir.d", "file"},
        {"a.tar.gz", "gz", "a.tar", "", "a.tar.gz"},
        {".hidden", "hidden", "", "", ".hidden"},
        {"dir/.hidden", "hidden", "dir/", "dir", ".hidden"},
        {"/file", "", "/file", "", "file"},
        {"a/b/", "", "a/b/", "a/b", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetPathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(RemovePathExtension(c.path), c.withoutExtension) << c.path;
        EXPECT_EQ(GetParentPath(c.path), c.parent) << c.path;
        EXPECT_EQ(GetLastPathComponent(c.path), c.last) << c.path;
    }
}

TEST(PathNameUtility, SplitSkipsEmptyPieces)
{
    const char text[] = "//a///bc/d//";
    EXPECT_EQ(SplitPathComponents(text, std::strlen(text), '/'), (std::vector<std::string>{"a", "bc", "d"}));
    // The length bounds the text: the first 4 characters are "//a/".
    EXPECT_EQ(SplitPathComponents(text, 4, '/'), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(SplitPathComponents("", 0, '/').empty());
    EXPECT_EQ(SplitPathComponents("x;y", 3, ';'), (std::vector<std::string>{"x", "y"}));
}

TEST(PathNameUtility, NormalizeTable)
{
    // A ".." removes the piece kept before it, even another "..", and stays if there is none. So
    // "a/b/../../.." leaves "..", and "../../a" leaves "a". The relative flag also drops a leading
    // slash or "..".
    struct Case
    {
        const char* path;
        bool relative;
        const char* normalized;
    };
    const Case cases[] = {
        {"/a/./b/../c/", false, "/a/c/"},
        {"../a", false, "../a"},
        {"../a", true, "a"},
        {"a\\b\\\\c", false, "a/b/c"},
        {"/", false, ""},
        {"", false, ""},
        {"../../a", false, "a"},
        {"../../a", true, "a"},
        {"//?/C:/dir/file", false, "/dir/file"},
        {"//?/UNC/server/share/dir", false, "/dir"},
        {"//server/share/dir", false, "/dir"},
        {"//./COM1/x", false, "/x"},
        {"C:\\Users\\me\\file.txt", false, "/Users/me/file.txt"},
        {"/abs/path", true, "abs/path"},
        {"a/b/../../..", false, ".."},
        {"./.", false, ""},
        {"a//b///c", false, "a/b/c"},
        {"/..", false, "/.."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizePath(c.path, c.relative), c.normalized) << c.path << (c.relative ? " (relative)" : "");
}
