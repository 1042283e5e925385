// Loading shared libraries by name and looking up their exported symbols.
#pragma once

#include <memory>
#include <string>

namespace quorvis
{
namespace utility
{

// A loaded library. Deleting the object does not unload the library.
class SharedLibrary
{
public:
    virtual ~SharedLibrary() = default;

    // The address of the exported symbol, or null when the library has none of that name.
    virtual void* getSymbol(const std::string& symbolName) = 0;

    // Loads `name` (without "lib" prefix or ".so" extension; a path may precede it). A bare name is looked
    // for as "lib<name>.so" and "<name>.so" in the folder of this library, then in the "plugins/" folder
    // beside it, then on the loader's own search path; a name with a folder is looked for only there.
    // Symbols are resolved at once and made global. Answers null, and logs nothing, when the library
    // cannot be loaded.
    static std::unique_ptr<SharedLibrary> loadLibrary(const std::string& name);
};

} // namespace utility
} // namespace quorvis
