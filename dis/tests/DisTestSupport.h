// Decoding what the endpoint sent, and a fixture that destroys the endpoint after each test.
#pragma once

#include "dis/DISInterface.h"
#include "dis/testsupport/LoopbackDis.h"
#include "dis/testsupport/UdpPeer.h"
#include "platform/pdu/PDU_Factory.h"

#include <gtest/gtest.h>

namespace distest
{

// The bytes are handed to the factory as KOCTETs, and the result comes back as the base Header, so
// callers that need fields use decodeAs.
inline std::unique_ptr<KDIS::PDU::Header> decode(const testsupport::Datagram& d)
{
    return KDIS::UTILS::PDU_Factory().Decode(reinterpret_cast<const KDIS::KOCTET*>(d.bytes.data()),
                                             d.bytes.size());
}

// A wrong type marks the test as failed but returns null instead of stopping it, so the caller
// must check the pointer before using it.
template <class T> std::unique_ptr<T> decodeAs(const testsupport::Datagram& d)
{
    auto pdu = decode(d);
    T* typed = dynamic_cast<T*>(pdu.get());
    EXPECT_NE(typed, nullptr) << "received PDU of type " << unsigned(pdu->GetPDUType());
    if (!typed)
        return nullptr;
    // Ownership moves to the typed pointer only after the cast succeeded; without the release,
    // both pointers would delete the object.
    pdu.release();
    return std::unique_ptr<T>(typed);
}

class EndpointTest : public ::testing::Test
{
protected:
    void TearDown() override { quorvis::dis::DISInterface::kill(); }
};

} // namespace distest
