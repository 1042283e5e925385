// Base of streaming readers that take Expat's element callbacks themselves.
#pragma once

#include <exception>
#include <iosfwd>
#include <string>

struct XML_ParserStruct;

namespace quorvis
{
namespace xml_parser
{

class AbstractXMLReader
{
public:
    // Creates the Expat parser (the document's own encoding, UTF-8 by default) with this reader as its
    // user data.
    AbstractXMLReader();
    AbstractXMLReader(const AbstractXMLReader&) = delete;
    AbstractXMLReader& operator=(const AbstractXMLReader&) = delete;
    virtual ~AbstractXMLReader();

    // Frees the parser and creates a fresh one; a second document needs this first.
    virtual void reset();

    // Element callbacks, empty here. `attributes` is a null-terminated array of pointers, name then value.
    virtual void startElement(const char* name, const char** attributes);
    virtual void endElement(const char* name);
    // One chunk of character data, not null-terminated; a text may come in several chunks.
    virtual void handleData(const char* data, int length);

    // Reads the stream to its end in 256-byte blocks and then closes the document.
    // 1 on success, 0 on an XML error (logged at ERROR with line and column).
    int parse(std::istream& input);
    // Hands the whole text or buffer to Expat as one part; `isFinal` closes the document. 1 or 0 as above.
    int parse(const std::string& text, bool isFinal);
    int parse(const char* buffer, int length, bool isFinal);

    // Stops the parser for good: 0 when it had already finished, else 1.
    int stopParsing();

    int getCurrentLineNumber() const;
    int getCurrentColumnNumber() const;
    // Expat's description of its current error code.
    std::string getErrorString() const;

    // The functions registered with Expat; `userData` is the reader. An exception from a callback stops
    // the parse and leaves `parse` after Expat has returned.
    static void _startElement(void* userData, const char* name, const char** attributes);
    static void _endElement(void* userData, const char* name);
    static void _handleData(void* userData, const char* data, int length);

protected:
    // Told once per document, when Expat first refuses a part of it.
    virtual void parseFailed();

private:
    void createParser();
    int finish(int status);
    template <typename Callback> static void guarded(void* userData, Callback&& callback);

    XML_ParserStruct* parser = nullptr; // owned
    bool failureReported = false;
    std::exception_ptr callbackFailure; // thrown by a callback, rethrown once Expat has returned
};

} // namespace xml_parser
} // namespace quorvis
