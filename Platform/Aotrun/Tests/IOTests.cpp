// Text encodings, files, streams, folders and paths.
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/System/IO/BinaryReader.h"
#include "Platform/Aotrun/System/IO/BinaryWriter.h"
#include "Platform/Aotrun/System/IO/Directory.h"
#include "Platform/Aotrun/System/IO/File.h"
#include "Platform/Aotrun/System/IO/FileStream.h"
#include "Platform/Aotrun/System/IO/IOException.h"
#include "Platform/Aotrun/System/IO/MemoryStream.h"
#include "Platform/Aotrun/System/IO/Path.h"
#include "Platform/Aotrun/System/IO/StreamReader.h"
#include "Platform/Aotrun/System/IO/StreamWriter.h"
#include "Platform/Aotrun/System/Text/Encoding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace AotTest;
using System::String;
using namespace System::IO;
using System::Text::Encoding;

namespace
{
// Copies the managed array into a vector, so that the checks compare and print the bytes
// themselves rather than array pointers.
std::vector<uint8_t> Vec(Array<uint8_t>* bytes)
{
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

// Gives each test its own new folder and deletes it afterwards with everything in it, so tests can
// reuse file names without seeing each other's files.
class AotrunFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal. The folder name is copied out once the call has succeeded.
        char pattern[] = "/tmp/kelto-aotrun-io-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override { Directory::Delete(S(m_Folder.c_str()), true); }
    // Only builds the path text and creates nothing on disk. The name may contain slashes, as in
    // "a/b/c".
    String* In(const char* name) { return String::New(m_Folder + "/" + name); }

    std::string m_Folder;
};
} // namespace

