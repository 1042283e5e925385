// A PDU-handler plug-in for the endpoint tests: asks for Entity State and Entity State Update PDUs.
#pragma once

#include "dis/PduHandlerPlugin.h"

#include <QObject>

class TestPduHandler : public QObject, public quorvis::dis::plugin::PduHandlerPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUORVIS_PDU_HANDLER_PLUGIN_IID)
    Q_INTERFACES(quorvis::dis::plugin::PduHandlerPlugin)

public:
    const std::set<int>& getPduTypes() const override { return types; }

private:
    std::set<int> types{1, 67};
};
