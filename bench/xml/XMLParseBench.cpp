// Parsing a large generated document into handlers and into a tree, against bare Expat over the same bytes.
#include "bench/common/RatioReporter.h"
#include "xml_parser/XMLHandler.h"
#include "xml_parser/XMLNode.h"
#include "xml_parser/XMLNodeCreator.h"
#include "xml_parser/XMLReader.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

using quorvis::xml_parser::XMLHandler;
using quorvis::xml_parser::XMLNode;
using quorvis::xml_parser::XMLNodeCreator;
using quorvis::xml_parser::XMLReader;

// About 30 MB of agent-like XML: attributes, short texts, nesting and layout whitespace.
const std::string& document()
{
    // Built by the lambda on the first call and kept for the rest of the run, so the benchmarks
    // all read the same bytes and a later call costs no more than a reference.
    static const std::string text = []
    {
        std::ostringstream out;
        out << "<world version=\"1\">\n";
        // Each agent adds 10 elements and 14 attributes, so with the root the document holds
        // 600001 elements and 840001 attributes; these are the totals a full pass of the counting
        // callbacks reaches.
        for (int i = 0; i < 60000; ++i)
        {
            out << " <AgentNode name=\"agent_" << i << "\" class=\"Excavator\">\n"
                << "  <Transform><Translate>" << i * 0.25 << " " << i * 0.5 << " 12.75</Translate>"
                << "<Rotate>0 0 0.7071 0.7071</Rotate></Transform>\n"
                << "  <Component class=\"HingeController\" name=\"boom_" << i << "\">\n"
                << "   <field name=\"maxSpeed\" value=\"0.5\"/>\n"
                << "   <field name=\"motorStep\" value=\"" << i % 97 << "\"/>\n"
                << "   <field name=\"joint\" value=\"boomJoint\"/>\n"
                << "  </Component>\n"
                << "  <Component class=\"VisualModelComponent\" name=\"model\">\n"
                << "   <field name=\"fileName\" value=\"assets/visualizers/models/physics/excavator.ive\"/>\n"
                << "  </Component>\n"
                << " </AgentNode>\n";
        }
        out << "</world>\n";
        return out.str();
    }();
    return text;
}

// The document as a file, for the file reader; removed at exit.
const std::string& documentFile()
{
    // A function-local static ties the file to the process: the constructor writes it on the first
    // call, the destructor runs at normal exit. The document is built inside that constructor, so
    // it outlives this object.
    struct File
    {
        // The process id keeps two runs at the same time from overwriting or deleting each other's
        // document.
        std::string path = "/tmp/quorvis-bench-xml-" + std::to_string(::getpid()) + ".xml";
        // The stream is a temporary that closes at the end of the statement, so the bytes are
        // flushed before a reader opens the path.
        File() { std::ofstream(path, std::ios::binary) << document(); }
        ~File() { std::remove(path.c_str()); }
    };
    static const File file;
    return file.path;
}

// The baseline's callbacks do the least a reader must: look at what Expat hands over.
struct Counts
{
    long elements = 0;
    long attributes = 0;
    long textBytes = 0;
};

// Expat passes attributes as a null-terminated array of alternating names and values. Stepping by
// two counts pairs: name, value, name, value, null gives 2; an element without attributes has null
// first and adds none.
void countStart(void* userData, const char*, const char** attributes)
{
    Counts* counts = static_cast<Counts*>(userData);
    ++counts->elements;
    for (const char** attribute = attributes; *attribute; attribute += 2)
    {
        ++counts->attributes;
    }
}

void countEnd(void*, const char*) {}

// Text comes without a terminating null, and one run may be split over several calls, so the
// lengths are summed; layout whitespace counts too.
void countText(void* userData, const char*, int length)
{
    static_cast<Counts*>(userData)->textBytes += length;
}

// The parser keeps the address of counts, so counts must outlive it, and the caller must release
// it with XML_ParserFree. The null encoding leaves the choice to the document.
XML_Parser countingParser(Counts& counts)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(parser, countStart, countEnd);
    XML_SetCharacterDataHandler(parser, countText);
    return parser;
}

// Call after the loop, when iterations() is final. Both sides of a pair report over the same
// document size, file runs included, which makes their bytes per second comparable. The factors
// are widened first: 100 iterations of 30 MB are already 3 billion bytes, too many for a 32-bit
// int.
void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(document().size()));
}

void treeBaseline(benchmark::State& state)
{
    // Fetched before the loop, so generating the document is not timed.
    const std::string& text = document();
    for (auto _ : state)
    {
        Counts counts;
        // A parser that has had its final block takes no more input without a reset, so each
        // iteration makes its own; creating and freeing it are part of the time.
        XML_Parser parser = countingParser(counts);
        if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) != XML_STATUS_OK)
        {
            // SkipWithError does not leave the loop body: this iteration runs on to free the
            // parser, then the loop ends.
            state.SkipWithError("Expat refused the document");
        }
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(counts);
    }
    setBytes(state);
}