TEST(AotrunEncoding, EncodesAndDecodesEachKind)
{
    // The length counts UTF-16 units, not characters: three characters of one unit each plus a
    // surrogate pair make 5.
    String* text = String::FromUtf16(u"A\u00e9\u20ac\U0001F600", 5);
    // The four characters take 1, 2, 3 and 4 bytes in UTF-8, 10 in all. The surrogate pair has to
    // be joined into one code point first.
    EXPECT_EQ(Vec(Encoding::get_UTF8()->GetBytes(text)),
              (std::vector<uint8_t>{'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}));
    EXPECT_EQ(Vec(Encoding::get_Unicode()->GetBytes(S("Ab"))), (std::vector<uint8_t>{'A', 0, 'b', 0}));
    EXPECT_EQ(Vec(Encoding::get_BigEndianUnicode()->GetBytes(S("Ab"))), (std::vector<uint8_t>{0, 'A', 0, 'b'}));
    // A character outside ASCII becomes one question mark. The surrogate pair counts as a single
    // character, so the result has 4 bytes and not 5.
    EXPECT_EQ(Vec(Encoding::get_ASCII()->GetBytes(text)), (std::vector<uint8_t>{'A', '?', '?', '?'}));
    // U+00E9 fits in one Latin-1 byte with the same value, while the euro sign and the emoji do
    // not fit and become question marks.
    EXPECT_EQ(Vec(Encoding::GetEncoding(S("ISO-8859-1"))->GetBytes(text)), (std::vector<uint8_t>{'A', 0xE9, '?', '?'}));
    // A high surrogate with no partner has no valid UTF-8 form, so it is written as U+FFFD, the
    // bytes EF BF BD.
    const char16_t lone[] = {u'x', char16_t(0xD800)};
    EXPECT_EQ(Vec(Encoding::get_UTF8()->GetBytes(String::FromUtf16(lone, 2))),
              (std::vector<uint8_t>{'x', 0xEF, 0xBF, 0xBD}));

    // 0xFF can never occur in UTF-8. It becomes one replacement character and decoding goes on
    // with the next byte.
    EXPECT_EQ(Encoding::get_UTF8()->GetString(Array<uint8_t>::New({'h', 0xC3, 0xA9, 0xFF, '!'}))->View(),
              u"h\u00e9\uFFFD!");
    // Five bytes hold two whole units and one half. The leftover byte becomes a replacement
    // character instead of being dropped.
    EXPECT_EQ(Encoding::get_Unicode()->GetString(Array<uint8_t>::New({'h', 0, 'i', 0, 'x'}))->View(), u"hi\uFFFD");
    EXPECT_EQ(Encoding::get_ASCII()->GetString(Array<uint8_t>::New({'o', 0xE9, 'k'}))->ToUtf8(), "o?k");
    // The two numbers are a start index and a byte count: from index 1, two bytes, "bc".
    EXPECT_EQ(Encoding::get_UTF8()->GetString(Array<uint8_t>::New({'a', 'b', 'c', 'd'}), 1, 2)->ToUtf8(), "bc");

    // The shared UTF8 object has a three-byte mark, while the default encoding and a newly made
    // UTF8Encoding have none. The choice decides whether a file written with it starts with a
    // mark.
    EXPECT_EQ(Encoding::get_UTF8()->GetPreamble()->Length(), 3);
    EXPECT_EQ(Encoding::get_Default()->GetPreamble()->Length(), 0);
    EXPECT_EQ(New<System::Text::UTF8Encoding>()->GetPreamble()->Length(), 0);
    // The first argument selects big-endian order and the second the mark, so this gives the
    // little-endian mark FF FE.
    EXPECT_EQ(Vec(New<System::Text::UnicodeEncoding>(false, true)->GetPreamble()), (std::vector<uint8_t>{0xFF, 0xFE}));
    EXPECT_EQ(New<System::Text::UnicodeEncoding>(false, false)->GetPreamble()->Length(), 0);
    // Compares pointers: looking the encoding up by name gives the same shared object as the
    // getter.
    EXPECT_EQ(Encoding::GetEncoding(S("UTF-8")), Encoding::get_UTF8());
    EXPECT_EQ(Encoding::GetEncoding(S("us-ascii"))->get_WebName()->ToUtf8(), "us-ascii");
    EXPECT_EQ(RaisedClass([] { Encoding::GetEncoding(S("klingon")); }), System::ArgumentException::GetClass());
    EXPECT_EQ(RaisedClass([] { Encoding::get_UTF8()->GetBytes(static_cast<String*>(nullptr)); }),
              System::ArgumentNullException::GetClass());
}

TEST_F(AotrunFiles, WholeFileTextBytesAndLines)
{
    String* path = In("notes.txt");
    EXPECT_FALSE(File::Exists(path));
    File::WriteAllText(path, S("caf\xC3\xA9\nline 2"));
    EXPECT_TRUE(File::Exists(path));
    EXPECT_EQ(File::ReadAllBytes(path)->Length(), 12); // UTF-8, no mark
    EXPECT_EQ(File::ReadAllText(path)->ToUtf8(), "caf\xC3\xA9\nline 2");

    File::WriteAllText(path, S("wide"), Encoding::get_Unicode());
    // The two-byte mark plus four units of two bytes each make 10.
    EXPECT_EQ(File::ReadAllBytes(path)->Length(), 10); // mark + 4 units
    EXPECT_EQ(File::ReadAllText(path)->ToUtf8(), "wide"); // the mark names the encoding

    // Holds each kind of line end: CR LF counts as one, a lone CR and a lone LF also end a line.
    // Two line feeds in a row give an empty line, and the last line needs no terminator.
    File::WriteAllText(path, S("a\r\nb\rc\n\nd"));
    auto lines = File::ReadAllLines(path);
    std::vector<std::string> texts;
    for (const Ref<String>& line : *lines)
        texts.push_back(line->ToUtf8());
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c", "", "d"}));

    File::AppendAllText(path, S("+"));
    EXPECT_EQ(File::ReadAllText(path)->ToUtf8(), "a\r\nb\rc\n\nd+");
    File::Copy(path, In("copy.txt"), false);
    // The copy already exists and the last argument forbids overwriting, so the second identical
    // call fails.
    EXPECT_EQ(RaisedClass([&] { File::Copy(path, In("copy.txt"), false); }), IOException::GetClass());
    File::Move(In("copy.txt"), In("moved.txt"));
    EXPECT_FALSE(File::Exists(In("copy.txt")));
    EXPECT_EQ(File::ReadAllText(In("moved.txt"))->ToUtf8(), "a\r\nb\rc\n\nd+");
    // Moving over an existing file: refused without overwrite, one rename with it.
    File::WriteAllText(In("copy.txt"), S("new"));
    // The refused move has to leave its source in place, since the next line moves the same file
    // again with overwrite allowed.
    EXPECT_EQ(RaisedClass([&] { File::Move(In("copy.txt"), In("moved.txt")); }), IOException::GetClass());
    File::Move(In("copy.txt"), In("moved.txt"), true);
    EXPECT_FALSE(File::Exists(In("copy.txt")));
    EXPECT_EQ(File::ReadAllText(In("moved.txt"))->ToUtf8(), "new");
    EXPECT_EQ(RaisedClass([&] { File::Move(In("copy.txt"), In("moved.txt"), true); }),
              FileNotFoundException::GetClass());
    // Overwriting applies to files only; a folder as the destination is refused even with the flag
    // set.
    EXPECT_EQ(RaisedClass([&] { File::Move(In("moved.txt"), S(m_Folder.c_str()), true); }),
              IOException::GetClass());
    // Neither of the two failed moves may have touched this file.
    EXPECT_EQ(File::ReadAllText(In("moved.txt"))->ToUtf8(), "new");

    File::Delete(path);
    File::Delete(path); // a missing file is no error
    EXPECT_FALSE(File::Exists(path));
    EXPECT_FALSE(File::Exists(S(m_Folder.c_str()))); // a folder is no file
    // Caught by hand because the message is checked along with the class. ADD_FAILURE reports the
    // case where the read returns without raising.
    try
    {
        File::ReadAllBytes(path);
        ADD_FAILURE();
    }
    catch (const ManagedException& raised)
    {
        EXPECT_EQ(DescribeException(raised.Get()),
                  "System.IO.FileNotFoundException: Could not find file \"" + m_Folder + "/notes.txt\".");
    }
    // A missing file is ignored by Delete, but a missing parent folder is an error of its own
    // class.
    EXPECT_EQ(RaisedClass([&] { File::Delete(In("missing/x")); }), DirectoryNotFoundException::GetClass());
    EXPECT_EQ(RaisedClass([&] { File::ReadAllText(S(m_Folder.c_str())); }),
              System::UnauthorizedAccessException::GetClass());
    EXPECT_EQ(RaisedClass([] { File::ReadAllText(nullptr); }), System::ArgumentNullException::GetClass());
}

TEST_F(AotrunFiles, FileStreamModes)
{
    String* path = In("save.dat");
    File::WriteAllText(path, S("HELLO WORLD"));
    // OpenOrCreate keeps the existing content and starts at offset 0, so the three bytes replace
    // "HEL" alone.
    FileStream* stream = New<FileStream>(path, FileMode::OpenOrCreate, FileAccess::Write);
    stream->Write(Encoding::get_ASCII()->GetBytes(S("abc")), 0, 3); // no truncation: the tail stays
    stream->Close();
    EXPECT_EQ(File::ReadAllText(path)->ToUtf8(), "abcLO WORLD");

    // Append starts at the end of the file, so the new byte follows the existing 11 and the length
    // becomes 12.
    stream = New<FileStream>(path, FileMode::Append);
    stream->WriteByte('!');
    stream->Close();
    EXPECT_EQ(File::ReadAllText(path)->ToUtf8(), "abcLO WORLD!");

    stream = New<FileStream>(path, FileMode::Open, FileAccess::Read);
    EXPECT_EQ(stream->get_Length(), 12);
    // Positions count from 0: in "abcLO WORLD!" offset 10 is the D and offset 11 the exclamation
    // mark.
    stream->set_Position(10);
    EXPECT_EQ(stream->ReadByte(), 'D');
    EXPECT_EQ(stream->Seek(-1, SeekOrigin::End), 11);
    auto buffer = Array<uint8_t>::New(8);
    // One byte is left at offset 11, so a request for 8 returns 1. At the end Read returns 0 and
    // does not raise, so callers have to use the count.
    EXPECT_EQ(stream->Read(buffer, 0, 8), 1);
    EXPECT_EQ(stream->Read(buffer, 0, 8), 0);
    EXPECT_EQ(RaisedClass([&] { stream->WriteByte('x'); }), System::NotSupportedException::GetClass());
    // Offset 4 plus count 8 passes the end of the 8-byte buffer. The range is checked even though
    // the stream has nothing left to read.
    EXPECT_EQ(RaisedClass([&] { stream->Read(buffer, 4, 8); }), System::ArgumentException::GetClass());
    stream->Close();
    EXPECT_EQ(RaisedClass([&] { stream->ReadByte(); }), System::ObjectDisposedException::GetClass());

    EXPECT_EQ(RaisedClass([&] { New<FileStream>(path, FileMode::CreateNew); }), IOException::GetClass());
    EXPECT_EQ(RaisedClass([&] { New<FileStream>(In("none"), FileMode::Open); }), FileNotFoundException::GetClass());
    // Create empties or makes the file, which needs write access, so asking for read access alone
    // is refused. Append likewise does not accept read access.
    EXPECT_EQ(RaisedClass([&] { New<FileStream>(path, FileMode::Create, FileAccess::Read); }),
              System::ArgumentException::GetClass());
    EXPECT_EQ(RaisedClass([&] { New<FileStream>(path, FileMode::Append, FileAccess::ReadWrite); }),
              System::ArgumentException::GetClass());
    // The file still holds 12 bytes here; Create cuts it to zero length.
    stream = File::Create(path);
    EXPECT_EQ(stream->get_Length(), 0);
    stream->WriteByte('z');
    // The stream stays open while the next line reads the file separately, so the byte has to be
    // flushed out first.
    stream->Flush(true);
    EXPECT_EQ(File::ReadAllText(path)->ToUtf8(), "z");
    stream->Close();
    EXPECT_EQ(RaisedClass([&] { stream->Flush(true); }), System::ObjectDisposedException::GetClass());
}

TEST_F(AotrunFiles, BinaryValuesAreLittleEndian)
{
    auto memory = New<MemoryStream>();
    auto writer = New<BinaryWriter>(memory);
    writer->Write(int32_t(0x01020304));
    writer->Write(int16_t(-2));
    writer->Write(1.5f);
    writer->Write(true);
    // The length is stored seven bits at a time, low bits first, with the top bit set while more
    // follow. 200 is 0x48 plus 128, so the prefix is 0xC8, 0x01.
    writer->Write(S(std::string(200, 'x').c_str())); // a two-byte length prefix
    // The prefix counts encoded bytes, not characters: this one character is stored as length 2
    // and two bytes.
    writer->Write(S("\xC3\xA9"));
    auto bytes = memory->ToArray();
    EXPECT_EQ(bytes->Length(), 4 + 2 + 4 + 1 + 2 + 200 + 1 + 2);
    EXPECT_EQ((std::vector<uint8_t>(bytes->begin(), bytes->begin() + 6)), (std::vector<uint8_t>{4, 3, 2, 1, 0xFE, 0xFF}));
    // The prefix starts at offset 11, after 4 + 2 + 4 + 1 bytes of int, short, float and bool.
    EXPECT_EQ(bytes->At(11), 0xC8);
    EXPECT_EQ(bytes->At(12), 0x01);

    String* path = In("values.bin");
    File::WriteAllBytes(path, bytes);
    // The data holds no type tags, so the values have to be read in exactly the order in which
    // they were written.
    auto reader = New<BinaryReader>(File::OpenRead(path));
    EXPECT_EQ(reader->ReadInt32(), 0x01020304);
    EXPECT_EQ(reader->ReadInt16(), -2);
    EXPECT_EQ(reader->ReadSingle(), 1.5f);
    EXPECT_TRUE(reader->ReadBoolean());
    EXPECT_EQ(reader->ReadString()->Length(), 200);
    EXPECT_EQ(reader->ReadString()->ToUtf8(), "\xC3\xA9");
    // At the end of the data ReadBytes returns a shorter array, here an empty one, while a
    // fixed-size read such as ReadInt32 raises.
    EXPECT_EQ(reader->ReadBytes(5)->Length(), 0);
    EXPECT_EQ(RaisedClass([&] { reader->ReadInt32(); }), EndOfStreamException::GetClass());
    reader->Close();

    // A memory stream made over a given array cannot grow, so a four-byte int does not fit into
    // its 2 bytes.
    auto fixed = New<MemoryStream>(Array<uint8_t>::New(2));
    EXPECT_EQ(RaisedClass([&] { New<BinaryWriter>(fixed)->Write(int32_t(1)); }), System::NotSupportedException::GetClass());
}

TEST_F(AotrunFiles, TextWritersAndReaders)
{
    // A UTF-16 little-endian log without a mark, appended entry by entry.
    String* log = In("net.log");
    auto encoding = New<System::Text::UnicodeEncoding>(false, false);
    for (const char* entry : {"one", "two"})
    {
        // Each entry opens the log again in append mode and closes it, so the text is in the file
        // before the next writer opens it.
        auto writer = New<StreamWriter>(log, true, encoding);
        writer->WriteLine(S(entry));
        writer->Close();
    }
    // WriteLine ends a line with a single line feed, also written as one two-byte unit: two
    // entries of four units make 16 bytes.
    EXPECT_EQ(Vec(File::ReadAllBytes(log)),
              (std::vector<uint8_t>{'o', 0, 'n', 0, 'e', 0, '\n', 0, 't', 0, 'w', 0, 'o', 0, '\n', 0}));
    // The reader's encoding has a mark but the file has none. Reading has to start at the first
    // letter all the same.
    auto reader = New<StreamReader>(log, Encoding::get_Unicode());
    EXPECT_EQ(reader->ReadLine()->ToUtf8(), "one");
    // Peek does not consume: ReadToEnd still begins with this letter. ReadToEnd also keeps the
    // line feed that ReadLine drops.
    EXPECT_EQ(reader->Peek(), 't');
    EXPECT_EQ(reader->ReadToEnd()->ToUtf8(), "two\n");
    EXPECT_TRUE(reader->get_EndOfStream());
    // Null means the end of the text, which sets it apart from an empty line.
    EXPECT_EQ(reader->ReadLine(), nullptr);
    reader->Close();

    // A writer with a marked encoding writes the mark once, at the start.
    String* marked = In("marked.txt");
    auto writer = New<StreamWriter>(marked, false, Encoding::get_UTF8());
    writer->Write(S("x"));
    // Flushing between the two writes splits the output, and the second part must not get a mark
    // of its own.
    writer->Flush();
    // A boxed value is written as its text, the characters 1 and 2, not as the bytes of the int.
    writer->Write(BoxValue(12));
    writer->Close();
    EXPECT_EQ(Vec(File::ReadAllBytes(marked)), (std::vector<uint8_t>{0xEF, 0xBB, 0xBF, 'x', '1', '2'}));
    EXPECT_EQ(File::ReadAllText(marked)->ToUtf8(), "x12");
    EXPECT_EQ(RaisedClass([&] { writer->Write(S("late")); }), System::ObjectDisposedException::GetClass());
}

TEST_F(AotrunFiles, FoldersListInNameOrder)
{
    String* nested = In("a/b/c");
    // Creates the missing parents a and b along with c.
    Directory::CreateDirectory(nested);
    Directory::CreateDirectory(nested); // existing is fine
    EXPECT_TRUE(Directory::Exists(nested));
    // Written out of name order, so that a sorted listing cannot come from the order of creation.
    for (const char* name : {"save2.sav", "save10.sav", "notes.txt", "save1.sav"})
        File::WriteAllText(In((std::string("a/") + name).c_str()), S(name));
    auto saves = Directory::GetFiles(In("a"), S("save*.sav"));
    std::vector<std::string> names;
    for (const Ref<String>& path : *saves)
        names.push_back(Path::GetFileName(path)->ToUtf8());
    // Names are compared character by character, not by number: the dot sorts before 0, so save1
    // comes before save10, and save10 comes before save2.
    EXPECT_EQ(names, (std::vector<std::string>{"save1.sav", "save10.sav", "save2.sav"}));
    // The listed paths start with the folder that was passed in and are not bare file names.
    EXPECT_EQ(saves->At(0)->ToUtf8(), m_Folder + "/a/save1.sav");
    // Listings cover direct children only: four files here, and the one folder b without the c
    // inside it.
    EXPECT_EQ(Directory::GetFiles(In("a"))->Length(), 4);
    EXPECT_EQ(Directory::GetDirectories(In("a"))->Length(), 1);
    // Without the recursive flag a folder that still has content is refused. The call with true
    // further down removes the whole tree.
    EXPECT_EQ(RaisedClass([&] { Directory::Delete(In("a")); }), IOException::GetClass());
    EXPECT_EQ(RaisedClass([&] { Directory::GetFiles(In("nowhere")); }), DirectoryNotFoundException::GetClass());
    File::WriteAllText(In("plain"), S("x"));
    // An existing folder is accepted by CreateDirectory, but a file of that name is not.
    EXPECT_EQ(RaisedClass([&] { Directory::CreateDirectory(In("plain")); }), IOException::GetClass());
    Directory::Delete(In("a"), true);
    EXPECT_FALSE(Directory::Exists(In("a")));
}

TEST(AotrunPath, TextOperations)
{
    EXPECT_EQ(Path::Combine(S("/data"), S("save.dat"))->ToUtf8(), "/data/save.dat");
    EXPECT_EQ(Path::Combine(S("/data/"), S("save.dat"))->ToUtf8(), "/data/save.dat");
    // A rooted second path replaces the first one entirely instead of being joined to it.
    EXPECT_EQ(Path::Combine(S("/data"), S("/abs"))->ToUtf8(), "/abs");
    EXPECT_EQ(Path::Combine(S(""), S("x"))->ToUtf8(), "x");
    EXPECT_EQ(Path::GetFileName(S("/a/b/c.tar.gz"))->ToUtf8(), "c.tar.gz");
    // Only the last extension is cut off, so "c.tar.gz" keeps its ".tar".
    EXPECT_EQ(Path::GetFileNameWithoutExtension(S("/a/b/c.tar.gz"))->ToUtf8(), "c.tar");
    // The dot belongs to a folder name. Only a dot after the last slash starts an extension.
    EXPECT_EQ(Path::GetExtension(S("/a/b.c/d"))->ToUtf8(), "");
    EXPECT_EQ(Path::GetExtension(S("d.PNG"))->ToUtf8(), ".PNG");
    EXPECT_EQ(Path::GetDirectoryName(S("/a/b/c.txt"))->ToUtf8(), "/a/b");
    // The three cases differ: a bare name gives an empty string, a file in the root gives "/", and
    // the root itself gives null because it has no parent.
    EXPECT_EQ(Path::GetDirectoryName(S("c.txt"))->ToUtf8(), "");
    EXPECT_EQ(Path::GetDirectoryName(S("/c.txt"))->ToUtf8(), "/");
    EXPECT_EQ(Path::GetDirectoryName(S("/")), nullptr);
    EXPECT_EQ(Path::ChangeExtension(S("/a/b.txt"), S("bak"))->ToUtf8(), "/a/b.bak");
    // A null extension removes the old one together with its dot.
    EXPECT_EQ(Path::ChangeExtension(S("/a/b.txt"), nullptr)->ToUtf8(), "/a/b");
    EXPECT_TRUE(Path::HasExtension(S("x.y")));
    EXPECT_FALSE(Path::HasExtension(S("x.")));
    EXPECT_TRUE(Path::IsPathRooted(S("/x")));
    // Resolved on the text: "." is dropped and ".." cancels the b before it.
    EXPECT_EQ(Path::GetFullPath(S("/a/./b/../c"))->ToUtf8(), "/a/c");
    // Null passes through GetFileName as null, whereas Combine raises on it.
    EXPECT_EQ(Path::GetFileName(nullptr), nullptr);
    EXPECT_EQ(RaisedClass([] { Path::Combine(nullptr, S("x")); }), System::ArgumentNullException::GetClass());
}
