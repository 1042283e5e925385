/*
 * Turns the entries of the munition table into two maps, one keyed by name and one ordered by
 * display name. setData walks the entries in file order and asks EntryChildren for each child's
 * text, because the reader's occurrence numbers run on across entries. A missing required child
 * drops the entry, while a missing optional one leaves zero or empty text. Numbers pass through
 * readFloat, which turns unreadable text into zero.
 */
#include "munition/Munition_XMLHandler.h"

#include "logging/Logger.h"

#include <sstream>

namespace quorvis
{
namespace xml_parser
{
QUORVIS_LOG_CATEGORY(munitionXmlCategory, "munition.xml");

namespace
{
// The reader numbers elements per path across the whole file. This finds, for one entry, the occurrence
// index of each child it really has, by counting the same children of the entries before it.
class EntryChildren
{
public:
    EntryChildren(const XMLHandler& handler, std::string entryPath)
        : handler(handler), entryPath(std::move(entryPath))
    {
    }

    // Moves to entry `index`; entries must be visited in order from 0.
    void select(int index)
    {
        // Adds what the entry being left contributed, for the children asked about so far. This
        // runs before current moves on; skipping an index would lose the counts of the entries
        // jumped over.
        for (auto& seen : seenBefore)
            seen.second += handler.getNumChildTagsWithName(entryPath, seen.first, current);
        current = index;
    }

    // The text of this entry's first `child` element; false when the entry has none.
    bool text(const std::string& child, std::string& value)
    {
        auto it = seenBefore.find(child);
        if (it == seenBefore.end())
        {
            // First request for this child: count it in all earlier entries, including those
            // dropped before anyone asked for it. If entry 0 has no displayName and entry 1 has
            // one, the count at entry 1 is 0, so its text is occurrence 0.
            int before = 0;
            for (int i = 0; i < current; ++i)
                before += int(handler.getNumChildTagsWithName(entryPath, child, i));
            it = seenBefore.emplace(child, before).first;
        }
        // Without this test the stored index would point at the next entry's element.
        if (handler.getNumChildTagsWithName(entryPath, child, current) == 0)
            return false;
        return handler.getData(entryPath + "/" + child, value, it->second);
    }

private:
    const XMLHandler& handler;
    std::string entryPath;
    int current = 0;
    std::map<std::string, int> seenBefore;
};

// As a standard input stream reads a float: leading whitespace skipped, trailing text ignored.
bool parseFloat(const std::string& text, float& value)
{
    std::istringstream in(text);
    float parsed;
    if (!(in >> parsed))
        return false;
    // The caller's value changes only on success. "12kg" gives 12; "abc", empty text or a number
    // too large for a float fails.
    value = parsed;
    return true;
}

float readFloat(const std::string& text, const char* element)
{
    float value = 0.0f;
    if (!parseFloat(text, value))
    {
        QUORVIS_LOG(munitionXmlCategory, LEVEL_ERROR,
                    "Error parsing " << element << " \"" << text << "\" as float\n");
        // Unreadable text does not drop the entry: it stays in the table with 0 for this value.
        return 0.0f;
    }
    return value;
}
} // namespace

Munition_XMLHandler::Munition_XMLHandler(const std::string& basePath) : XMLHandler(basePath) {}

Munition_XMLHandler::~Munition_XMLHandler() = default;

void Munition_XMLHandler::setData()
{
    const std::string entryPath = getBasePath() + "/entry";
    EntryChildren children(*this, entryPath);
    const int count = getTagCount(entryPath);
    for (int i = 0; i < count; ++i)
    {
        // Must run before any continue below, so that dropped entries still advance the child
        // counts.
        children.select(i);
        std::string name;
        if (!getAttributeString(entryPath, "name", name, i))
        {
            QUORVIS_LOG(munitionXmlCategory, LEVEL_ERROR, "Entry has no name");
            continue;
        }
        std::string displayName, capability, tnt;
        if (!children.text("displayName", displayName))
        {
            QUORVIS_LOG(munitionXmlCategory, LEVEL_ERROR, "Missing munition displayName for " << name);
            continue;
        }
        if (!children.text("munitionCapability", capability))
        {
            QUORVIS_LOG(munitionXmlCategory, LEVEL_ERROR, "Missing munition capability for " << name);
            continue;
        }
        if (!children.text("poundsTNTEquivalent", tnt))
        {
            QUORVIS_LOG(munitionXmlCategory, LEVEL_ERROR, "Missing lbs TNT for " << name);
            continue;
        }
        const float pounds = readFloat(tnt, "poundsTNTEquivalent");

        // An absent element is normal here and logged at INFO; one that is present but unreadable
        // is an ERROR from readFloat. Both give 0.
        auto optionalFloat = [&](const char* element)
        {
            std::string text;
            if (!children.text(element, text))
            {
                QUORVIS_LOG(munitionXmlCategory, LEVEL_INFO, "Missing " << element << " for " << name);
                return 0.0f;
            }
            return readFloat(text, element);
        };
        const float weight = optionalFloat("weightPerContainer");
        const float volume = optionalFloat("volumePerContainer");

        auto optionalText = [&](const char* element)
        {
            std::string text;
            if (!children.text(element, text))
                QUORVIS_LOG(munitionXmlCategory, LEVEL_INFO, "Missing " << element << " for " << name);
            return text;
        };
        std::string category = optionalText("ammunitionCategoryID");
        std::string indirectFire = optionalText("indirectFireGeneralAmmunitionCategory");
        std::string casualty = optionalText("casualtyMunitionCategory");

        // The display name comes before the name, and the neighbouring arguments are all strings,
        // so a swapped pair would still compile.
        const munition::Munition record(displayName, name, capability, category, indirectFire, casualty,
                                        weight, volume, pounds);
        disNameToMunition[name] = record;
        // Assigning through an existing key replaces only the name, not the key's record. If a
        // name appears again with another display name, the older display name also stays in this
        // map.
        munitionToDisName[record] = name;
    }
}

} // namespace xml_parser
} // namespace quorvis
