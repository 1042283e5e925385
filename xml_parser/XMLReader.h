// Reads an XML file and hands each element event to the handler of the innermost registered path.
#pragma once

#include <deque>
#include <map>
#include <string>

namespace quorvis
{
namespace xml_parser
{

class XMLHandler;

class XMLReader
{
public:
    XMLReader() = default;
    // Copies share the handlers.
    XMLReader(const XMLReader&) = default;
    XMLReader& operator=(const XMLReader&) = default;
    virtual ~XMLReader() = default;

    // Reads the whole file in 512-byte blocks. False for a file that cannot be opened (silently) and for an
    // XML error, which is written as "XML Parser error on line <n>: <text>" to standard output and logged at
    // ERROR with the file, line and column. After an error, handlers whose element was still open have
    // dropped what they recorded of it and never get `setData` for it.
    virtual bool parse(const std::string& fileName);

    // Binds the handler to its base path, replacing an earlier one of the same path. Not owned: it must
    // outlive every parse.
    virtual void registerHandler(XMLHandler* handler);

    // Path of the innermost open element, such as "/a/b/c"; empty when none is open.
    virtual std::string getTagListAsString() const;

private:
    static void startElement(void* userData, const char* name, const char** attributes);
    static void endElement(void* userData, const char* name);
    static void handleData(void* userData, const char* data, int length);

    void abandonOpenElements();

    std::map<std::string, XMLHandler*> handlers;
    std::deque<XMLHandler*> activeHandlers;
    std::string currentPath; // the open elements' names, each after a '/'
};

} // namespace xml_parser
} // namespace quorvis
