#pragma once
// Pure string functions on path names. '/' is the separator; a path may or
// may not end in '/'. Nothing here touches the file system; every function
// may be called from any thread.

#include <cstddef>
#include <string>
#include <vector>

// a and b joined with one '/' between them. An empty side gives the other
// side; only one slash is ever removed ("a/" + "//b" gives "a//b").
std::string AppendPathName(const std::string& a, const std::string& b);
// path + "." + extension, or path alone when extension is empty.
std::string AppendPathExtension(const std::string& path, const std::string& extension);
// Text after the last '.' of the last component ("a.tar.gz" gives "gz",
// ".hidden" gives "hidden"); empty when the last component has no '.'.
std::string GetPathExtension(const std::string& path);
// path without the extension of its last component ("dir/.hidden" gives "dir/").
std::string RemovePathExtension(const std::string& path);
// Everything before the last '/' ("a/b/" gives "a/b"); empty without a '/'.
std::string GetParentPath(const std::string& path);
// Everything after the last '/' ("a/b/" gives ""); the whole path without one.
std::string GetLastPathComponent(const std::string& path);
// The non-empty runs of text[0, length) between separators, in order.
std::vector<std::string> SplitPathComponents(const char* text, size_t length, char separator = '/');
// Backslashes become '/', drive and network prefixes are cut ("//?/C:/dir"
// gives "/dir"), repeated slashes collapse, "." and ".." are resolved. A ".."
// that would climb above the start stays, unless relative is set, which also
// drops the leading '/'. A trailing '/' is kept; "/" and "" give "".
std::string NormalizePath(const std::string& path, bool relative = false);
