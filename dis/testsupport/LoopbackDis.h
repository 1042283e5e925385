// Configuring the DIS endpoint singleton from a "/config/dis" text, on loopback ports of the test's own.
#pragma once

#include "dis/DISInterface.h"
#include "xml_parser/XMLReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

namespace testsupport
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

// DIS on, sending to 127.0.0.1:sendPort and receiving on recvPort, with the given extra attributes of the
// "dis" element; `inner` goes inside it (a "soilServer" element, say).
inline quorvis::dis::DISInterface*
configureLoopback(int sendPort, int recvPort, const std::string& extra = "", const std::string& inner = "")
{
    return configure("<config><dis enabled=\"true\" subnet=\"127.0.0.1\" send_port=\"" +
                     std::to_string(sendPort) + "\" recv_port=\"" + std::to_string(recvPort) + "\" " + extra +
                     ">" + inner + "</dis></config>");
}

} // namespace testsupport
