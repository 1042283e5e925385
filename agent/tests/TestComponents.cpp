/*
 * Fills the tables through which three test components expose their fields by name, and registers
 * those classes along with one object that is no component. Each initAccessors makes a new map and
 * ties names to pointers to members, so a field added to a class also needs a line there to be
 * reachable by name.
 */
#include "agent/tests/TestComponents.h"

namespace quorvis
{
namespace agent
{
namespace test
{

QUORVIS_DEFINE_COMPONENT_FIELDS(AllFieldsComponent, Component)
QUORVIS_DEFINE_COMPONENT_FIELDS(BaseFieldsComponent, Component)
QUORVIS_DEFINE_COMPONENT_FIELDS(DerivedFieldsComponent, BaseFieldsComponent)

void AllFieldsComponent::initAccessors(AllFieldsComponent*)
{
    _accessors = new AccessorMap;
    addField(*_accessors, "flag", &AllFieldsComponent::flag);
    addField(*_accessors, "count", &AllFieldsComponent::count);
    addField(*_accessors, "mask", &AllFieldsComponent::mask);
    addField(*_accessors, "gain", &AllFieldsComponent::gain);
    addField(*_accessors, "mass", &AllFieldsComponent::mass);
    addField(*_accessors, "label", &AllFieldsComponent::label);
}

void BaseFieldsComponent::initAccessors(BaseFieldsComponent*)
{
    _accessors = new AccessorMap;
    addField(*_accessors, "b", &BaseFieldsComponent::b);
    addField(*_accessors, "shadowed", &BaseFieldsComponent::shadowed);
}

void DerivedFieldsComponent::initAccessors(DerivedFieldsComponent*)
{
    _accessors = new AccessorMap;
    addField(*_accessors, "a", &DerivedFieldsComponent::a);
    // This entry points to the derived class's string, while the base class's entry of the same
    // name points to an int.
    addField(*_accessors, "shadowed", &DerivedFieldsComponent::shadowed);
}

QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(AllFieldsComponent);
QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(BaseFieldsComponent);
QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(DerivedFieldsComponent);
QUORVIS_REGISTER_COMPONENT(PlainSimObject);

} // namespace test
} // namespace agent
} // namespace quorvis
