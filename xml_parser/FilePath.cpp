/*
 * Joins and tests paths purely as text, without looking at the file system.
 */
#include "xml_parser/FilePath.h"

namespace quorvis
{
namespace xml_parser
{

std::string concatPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
    {
        return name;
    }
    const bool folderEnds = folder.back() == '/';
    const bool nameStarts = !name.empty() && name.front() == '/';
    if (folderEnds && nameStarts)
    {
        return folder + name.substr(1);
    }
    // One slash is there already: "data/" with "a.xml" and "data" with "/a.xml" both give
    // "data/a.xml".
    if (folderEnds || nameStarts)
    {
        return folder + name;
    }
    // An empty name still gets the slash: "data" becomes "data/".
    return folder + "/" + name;
}

bool isAbsolutePath(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

} // namespace xml_parser
} // namespace quorvis
