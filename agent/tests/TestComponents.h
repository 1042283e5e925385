// Component classes of a library loaded by name in the tests, reached only through the registry.
#pragma once

#include "agent/Component.h"
#include "agent/ComponentFields.h"

#include <string>

namespace quorvis
{
namespace agent
{
namespace test
{

// One field of every type the system's components use.
class AllFieldsComponent : public Component
{
public:
    const char* getClassName() override { return "AllFieldsComponent"; }
    QUORVIS_COMPONENT_FIELDS(AllFieldsComponent);

    bool flag = false;
    int count = 0;
    unsigned int mask = 0;
    float gain = 0.0f;
    double mass = 0.0;
    std::string label;
};

class BaseFieldsComponent : public Component
{
public:
    const char* getClassName() override { return "BaseFieldsComponent"; }
    QUORVIS_COMPONENT_FIELDS(BaseFieldsComponent);

    bool b = true;
    int shadowed = 1;
};

// Its "shadowed" hides the base class's field of that name.
class DerivedFieldsComponent : public BaseFieldsComponent
{
public:
    const char* getClassName() override { return "DerivedFieldsComponent"; }
    QUORVIS_COMPONENT_FIELDS(DerivedFieldsComponent);

    float a = 1.5f;
    std::string shadowed = "derived";
};

// Registered, but no component.
class PlainSimObject : public SimObject
{
public:
    const char* getClassName() override { return "PlainSimObject"; }
};

} // namespace test
} // namespace agent
} // namespace quorvis
