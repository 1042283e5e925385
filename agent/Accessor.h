// Typed access by name to the fields of components, with the text form agent XML uses.
#pragma once

#include <charconv>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>

namespace quorvis
{
namespace agent
{

// Access to one field of any object of one component class. `object` is the component as handed
// out in AccessorWithObject; value pointers must point at the field's exact type.
class AbstractAccessor
{
public:
    virtual ~AbstractAccessor() = default;
    virtual void setAsString(void* object, const std::string& text) = 0;
    virtual std::string getAsString(void* object) = 0;
    virtual void setValue(void* object, const void* value) = 0;
    virtual void getValue(void* object, void* value) = 0;
};

// Logs that a field's text held no number; the field keeps its value.
void reportUnreadableNumber(const std::string& text);

// The stream's default text (six significant digits: "70", "2.5", "0.0001", "1e+06") when that reads back
// to exactly the value, else the fewest further digits that do.
template <class T> std::string formatExactly(T value)
{
    static_assert(std::is_floating_point<T>::value, "for floating-point values");
    char buffer[64];
    for (int precision = 6;; ++precision)
    {
        const std::to_chars_result written =
            std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, precision);
        T back{};
        std::from_chars(buffer, written.ptr, back);
        if (back == value || value != value || precision >= std::numeric_limits<T>::max_digits10)
            return std::string(buffer, written.ptr);
    }
}

// Text form of field values: bool as "true"/"false" (only "true" reads as true), integers by stream
// insertion, floating-point values by formatExactly, all numbers read by stream extraction, strings
// unchanged.
template <class T> struct FieldText
{
    static std::string format(const T& value)
    {
        if constexpr (std::is_floating_point<T>::value)
        {
            return formatExactly(value);
        }
        else
        {
            std::ostringstream os;
            os << value;
            return os.str();
        }
    }
    // False, leaving `value` alone, when the text does not begin with a number.
    static bool parse(const std::string& text, T& value)
    {
        std::istringstream is(text);
        T read{};
        if (!(is >> read))
            return false;
        value = read;
        return true;
    }
};

template <> struct FieldText<bool>
{
    static std::string format(bool value) { return value ? "true" : "false"; }
    static bool parse(const std::string& text, bool& value)
    {
        value = text == "true";
        return true;
    }
};

template <> struct FieldText<std::string>
{
    static std::string format(const std::string& value) { return value; }
    static bool parse(const std::string& text, std::string& value)
    {
        value = text;
        return true;
    }
};

// Access to a field of type T; setValue<T> on a component finds fields of exactly this T.
template <class T> class Accessor : public AbstractAccessor
{
public:
    void setAsString(void* object, const std::string& text) override
    {
        T value = *getPointer(object);
        if (FieldText<T>::parse(text, value))
            assignValue(object, value);
        else
            reportUnreadableNumber(text);
    }
    std::string getAsString(void* object) override { return FieldText<T>::format(*getPointer(object)); }
    void setValue(void* object, const void* value) override
    {
        assignValue(object, *static_cast<const T*>(value));
    }
    void getValue(void* object, void* value) override { *static_cast<T*>(value) = *getPointer(object); }

    virtual void assignValue(void* object, const T& value) { *getPointer(object) = value; }
    // The field inside `object`.
    virtual T* getPointer(void* object) = 0;
};

// The field `member` of class C: the object handed in must be a C (as C's getAccessor hands it out).
template <class C, class T> class FieldAccessor : public Accessor<T>
{
public:
    explicit FieldAccessor(T C::*member) : member(member) {}
    T* getPointer(void* object) override { return &(static_cast<C*>(object)->*member); }

private:
    T C::*member;
};

// What getAccessor answers: both null when no class in the chain knows the field.
struct AccessorWithObject
{
    AbstractAccessor* accessor = nullptr;
    void* object = nullptr;
};

// A class's table of named fields, in ascending name order. Tables and accessors live for the process.
using AccessorMap = std::map<std::string, AbstractAccessor*>;

// Adds the field `member` of C under `name`; call from C's initAccessors.
template <class C, class T> void addField(AccessorMap& table, const std::string& name, T C::*member)
{
    table[name] = new FieldAccessor<C, T>(member);
}

} // namespace agent
} // namespace quorvis
