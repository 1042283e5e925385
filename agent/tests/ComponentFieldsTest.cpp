// Components of a library loaded by name: registration, typed fields as text, the accessor chain.
#include "agent/Component.h"
#include "agent/SimObjectDB.h"
#include "agent/SimObjectFactory.h"
#include "agent/tests/LogCapture.h"
#include "agent/tests/TestComponentLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace quorvis::agent;
using quorvis::agent::test::loadTestComponentLibrary;
using quorvis::agent::test::LogCapture;

namespace
{

// Creates components by class name from a library loaded at run time, then checks what their typed
// fields accept and give back as text, through setValue and through raw accessors. The field tests
// start from make(), which loads the library first because a class can be created only once its
// library has registered it. The registration test expects the opposite starting point, so it must
// run before anything else in the process loads the library. The last tests turn to the registry,
// which outlives each test and keeps whatever was registered.
std::unique_ptr<Component> make(const std::string& className)
{
    EXPECT_TRUE(loadTestComponentLibrary());
    std::unique_ptr<Component> component(Component::createComponent(className));
    EXPECT_NE(component, nullptr) << className;
    return component;
}

TEST(ComponentLibrary, RegistersItsClassesWhenLoaded)
{
    SimObjectDB* registry = SimObjectDB::instance();
    std::unique_ptr<SimObject> before(registry->createObject("AllFieldsComponent"));
    EXPECT_EQ(before, nullptr) << "nothing registers the class before its library loads";

    ASSERT_TRUE(loadTestComponentLibrary());
    std::unique_ptr<SimObject> after(registry->createObject("AllFieldsComponent"));
    ASSERT_NE(after, nullptr);
    EXPECT_STREQ(after->getClassName(), "AllFieldsComponent");

    // A class that is no component and a name nobody registered give the same null, so a caller
    // cannot tell the two failures apart by the result.
    EXPECT_EQ(Component::createComponent("PlainSimObject"), nullptr) << "registered, but no component";
    EXPECT_EQ(Component::createComponent("NeverRegistered"), nullptr);
}

TEST(ComponentFields, TextConversionsByType)
{
    // One row writes text to field and expects readBack. The rows share one component, so a write
    // that was ignored would show the value left by an earlier row.
    struct Case
    {
        const char* field;
        const char* text;
        const char* readBack;
    };
    // "True" follows a row that set flag to true, so reading "false" shows that other text writes
    // false and does not keep the old value. For numbers, parsing skips leading blanks and stops
    // at the first foreign character (" 42abc" gives 42), and -1 wraps in the unsigned mask to
    // 4294967295. The float gain cannot hold 16777217 (2^24 + 1) and gives 16777216, while the
    // double mass keeps 17 digits.
    const Case cases[] = {
        {"flag", "true", "true"},
        {"flag", "True", "false"},
        {"flag", "TRUE", "false"},
        {"flag", "1", "false"},
        {"flag", "yes", "false"},
        {"flag", "true ", "false"},
        {"count", " 42abc", "42"},
        {"count", "-7", "-7"},
        {"mask", "-1", "4294967295"},
        {"gain", "70", "70"},
        {"gain", "2.5", "2.5"},
        {"gain", "0.0001", "0.0001"},
        {"gain", "12000", "12000"},
        {"mass", "1234567", "1234567"},
        {"gain", "1e6", "1e+06"},
        {"gain", "0.1", "0.1"},
        {"gain", "16777217", "16777216"},
        {"mass", "0.30000000000000004", "0.30000000000000004"},
        {"mass", "123456.789012345", "123456.789012345"},
        {"mass", "-2.5e-300", "-2.5e-300"},
        {"label", " a & <b> \"c\" ", " a & <b> \"c\" "},
    };
    std::unique_ptr<Component> component = make("AllFieldsComponent");
    for (const Case& c : cases)
    {
        component->setAsString(c.field, c.text);
        EXPECT_EQ(component->getAsString(c.field), c.readBack) << c.field << " from '" << c.text << "'";
    }
}

TEST(ComponentFields, TextWithoutANumberKeepsTheFieldAndWarns)
{
    std::unique_ptr<Component> component = make("AllFieldsComponent");
    // Both fields first get values other than zero, so keeping the old value can be told from a
    // reset.
    component->setAsString("count", "12");
    component->setAsString("gain", "0.5");
    // Capture starts after the valid writes; the two warnings expected below therefore belong to
    // the two failed ones.
    LogCapture log;
    component->setAsString("count", "twelve");
    component->setAsString("gain", "");
    EXPECT_EQ(component->getAsString("count"), "12");
    EXPECT_EQ(component->getAsString("gain"), "0.5");
    EXPECT_EQ(log.messages("agent", quorvis::logging::LEVEL_WARN).size(), 2u);
}

TEST(ComponentFields, SetValueNeedsTheExactFieldType)
{
    std::unique_ptr<Component> component = make("AllFieldsComponent");
    // The argument's own type decides: 1.5f is a float and matches gain, whereas the double and
    // the int below are dropped without conversion, even though 3 would fit exactly.
    component->setValue("gain", 1.5f);
    EXPECT_EQ(component->getAsString("gain"), "1.5");
    component->setValue("gain", 2.5); // double into a float field
    component->setValue("gain", 3);   // int into a float field
    EXPECT_EQ(component->getAsString("gain"), "1.5");

    // setValue returns the component it was called on, which lets calls be chained, and a string
    // literal is accepted for a std::string field.
    EXPECT_EQ(component->setValue("label", "x.osg"), component.get());
    EXPECT_EQ(component->getAsString("label"), "x.osg");
    component->setValue("gain", "9"); // text reaches std::string fields only
    EXPECT_EQ(component->getAsString("gain"), "1.5");

    component->setValue("count", 5u); // unsigned into an int field
    component->setValue("mask", 5u);
    EXPECT_EQ(component->getAsString("count"), "0");
    EXPECT_EQ(component->getAsString("mask"), "5");

    // getAccessor pairs the accessor with the object it must be applied to. Values pass by address
    // here, so both variables are double, the type of mass.
    const AccessorWithObject mass = component->getAccessor("mass");
    ASSERT_NE(mass.accessor, nullptr);
    const double value = 6.25;
    mass.accessor->setValue(mass.object, &value);
    double out = 0;
    mass.accessor->getValue(mass.object, &out);
    EXPECT_EQ(out, 6.25);
}

TEST(ComponentFields, ChainReachesBaseFieldsAndOwnFieldsHideThem)
{
    std::unique_ptr<Component> derived = make("DerivedFieldsComponent");
    std::list<std::string> names;
    derived->getFieldNames(names);
    // Names are listed from the base class down and a hidden name is not removed, so "shadowed"
    // appears twice. Lookup by name runs the other way and finds the derived field first.
    EXPECT_EQ(names, (std::list<std::string>{"b", "shadowed", "a", "shadowed"}));

    std::ostringstream printed;
    derived->printValues(printed);
    EXPECT_EQ(printed.str(), "b=true,shadowed=1,a=1.5,shadowed=derived,");

    derived->setAsString("b", "false");
    derived->setAsString("shadowed", "text");
    EXPECT_EQ(derived->getAsString("b"), "false");
    EXPECT_EQ(derived->getAsString("shadowed"), "text");
    // The search stops at the derived string field even though its type does not match. The int is
    // dropped and does not travel on to the base field of that name.
    derived->setValue("shadowed", 99); // the base int is hidden
    EXPECT_EQ(derived->getAsString("shadowed"), "text");
}

TEST(ComponentFields, UnknownFieldsAnswerNothingAndChangeNothing)
{
    std::unique_ptr<Component> component = make("AllFieldsComponent");
    // An unknown name yields a pair of nulls, so the accessor must be checked before use.
    const AccessorWithObject none = component->getAccessor("nope");
    EXPECT_EQ(none.accessor, nullptr);
    EXPECT_EQ(none.object, nullptr);
    component->setAsString("nope", "1");
    component->setValue("nope", 1.0f);
    EXPECT_EQ(component->getAsString("nope"), "");

    std::unique_ptr<Component> plain = make("BaseFieldsComponent");
    std::ostringstream printed;
    plain->printValues(printed);
    EXPECT_EQ(printed.str(), "b=true,shadowed=1,");
}

// Counts how often the registry asks it for an object, and makes that object through the
// component's own class name, not the name the factory is registered under.
struct CountingFactory : SimObjectFactory
{
    // Only the pointer is stored, so the text must outlive the factory; the string literals used
    // below do.
    explicit CountingFactory(const char* className) : className(className) {}
    SimObject* create() override
    {
        ++made;
        return Component::createComponent(className);
    }
    const char* className;
    int made = 0;
};

TEST(SimObjectDB, LaterRegistrationReplacesTheEarlier)
{
    ASSERT_TRUE(loadTestComponentLibrary());
    // The registry keeps the pointers for the process.
    static CountingFactory first("AllFieldsComponent");
    static CountingFactory second("BaseFieldsComponent");
    SimObjectDB::instance()->registerFactory(&first, "Twice");
    SimObjectDB::instance()->registerFactory(&second, "Twice");
    std::unique_ptr<SimObject> made(SimObjectDB::instance()->createObject("Twice"));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getClassName(), "BaseFieldsComponent");
    // The replaced factory is not asked at all, not even as a fallback.
    EXPECT_EQ(first.made, 0);
    EXPECT_EQ(second.made, 1);
}

TEST(SimObjectDB, DocumentsBuildNoObject)
{
    // A well-formed document naming a registered class and a truncated one both end in null.
    std::istringstream valid("<Component class=\"AllFieldsComponent\"/>");
    EXPECT_EQ(SimObjectDB::instance()->createObjectFromXML(valid), nullptr);
    std::istringstream broken("<Component");
    EXPECT_EQ(SimObjectDB::instance()->createObjectFromXML(broken), nullptr);
}

} // namespace
