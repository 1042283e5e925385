// The five remote methods. Each queues its command for the main thread and answers "success".
#pragma once

#include "plugin/vesk/VeskCommandQueue.h"

#include <xmlrpcpp/XmlRpcServerMethod.h>
#include <xmlrpcpp/XmlRpcValue.h>

namespace quorvis
{
namespace plugin
{
namespace vesk
{

// Registers itself with the server under its name; runs on the server thread.
class VeskRpcServerMethod : public XmlRpc::XmlRpcServerMethod
{
public:
    void execute(XmlRpc::XmlRpcValue& params, XmlRpc::XmlRpcValue& result) override;

protected:
    VeskRpcServerMethod(const std::string& name, XmlRpc::XmlRpcServer& server, VeskCommandQueue& queue,
                        VeskCommand::Kind kind);

    VeskCommandQueue& queue;
    const VeskCommand::Kind kind;
};

// "load": the same as "resume".
class LoadRpcServerMethod : public VeskRpcServerMethod
{
public:
    LoadRpcServerMethod(XmlRpc::XmlRpcServer& server, VeskCommandQueue& queue);
};

class PauseRpcServerMethod : public VeskRpcServerMethod
{
public:
    PauseRpcServerMethod(XmlRpc::XmlRpcServer& server, VeskCommandQueue& queue);
};

class ResumeRpcServerMethod : public VeskRpcServerMethod
{
public:
    ResumeRpcServerMethod(XmlRpc::XmlRpcServer& server, VeskCommandQueue& queue);
};

class StopRpcServerMethod : public VeskRpcServerMethod
{
public:
    StopRpcServerMethod(XmlRpc::XmlRpcServer& server, VeskCommandQueue& queue);
};

// "displayMessage" (text): no parameter answers no value; a first parameter that is not a string answers
// the library's type-error fault.
class DisplayMessageRpcServerMethod : public VeskRpcServerMethod
{
public:
    DisplayMessageRpcServerMethod(XmlRpc::XmlRpcServer& server, VeskCommandQueue& queue);
    void execute(XmlRpc::XmlRpcValue& params, XmlRpc::XmlRpcValue& result) override;
};

} // namespace vesk
} // namespace plugin
} // namespace quorvis
