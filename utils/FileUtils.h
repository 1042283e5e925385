// Deleting folders and listing files, never reaching outside the folder given.
#pragma once

#include <string>
#include <vector>

namespace quorvis
{
namespace utility
{

// Static functions only. Error results are errno values; 0 is success.
class FileUtils
{
public:
    FileUtils() = delete;

    // Deletes the files in `directory` and then the folder itself. Names beginning with '.' are left, so a
    // folder holding one is not removed (ENOTEMPTY). Subfolders are deleted the same way when `recursive`
    // is set; otherwise they stay, the folder is kept and the answer is 0. Links are deleted as links and
    // never followed, `directory` itself included (ENOTDIR). The first failure ends the work with its code.
    // A missing folder answers 0; the empty path (EINVAL) and the root (EPERM) are refused untouched.
    static int deleteDirectory(const std::string& directory, bool recursive);

    // As deleteDirectory, but `directory` itself always stays; subfolders are deleted entirely when
    // `recursive` is set and left alone otherwise.
    static int deleteDirectoryContents(const std::string& directory, bool recursive);

    // The entries that match the last component of `pattern` ('*' and '?' wildcards; "*.*" matches every
    // name) in the folder it names, folders and "." and ".." included, each as getParentPath(pattern) +
    // the name, sorted by name.
    static std::vector<std::string> getFiles(const std::string& pattern);
    static void getFiles(const std::string& pattern, std::vector<std::string>& files);

    // The text up to and including the last '/' or '\\'; empty when there is none.
    static std::string getParentPath(const std::string& path);
};

namespace detail
{
// Whether deleting in `directory` is refused: EINVAL for the empty path, EPERM for the root (also when
// named through links or ".."), else 0.
int deletionRefusal(const std::string& directory);
} // namespace detail

} // namespace utility
} // namespace quorvis
