// Configuring the endpoint singleton from a "/config/dis" text, on loopback ports of the test's own.
#pragma once

#include "dis/DISInterface.h"
#include "dis/testsupport/UdpPeer.h"
#include "platform/pdu/PDU_Factory.h"
#include "xml_parser/XMLReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace distest
{

// Builds a fresh endpoint and reads `configuration` (the whole file text) into it.
inline quorvis::dis::DISInterface* configure(const std::string& configuration)
{
    quorvis::dis::DISInterface::kill();
    auto* dis = quorvis::dis::DISInterface::instance();
    const std::string file = "dis_test_config." + std::to_string(::getpid()) + ".xml";
    std::ofstream(file, std::ios::trunc) << configuration;
    quorvis::xml_parser::XMLReader reader;
    reader.registerHandler(&dis->getXMLHandler());
    EXPECT_TRUE(reader.parse(file));
    return dis;
}

// DIS on, sending to 127.0.0.1:sendPort and receiving on recvPort, with the given extra attributes.
inline quorvis::dis::DISInterface* configureLoopback(int sendPort, int recvPort,
                                                     const std::string& extra = "")
{
    return configure("<config><dis enabled=\"true\" subnet=\"127.0.0.1\" send_port=\"" +
                     std::to_string(sendPort) + "\" recv_port=\"" + std::to_string(recvPort) + "\" " + extra +
                     "/></config>");
}

inline std::unique_ptr<KDIS::PDU::Header> decode(const testsupport::Datagram& d)
{
    return KDIS::UTILS::PDU_Factory().Decode(reinterpret_cast<const KDIS::KOCTET*>(d.bytes.data()),
                                             d.bytes.size());
}

template <class T> std::unique_ptr<T> decodeAs(const testsupport::Datagram& d)
{
    auto pdu = decode(d);
    T* typed = dynamic_cast<T*>(pdu.get());
    EXPECT_NE(typed, nullptr) << "received PDU of type " << unsigned(pdu->GetPDUType());
    if (!typed)
        return nullptr;
    pdu.release();
    return std::unique_ptr<T>(typed);
}

class EndpointTest : public ::testing::Test
{
protected:
    void TearDown() override { quorvis::dis::DISInterface::kill(); }
};

} // namespace distest
