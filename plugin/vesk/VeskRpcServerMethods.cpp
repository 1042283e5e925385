#include "plugin/vesk/VeskRpcServerMethods.h"

namespace quorvis
{
namespace plugin
{
namespace vesk
{

using Kind = VeskCommand::Kind;

VeskRpcServerMethod::VeskRpcServerMethod(const std::string& name, XmlRpc::XmlRpcServer& server,
                                         VeskCommandQueue& queue, Kind kind)
    : XmlRpc::XmlRpcServerMethod(name, &server), queue(queue), kind(kind)
{
}

void VeskRpcServerMethod::execute(XmlRpc::XmlRpcValue&, XmlRpc::XmlRpcValue& result)
{
    queue.push({kind, {}});
    result = "success";
}

LoadRpcServerMethod::LoadRpcServerMethod(XmlRpc::XmlRpcServer& server, VeskCommandQueue& queue)
    : VeskRpcServerMethod("load", server, queue, Kind::Resume)
{
}

PauseRpcServerMethod::PauseRpcServerMethod(XmlRpc::XmlRpcServer& server, VeskCommandQueue& queue)
    : VeskRpcServerMethod("pause", server, queue, Kind::Pause)
{
}

ResumeRpcServerMethod::ResumeRpcServerMethod(XmlRpc::XmlRpcServer& server, VeskCommandQueue& queue)
    : VeskRpcServerMethod("resume", server, queue, Kind::Resume)
{
}

StopRpcServerMethod::StopRpcServerMethod(XmlRpc::XmlRpcServer& server, VeskCommandQueue& queue)
    : VeskRpcServerMethod("stop", server, queue, Kind::Stop)
{
}

DisplayMessageRpcServerMethod::DisplayMessageRpcServerMethod(XmlRpc::XmlRpcServer& server,
                                                             VeskCommandQueue& queue)
    : VeskRpcServerMethod("displayMessage", server, queue, Kind::DisplayMessage)
{
}

void DisplayMessageRpcServerMethod::execute(XmlRpc::XmlRpcValue& params, XmlRpc::XmlRpcValue& result)
{
    // Without parameters the library leaves the parameter value unset; indexing it would make it an array.
    if (params.getType() != XmlRpc::XmlRpcValue::TypeArray || params.size() == 0)
        return;
    // Throws the library's type error, answered as a fault, when the parameter is no string.
    const std::string& text = params[0];
    queue.push({kind, text});
    result = "success";
}

} // namespace vesk
} // namespace plugin
} // namespace quorvis
