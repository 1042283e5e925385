// File path helpers for readers that resolve file names found in their documents.
#pragma once

#include <string>

namespace quorvis
{
namespace xml_parser
{

// `folder` and `name` joined by exactly one '/'; an empty folder gives `name` unchanged.
std::string concatPath(const std::string& folder, const std::string& name);

// True for a path that starts at the file-system root ("/").
bool isAbsolutePath(const std::string& path);

} // namespace xml_parser
} // namespace quorvis