void treeOurs(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state)
    {
        // The creator is built and destroyed within the timed part, like the baseline's parser.
        XMLNodeCreator creator;
        if (creator.parse(text.data(), static_cast<int>(text.size()), true) != 1)
        {
            state.SkipWithError("the tree builder refused the document");
        }
        std::unique_ptr<XMLNode> root(creator.getRoot());
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming(); // deleting the tree is the caller's business, not parsing
        root.reset();
        state.ResumeTiming();
    }
    setBytes(state);
}

// The stream form reads 256-byte blocks; its baseline is the same blocking into bare Expat.
void treeStreamBaseline(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Copying the document into the stream is timed here and in the counterpart alike.
        std::istringstream input(document());
        Counts counts;
        XML_Parser parser = countingParser(counts);
        char block[256];
        while (input.good())
        {
            // The read that meets the end clears good() and so ends the loop; gcount() then tells
            // how many bytes of the block are valid, 0 when the size is a multiple of 256.
            input.read(block, sizeof block);
            XML_Parse(parser, block, static_cast<int>(input.gcount()), XML_FALSE);
        }
        // The end is known only after the loop, so an empty final block closes the document. An
        // Expat error is sticky: one raised by a block above shows in this result too.
        if (XML_Parse(parser, block, 0, XML_TRUE) != XML_STATUS_OK)
        {
            state.SkipWithError("Expat refused the document");
        }
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(counts);
    }
    setBytes(state);
}

void treeStreamOurs(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::istringstream input(document());
        XMLNodeCreator creator;
        if (creator.parse(input) != 1)
        {
            state.SkipWithError("the tree builder refused the document");
        }
        std::unique_ptr<XMLNode> root(creator.getRoot());
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    setBytes(state);
}

// The file reader reads 512-byte blocks; so does its baseline.
void handlersBaseline(benchmark::State& state)
{
    const std::string& path = documentFile();
    for (auto _ : state)
    {
        std::FILE* file = std::fopen(path.c_str(), "r");
        Counts counts;
        XML_Parser parser = countingParser(counts);
        char block[512];
        for (;;)
        {
            const std::size_t count = std::fread(block, 1, sizeof block, file);
            // A short block marks the end. A size that is a multiple of 512 gives one more read of
            // 0 bytes, which then serves as the final block.
            const bool last = count < sizeof block;
            if (XML_Parse(parser, block, static_cast<int>(count), last) != XML_STATUS_OK)
            {
                state.SkipWithError("Expat refused the document");
                // Leaves only the block loop, so the parser and the file are still released below.
                break;
            }
            if (last)
            {
                break;
            }
        }
        XML_ParserFree(parser);
        std::fclose(file);
        benchmark::DoNotOptimize(counts);
    }
    setBytes(state);
}

// A reader for every agent, as configuration readers are used: each section recorded, read, dropped.
class AgentHandler : public XMLHandler
{
public:
    AgentHandler() : XMLHandler("/world/AgentNode") {}
    ~AgentHandler() override = default;

    long fields = 0;

protected:
    void setData() override
    {
        const std::string path = "/world/AgentNode/Component/field";
        const int count = getTagCount(path);
        // An agent has 3 fields in its first component and 1 in its second, all at this path and
        // all with a value, so reading every agent once brings the counter to 4 x 60000 = 240000.
        for (int i = 0; i < count; ++i)
        {
            std::string value;
            if (getAttributeString(path, "value", value, i))
            {
                ++fields;
            }
        }
    }
};

// One reader at the root records the whole document before it reads it.
class WorldHandler : public XMLHandler
{
public:
    WorldHandler() : XMLHandler("/world") {}
    ~WorldHandler() override = default;

    int agents = 0;

protected:
    // Assigns rather than adds, since one recording holds the whole world with its 60000 agents.
    void setData() override { agents = getTagCount("/world/AgentNode"); }
};

template <typename Handler> void handlersOurs(benchmark::State& state)
{
    const std::string& path = documentFile();
    for (auto _ : state)
    {
        // Declared before the reader, so the reader, which is given its address, is destroyed
        // first. A new handler per iteration also starts its counter at 0.
        Handler handler;
        XMLReader reader;
        reader.registerHandler(&handler);
        if (!reader.parse(path))
        {
            state.SkipWithError("the reader refused the document");
        }
        benchmark::DoNotOptimize(handler);
    }
    setBytes(state);
}

} // namespace

// The two names of a pair share the part before the slash. One iteration covers some 30 MB, hence
// milliseconds as the unit and at least a second of running to gather more iterations.
BENCHMARK(treeBaseline)->Name("tree_buffer/baseline")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(treeOurs)->Name("tree_buffer/ours")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(treeStreamBaseline)->Name("tree_stream/baseline")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(treeStreamOurs)->Name("tree_stream/ours")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(handlersBaseline)->Name("handlers_per_agent/baseline")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_TEMPLATE(handlersOurs, AgentHandler)
    ->Name("handlers_per_agent/ours")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
// The per-agent baseline's function under a second name, so that this pair has a baseline of its
// own over the same file and block size.
BENCHMARK(handlersBaseline)
    ->Name("handler_whole_document/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_TEMPLATE(handlersOurs, WorldHandler)
    ->Name("handler_whole_document/ours")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// Takes the place of the library's stock main so that the run goes through runWithRatios, whose
// result becomes the exit status.
int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(argc, argv);
}
