/*
 * Feeds XML text to an Expat parser part by part and passes its events on to virtual methods. The
 * parse methods call XML_Parse, Expat calls the static handlers, these go through guarded to the
 * overridable callbacks, and finish turns the outcome into 1, 0 or an exception. callbackFailure
 * carries an exception from guarded to finish, and failureReported limits the report to one per
 * document. createParser clears both, so reset has to come between two documents.
 */
#include "xml_parser/AbstractXMLReader.h"

#include "logging/Logger.h"

#include <expat.h>
#include <istream>
#include <utility>

namespace quorvis
{
namespace xml_parser
{

namespace
{
QUORVIS_LOG_CATEGORY(parserCategory, "parser");

constexpr std::streamsize streamBlockSize = 256;
} // namespace

AbstractXMLReader::AbstractXMLReader()
{
    createParser();
}

AbstractXMLReader::~AbstractXMLReader()
{
    XML_ParserFree(parser);
}

void AbstractXMLReader::createParser()
{
    parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &AbstractXMLReader::_startElement, &AbstractXMLReader::_endElement);
    XML_SetCharacterDataHandler(parser, &AbstractXMLReader::_handleData);
    failureReported = false;
    callbackFailure = nullptr;
}

void AbstractXMLReader::reset()
{
    // Must not run inside a callback, because Expat is still working in the parser that is freed
    // here.
    XML_ParserFree(parser);
    createParser();
}

void AbstractXMLReader::startElement(const char*, const char**) {}

void AbstractXMLReader::endElement(const char*) {}

void AbstractXMLReader::handleData(const char*, int) {}

void AbstractXMLReader::parseFailed() {}

int AbstractXMLReader::finish(int status)
{
    // Comes before the status check, because guarded has stopped the parser and the status alone
    // would look like an ordinary abort. Emptying the member keeps the next call from throwing the
    // same exception again.
    if (callbackFailure)
    {
        std::exception_ptr failure = std::exchange(callbackFailure, nullptr);
        failureReported = true;
        parseFailed();
        std::rethrow_exception(failure);
    }
    if (status == XML_STATUS_OK)
    {
        return 1;
    }
    if (!failureReported)
    {
        failureReported = true;
        const XML_Error error = XML_GetErrorCode(parser);
        if (error != XML_ERROR_ABORTED) // a stop asked for by stopParsing is no fault of the document
        {
            QUORVIS_LOG(parserCategory, LEVEL_ERROR,
                        "XML parse error at line " << getCurrentLineNumber() << ", column "
                                                   << getCurrentColumnNumber() << ": " << getErrorString());
        }
        // A parser that already finished its document refuses the next one; that document still stands.
        if (error != XML_ERROR_FINISHED)
        {
            parseFailed();
        }
    }
    return 0;
}

int AbstractXMLReader::parse(std::istream& input)
{
    char block[streamBlockSize];
    bool lastBlockRefused = false;
    while (input.good())
    {
        // A short read sets the fail state but still delivers bytes, so gcount decides: 600 bytes
        // go out as 256, 256 and 88.
        input.read(block, streamBlockSize);
        const std::streamsize count = input.gcount();
        if (count > 0)
        {
            lastBlockRefused = finish(XML_Parse(parser, block, static_cast<int>(count), XML_FALSE)) == 0;
        }
    }
    if (lastBlockRefused)
    {
        return 0;
    }
    // An empty final part closes the document. For an empty stream it is the only call, and Expat
    // refuses it for want of a root element.
    return finish(XML_Parse(parser, block, 0, XML_TRUE));
}

int AbstractXMLReader::parse(const std::string& text, bool isFinal)
{
    return parse(text.data(), static_cast<int>(text.size()), isFinal);
}

int AbstractXMLReader::parse(const char* buffer, int length, bool isFinal)
{
    return finish(XML_Parse(parser, buffer, length, isFinal ? XML_TRUE : XML_FALSE));
}

int AbstractXMLReader::stopParsing()
{
    return XML_StopParser(parser, XML_FALSE) == XML_STATUS_OK ? 1 : 0;
}

int AbstractXMLReader::getCurrentLineNumber() const
{
    return static_cast<int>(XML_GetCurrentLineNumber(parser));
}

int AbstractXMLReader::getCurrentColumnNumber() const
{
    return static_cast<int>(XML_GetCurrentColumnNumber(parser));
}

std::string AbstractXMLReader::getErrorString() const
{
    const XML_LChar* text = XML_ErrorString(XML_GetErrorCode(parser));
    return text ? text : "";
}

template <typename Callback> void AbstractXMLReader::guarded(void* userData, Callback&& callback)
{
    AbstractXMLReader* reader = static_cast<AbstractXMLReader*>(userData);
    // Expat may still deliver some events after a stop, such as the end of an empty element; they
    // are dropped here.
    if (reader->callbackFailure)
    {
        return;
    }
    try
    {
        callback(reader);
    }
    catch (...)
    {
        // An exception must not unwind through Expat's C code, so it is stored here and finish
        // rethrows it once XML_Parse has returned.
        reader->callbackFailure = std::current_exception();
        XML_StopParser(reader->parser, XML_FALSE);
    }
}

void AbstractXMLReader::_startElement(void* userData, const char* name, const char** attributes)
{
    guarded(userData, [&](AbstractXMLReader* reader) { reader->startElement(name, attributes); });
}

void AbstractXMLReader::_endElement(void* userData, const char* name)
{
    guarded(userData, [&](AbstractXMLReader* reader) { reader->endElement(name); });
}

void AbstractXMLReader::_handleData(void* userData, const char* data, int length)
{
    guarded(userData, [&](AbstractXMLReader* reader) { reader->handleData(data, length); });
}

} // namespace xml_parser
} // namespace quorvis
