// Re-applies the vehicle's agent file to its agent when "/" is pressed, so edited fields take effect.
#pragma once

#include "agent/Component.h"
#include "agent/ComponentFields.h"

#include <string>

namespace quorvis
{
namespace components
{

// Registered as "XmlReloader". On UPDATE, in the frame in which the key "/" went down, reads
// "modelDirectory" + "/agent.xml" and applies it to the agent (AgentNode::modifyWithXml): fields of named
// components are set in place, missing parts are added. A file that cannot be opened is reported with a
// WARN naming its path and changes nothing.
class XmlReloader : public agent::Component
{
public:
    XmlReloader() = default;

    const char* getClassName() override { return "XmlReloader"; }
    void update() override;

    QUORVIS_COMPONENT_FIELDS(XmlReloader);

private:
    std::string modelDirectory;
};

} // namespace components
} // namespace quorvis
