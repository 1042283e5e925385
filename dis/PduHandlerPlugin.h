// The interface of PDU-handler plug-ins: which PDU types the endpoint is to queue for them.
#pragma once

#include <QtPlugin>

#include <set>

namespace quorvis
{
namespace dis
{
namespace plugin
{

class PduHandlerPlugin
{
public:
    virtual ~PduHandlerPlugin() = default;

    // The DIS PDU type numbers the plug-in wants queued; read when the plug-in is registered.
    virtual const std::set<int>& getPduTypes() const = 0;
};

} // namespace plugin
} // namespace dis
} // namespace quorvis

#define QUORVIS_PDU_HANDLER_PLUGIN_IID "quorvis::dis::plugin::PduHandlerPlugin"
Q_DECLARE_INTERFACE(quorvis::dis::plugin::PduHandlerPlugin, QUORVIS_PDU_HANDLER_PLUGIN_IID)
