/*
 * Deletes folders through directory descriptors and lists files by wildcard. Both public delete
 * functions go through deleteFolder, which asks detail::deletionRefusal first and then starts
 * deleteTree; deleteTree and deleteEntries call each other once per nested folder. Errors travel
 * back as errno values, and the first one stops the work at every level, with earlier deletions
 * staying done. Listing is separate and splits its pattern with getParentPath.
 */
#include "utils/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace quorvis
{
namespace utility
{

namespace
{

// Everything below works on folder descriptors opened with O_NOFOLLOW and on names relative to them,
// so a link (or a link swapped in meanwhile) is never followed out of the folder.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

int deleteTree(int parentFd, const char* name, bool recursive, bool removeSelf);

// Deletes the entries of the open folder `fd` (closed on return) as deleteDirectory describes.
// `keptFolder` tells whether a subfolder stayed.
int deleteEntries(int fd, bool recursive, bool& keptFolder)
{
    DIR* folder = fdopendir(fd);
    if (folder == nullptr)
    {
        // Saved before close, which may overwrite errno. A failed fdopendir has not taken over the
        // descriptor, so it is closed here by hand.
        const int error = errno;
        close(fd);
        return error;
    }
    int result = 0;
    // readdir answers null both at the end and on failure, and only errno tells them apart, hence
    // the clearing here and after each deletion.
    errno = 0;
    while (const dirent* entry = readdir(folder))
    {
        // This also skips "." and "..", which would otherwise lead a recursive run back into the
        // same folder or up into its parent.
        if (entry->d_name[0] == '.')
            continue;
        struct stat status;
        // Without following links, a link to a folder reports as a link, so it takes the unlinkat
        // branch and its target is left alone.
        if (fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        {
            result = errno;
            break;
        }
        if (S_ISDIR(status.st_mode))
        {
            if (!recursive)
            {
                keptFolder = true;
                continue;
            }
            result = deleteTree(fd, entry->d_name, recursive, true);
        }
        else if (unlinkat(fd, entry->d_name, 0) != 0)
        {
            result = errno;
        }
        if (result != 0)
            break;
        errno = 0;
    }
    if (result == 0 && errno != 0)
        result = errno;
    // Closes `fd` as well, since the stream owns it after fdopendir.
    closedir(folder);
    return result;
}

int deleteTree(int parentFd, const char* name, bool recursive, bool removeSelf)
{
    const int fd = openat(parentFd, name, folderFlags);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    bool keptFolder = false;
    const int result = deleteEntries(fd, recursive, keptFolder);
    // A kept subfolder would make the removal below fail with ENOTEMPTY, so the answer is the 0
    // from deleteEntries instead.
    if (result != 0 || keptFolder || !removeSelf)
        return result;
    return unlinkat(parentFd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

// A trailing '/' would make the system follow a link named by the path, so it is dropped.
std::string withoutTrailingSeparators(std::string path)
{
    // The size check keeps the root intact: "logs//" becomes "logs", but "//" stops at "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

int deleteFolder(const std::string& directory, bool recursive, bool removeSelf)
{
    if (const int refused = detail::deletionRefusal(directory))
        return refused;
    return deleteTree(AT_FDCWD, withoutTrailingSeparators(directory).c_str(), recursive, removeSelf);
}

} // namespace

int detail::deletionRefusal(const std::string& directory)
{
    if (directory.empty())
        return EINVAL;
    std::error_code error;
    // Resolves links and ".." and accepts parts that do not exist, so "/tmp/.." is recognised as
    // the root.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(directory, error);
    if (!error && resolved == resolved.root_path())
        return EPERM;
    return 0;
}

int FileUtils::deleteDirectory(const std::string& directory, bool recursive)
{
    return deleteFolder(directory, recursive, true);
}

int FileUtils::deleteDirectoryContents(const std::string& directory, bool recursive)
{
    return deleteFolder(directory, recursive, false);
}

std::vector<std::string> FileUtils::getFiles(const std::string& pattern)
{
    std::vector<std::string> files;
    getFiles(pattern, files);
    return files;
}

void FileUtils::getFiles(const std::string& pattern, std::vector<std::string>& files)
{
    const std::string parent = getParentPath(pattern);
    std::string glob = pattern.substr(parent.size());
    // fnmatch would demand a dot for "*.*" and pass over a name such as "README".
    if (glob == "*.*")
        glob = "*";
    DIR* folder = opendir(parent.empty() ? "." : parent.c_str());
    if (folder == nullptr)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(folder))
    {
        if (fnmatch(glob.c_str(), entry->d_name, 0) == 0)
            names.push_back(entry->d_name);
    }
    closedir(folder);
    // Only the names found by this call are sorted; they go after whatever `files` already held.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        files.push_back(parent + name);
}

std::string FileUtils::getParentPath(const std::string& path)
{
    const std::string::size_type separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

} // namespace utility
} // namespace quorvis
