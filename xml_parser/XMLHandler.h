// Base of configuration readers bound to one absolute element path, such as "/config/dis".
#pragma once

#include <list>
#include <map>
#include <string>

namespace quorvis
{
namespace xml_parser
{

class XMLReader;

// While its element is open the handler records, by absolute element path P, occurrence index i (counted
// from 0 at each path since the last clear, whatever the parent) and attribute name a:
//   P      -> the index of the latest element seen at P
//   P i    -> the character data directly inside that element, whitespace included
//   P i a  -> an attribute value
// and the names of each element's children. The parts of a key are joined by a space, which no XML name
// holds, so the keys of different elements never meet; messages name an attribute as P.i.a. When its own
// element closes, the reader calls `setData`, in which a derived handler copies its values out; the
// recordings are dropped right after it returns. Elements below a path that has a handler of its own go to
// that handler; this one sees only their name.
class XMLHandler
{
public:
    explicit XMLHandler(const std::string& basePath);
    XMLHandler(const XMLHandler&) = default;
    XMLHandler& operator=(const XMLHandler&) = default;
    virtual ~XMLHandler() = 0;

    virtual std::string getBasePath() const;

    // Number of elements seen at `path`; 0 for a path never seen.
    virtual int getTagCount(const std::string& path) const;

    // Character data of the `index`-th element at `path`; false (and `data` untouched) when not recorded.
    virtual bool getData(const std::string& path, std::string& data, int index) const;

    // Child element names of the `index`-th element at `path`: all of them, or those equal to `childName`.
    virtual unsigned int getNumChildTags(const std::string& path, int index) const;
    virtual unsigned int getNumChildTagsWithName(const std::string& path, const std::string& childName,
                                                 int index) const;

protected:
    virtual void clearMap();

    // The hook of derived readers, called when the base element closes; empty here.
    virtual void setData();

public:
    // Attribute `attribute` of the `index`-th element at `path` as text; false (and `value` untouched)
    // when not recorded.
    virtual bool getAttributeString(const std::string& path, const std::string& attribute, std::string& value,
                                    int index) const;

    // Typed attribute reading: int, unsigned int, float, double, bool and std::string. True when the
    // attribute exists and converts; `value` changes only then. Numbers are read as a stream reads them
    // (leading whitespace skipped, the leading number taken); a text that holds no number, or one out of
    // range, counts as not found and is logged at WARN. Bool is true exactly for "true".
    template <typename T>
    bool getValue(const std::string& path, const std::string& attribute, T& value, int index) const
    {
        return readAttribute(path, attribute, value, index);
    }

    // The same, answering the converted value or `defaultValue` when the attribute is absent or does not
    // convert. A non-const variable as third argument selects the form above.
    template <typename T>
    T getValue(const std::string& path, const std::string& attribute, const T& defaultValue, int index) const
    {
        T value = defaultValue;
        readAttribute(path, attribute, value, index);
        return value;
    }

private:
    friend class XMLReader;

    // Recording, called by the reader for the element events inside the handler's element.
    virtual void addTagToMap(const std::string& path);
    virtual void addAttributeToMap(const std::string& path,
                                   const std::pair<std::string, std::string>& attribute);
    virtual void addDataToMap(const std::string& path, const std::string& data);
    virtual void tagStart(const std::string& path);
    virtual void tagEnd(const std::string& path);
    virtual void updateChildTags(const std::string& path, const std::string& childName);

    bool readAttribute(const std::string& path, const std::string& attribute, int& value, int index) const;
    bool readAttribute(const std::string& path, const std::string& attribute, unsigned int& value,
                       int index) const;
    bool readAttribute(const std::string& path, const std::string& attribute, float& value, int index) const;
    bool readAttribute(const std::string& path, const std::string& attribute, double& value, int index) const;
    bool readAttribute(const std::string& path, const std::string& attribute, bool& value, int index) const;
    bool readAttribute(const std::string& path, const std::string& attribute, std::string& value,
                       int index) const;
    template <typename T>
    bool readNumber(const std::string& path, const std::string& attribute, T& value, int index) const;

    std::string basePath;
    std::map<std::string, std::string> dataMap;
    std::map<std::string, std::list<std::string>> childTagMap;
};

} // namespace xml_parser
} // namespace quorvis
