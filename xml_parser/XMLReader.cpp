/*
 * Streams a file through Expat and routes its events by element path. Each start tag extends
 * currentPath, and when that path has a registered handler, the handler goes on top of
 * activeHandlers and receives all events until its element closes; with none active, events are
 * dropped. The static callbacks reach the reader through a ParseContext that lives on parse's
 * stack. Path and handler stack must be empty when a document starts, so parse resets them at its
 * beginning and after a failure.
 */
#include "xml_parser/XMLReader.h"

#include "logging/Logger.h"
#include "xml_parser/XMLHandler.h"

#include <cstdio>
#include <exception>
#include <expat.h>
#include <iostream>
#include <memory>

namespace quorvis
{
namespace xml_parser
{

namespace
{
QUORVIS_LOG_CATEGORY(parserCategory, "parser");

constexpr std::size_t fileBlockSize = 512;

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct ParserFreer
{
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// What one parse needs in its callbacks; an exception from a handler is carried past Expat's C frames.
struct ParseContext
{
    XMLReader* reader;
    XML_Parser parser;
    std::exception_ptr failure;
};

// Runs one handler callback and keeps an exception from unwinding through Expat, which is C code.
// The first exception is stored and the parser stopped; parse rethrows it once XML_Parse has
// returned.
template <typename Callback> void guarded(void* userData, Callback&& callback)
{
    ParseContext* context = static_cast<ParseContext*>(userData);
    // Expat may still deliver a few events after XML_StopParser, such as the end of an empty
    // element; they must not reach the handlers or replace the stored exception.
    if (context->failure)
    {
        return;
    }
    try
    {
        callback(context->reader);
    }
    catch (...)
    {
        context->failure = std::current_exception();
        // XML_FALSE makes the stop final rather than resumable, so XML_Parse answers
        // XML_STATUS_ERROR.
        XML_StopParser(context->parser, XML_FALSE);
    }
}
} // namespace

bool XMLReader::parse(const std::string& fileName)
{
    // Elements a failed earlier parse left open must not shift this document's paths.
    abandonOpenElements();

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "r"));
    if (!file)
    {
        return false;
    }
    std::unique_ptr<XML_ParserStruct, ParserFreer> parser(XML_ParserCreate(nullptr));
    ParseContext context{this, parser.get(), nullptr};
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), &XMLReader::startElement, &XMLReader::endElement);
    XML_SetCharacterDataHandler(parser.get(), &XMLReader::handleData);

    char block[fileBlockSize];
    for (;;)
    {
        const std::size_t count = std::fread(block, 1, fileBlockSize, file.get());
        // Checked before the count is used: a read error also gives a short block, which would
        // otherwise pass for the end of the file.
        if (std::ferror(file.get()))
        {
            QUORVIS_LOG(parserCategory, LEVEL_ERROR, "Could not read XML file " << fileName);
            abandonOpenElements();
            return false;
        }
        // A short block ends the document. A file of 1024 bytes gives blocks of 512, 512 and 0,
        // and the empty last one still has to be passed on so that Expat can finish.
        const bool isFinal = count < fileBlockSize;
        if (XML_Parse(parser.get(), block, static_cast<int>(count), isFinal ? XML_TRUE : XML_FALSE) ==
            XML_STATUS_ERROR)
        {
            abandonOpenElements();
            // A handler's exception also arrives as a parse error, so it is sorted out before
            // anything is reported as bad XML.
            if (context.failure)
            {
                std::rethrow_exception(context.failure);
            }
            const unsigned long line = XML_GetCurrentLineNumber(parser.get());
            const char* text = XML_ErrorString(XML_GetErrorCode(parser.get()));
            std::cout << "XML Parser error on line " << line << ": " << text << std::endl;
            QUORVIS_LOG(parserCategory, LEVEL_ERROR,
                        "XML parse error in " << fileName << " at line " << line << ", column "
                                              << XML_GetCurrentColumnNumber(parser.get()) << ": " << text);
            return false;
        }
        if (isFinal)
        {
            return true;
        }
    }
}

void XMLReader::registerHandler(XMLHandler* handler)
{
    handlers[handler->getBasePath()] = handler;
}

std::string XMLReader::getTagListAsString() const
{
    return currentPath;
}

void XMLReader::abandonOpenElements()
{
    for (XMLHandler* handler : activeHandlers)
    {
        handler->clearMap();
    }
    activeHandlers.clear();
    currentPath.clear();
}

void XMLReader::startElement(void* userData, const char* name, const char** attributes)
{
    guarded(userData,
            [&](XMLReader* reader)
            {
                reader->currentPath.append(1, '/').append(name);
                const std::string& path = reader->currentPath;
                const auto registered = reader->handlers.find(path);
                if (registered != reader->handlers.end())
                {
                    // With handlers for "/a" and "/a/b", the second one covers the first until b
                    // closes.
                    reader->activeHandlers.push_back(registered->second);
                }
                if (reader->activeHandlers.empty())
                {
                    return;
                }
                XMLHandler* handler = reader->activeHandlers.back();
                handler->addTagToMap(path);
                for (const char** attribute = attributes; *attribute; attribute += 2)
                {
                    // Attributes are handed over before tagStart, so the handler has them by then.
                    handler->addAttributeToMap(path, {attribute[0], attribute[1]});
                }
                handler->tagStart(path);
            });
}

// Expat has checked that `name` is the one its start tag opened, so it tells how much of the path to drop.
void XMLReader::endElement(void* userData, const char* name)
{
    guarded(userData,
            [&](XMLReader* reader)
            {
                const std::string& path = reader->currentPath;
                if (!reader->activeHandlers.empty())
                {
                    // Called before the handler is taken off, so that it also gets the end of its
                    // own base element.
                    reader->activeHandlers.back()->tagEnd(path);
                }
                if (reader->handlers.count(path) && !reader->activeHandlers.empty())
                {
                    reader->activeHandlers.pop_back();
                }
                const std::string childName(name);
                // Drops the name and its slash: closing c in "/a/b/c" cuts 6 characters to 4,
                // leaving "/a/b".
                reader->currentPath.resize(reader->currentPath.size() - childName.size() - 1);
                if (!reader->activeHandlers.empty())
                {
                    // After the pop this is the enclosing handler, which thus learns of a child
                    // whose content went to another handler.
                    reader->activeHandlers.back()->updateChildTags(reader->currentPath, childName);
                }
            });
}

void XMLReader::handleData(void* userData, const char* data, int length)
{
    guarded(userData,
            [&](XMLReader* reader)
            {
                if (!reader->activeHandlers.empty())
                {
                    reader->activeHandlers.back()->addDataToMap(
                        reader->currentPath, std::string(data, static_cast<std::size_t>(length)));
                }
            });
}

} // namespace xml_parser
} // namespace quorvis
