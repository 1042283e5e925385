// Malformed input is refused with a KException and never read past.
#include "SamplePdus.h"
#include "platform/pdu/PDU_Factory.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace KDIS;

// Returns a copy, because the stream that owns the buffer is a temporary.
std::vector<KUINT8> bytesOf(const PDU::Header& pdu)
{
    return pdu.Encode().GetBuffer();
}

// Patches the header's length field, bytes 8 and 9, high byte first. A length of 100 becomes 0x00,
// 0x64.
void setLength(std::vector<KUINT8>& b, std::size_t length)
{
    b[8] = KUINT8(length >> 8);
    b[9] = KUINT8(length);
}

// Overwrites four bytes in network order: i = 0 stores bits 31 to 24, i = 3 the lowest eight. The
// caller must keep at + 3 inside the vector.
void put32(std::vector<KUINT8>& b, std::size_t at, KUINT32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = KUINT8(v >> (24 - 8 * i));
}

// Decodes from a heap copy of exactly the bytes, so that AddressSanitizer sees any read beyond them.
void expectRefused(const std::vector<KUINT8>& bytes)
{
    std::unique_ptr<KOCTET[]> exact(new KOCTET[bytes.size() ? bytes.size() : 1]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    EXPECT_THROW(UTILS::PDU_Factory().Decode(exact.get(), bytes.size()), KException);
}

// One malformed input. The function starts from a fresh, well-formed sample, so damage done for
// one case cannot leak into another.
struct BadCase
{
    const char* name;
    std::function<std::vector<KUINT8>()> make;
};

TEST(PduBadInput, EveryMalformedDatagramIsRefused)
{
    using namespace samples;
    const BadCase cases[] = {
        {"empty", [] { return std::vector<KUINT8>(); }},
        {"half a header", [] { return std::vector<KUINT8>(7, 1); }},
        {"entity state cut off",
         []
         {
             auto b = bytesOf(entityState());
             // 100 of 176 bytes remain, while the length field still says 176.
             b.resize(100);
             return b;
         }},
        {"cut off with its length field patched to match",
         []
         {
             auto b = bytesOf(entityState());
             b.resize(100);
             // Field and buffer now agree on 100, so a length comparison passes. The refusal has
             // to come from the body, whose fixed part alone reaches byte 144.
             setLength(b, 100);
             return b;
         }},
        {"length field larger than the bytes",
         []
         {
             auto b = bytesOf(stopFreeze());
             setLength(b, b.size() + 8);
             return b;
         }},
        {"length field smaller than the bytes",
         []
         {
             auto b = bytesOf(stopFreeze());
             setLength(b, b.size() - 4);
             return b;
         }},
        {"length field below the header size",
         []
         {
             auto b = bytesOf(comment());
             setLength(b, 4);
             return b;
         }},
        {"trailing bytes behind a whole PDU",
         []
         {
             auto b = bytesOf(stopFreeze());
             b.resize(b.size() + 8);
             // The field says 48 and 48 bytes are there, but a Stop/Freeze ends at 40. Only a
             // check for leftover bytes after the body catches this.
             setLength(b, b.size());
             return b;
         }},
        {"more articulation parameters than bytes",
         []
         {
             auto b = bytesOf(entityState());
             // Byte 19 is the parameter count. Nine parameters of 16 bytes need 144 bytes, and 32
             // are present.
             b[19] = 9;
             return b;
         }},
        {"variable datum longer than the PDU",
         []
         {
             auto b = bytesOf(comment());
             // Offset 36 holds the datum's length in bits. 0xFFFFFFF0 bits are about 512 MB, and
             // rounding that up to a multiple of 64 in 32-bit arithmetic would wrap to a small
             // number.
             put32(b, 36, 0xFFFFFFF0u);
             return b;
         }},
        {"a billion fixed datums",
         []
         {
             auto b = bytesOf(actionRequest());
             // At 8 bytes a datum this asks for 8,000,000,000 bytes, a product that does not fit
             // 32 bits.
             put32(b, 32, 1000000000u);
             return b;
         }},
        {"environment record count past the bytes",
         []
         {
             auto b = bytesOf(environmentalProcess());
             // This is the high byte of the 16-bit record count: 2 becomes 0x7F02, or 32514
             // records.
             b[28] = 0x7F;
             return b;
         }},
        {"environment record length past the bytes",
         []
         {
             auto b = bytesOf(environmentalProcess());
             // The second record starts at byte 40, after the 32 fixed bytes and an 8-byte first
             // record. Its length field becomes 65528, more than the PDU holds.
             b[44] = 0xFF;
             b[45] = 0xF8;
             return b;
         }},
        {"height count past the bytes",
         []
         {
             auto b = bytesOf(heightPage());
             put32(b, 88, 0x40000000u);
             return b;
         }},
        {"heights fewer than rows x columns",
         []
         {
             auto pdu = heightPage();
             // The list is consistent in itself, with 100 heights and a matching count. Only the
             // comparison with 17 x 17 = 289 posts can refuse it.
             pdu.SetHeights(std::vector<KUINT16>(100, 1));
             return bytesOf(pdu);
         }},
        {"rows grown behind the heights' back",
         []
         {
             auto b = bytesOf(heightPage());
             // Rows go from 17 to 0x0111 = 273, so the grid asks for 4641 heights while 289 are
             // there.
             b[30] = 0x01;
             return b;
         }},
        {"soil segment counts not one per post",
         []
         {
             auto pdu = soilPage(5, 3, 2);
             // 5 x 3 posts need 15 counts; this gives 14.
             pdu.SetNumSegments(std::vector<KUINT8>(14, 2));
             return bytesOf(pdu);
         }},
        {"soil segment lengths not matching the counts",
         []
         {
             auto pdu = soilPage(5, 3, 2);
             // 15 posts with 2 segments each need 30 lengths; this gives 29.
             pdu.SetSegmentLengths(std::vector<KUINT16>(29, 1));
             return bytesOf(pdu);
         }},
        {"soil list count past the bytes",
         []
         {
             auto b = bytesOf(soilPage(5, 3, 2));
             put32(b, 96, 0xFFFFFFFFu);
             return b;
         }},
        {"unknown type 0",
         []
         {
             auto b = bytesOf(stopFreeze());
             b[2] = 0;
             return b;
         }},
        {"unknown type 150",
         []
         {
             auto b = bytesOf(stopFreeze());
             b[2] = 150;
             return b;
         }},
        {"datagram cut at 8192 bytes whose length field says more",
         []
         {
             auto pdu = heightPage(70, 70);
             auto b = bytesOf(pdu);
             // 4900 heights make a PDU of 9892 bytes, of which the first 8192 are kept.
             b.resize(MAX_PDU_SIZE);
             return b;
         }},
    };
    for (const BadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The input is built outside EXPECT_THROW, so an encoder that threw would fail the test
        // rather than pass as a refusal.
        expectRefused(c.make());
    }
}

TEST(PduBadInput, ClassDecodeRefusesAnotherType)
{
    // Without the factory nothing picks the class by type, so the class itself has to compare the
    // header's type with its own.
    KDataStream s = samples::stopFreeze().Encode();
    PDU::Start_Resume_PDU start;
    EXPECT_THROW(start.Decode(s), KException);
}

// A PDU followed by another in the same stream decodes from its own bytes and leaves the next one.
TEST(PduBadInput, ClassDecodeStopsAtItsLength)
{
    KDataStream s = samples::stopFreeze().Encode();
    // This overload appends, giving 40 + 44 = 84 bytes in one stream.
    samples::startResume().Encode(s);
    PDU::Stop_Freeze_PDU stop;
    stop.Decode(s);
    EXPECT_EQ(s.GetBytesRemaining(), 44u);
    PDU::Start_Resume_PDU start;
    start.Decode(s);
    EXPECT_EQ(start.GetSimulationTime().GetTimePastHour(), 7446u);
}

TEST(PduBadInput, EncodingRefusesWhatTheWireCannotCarry)
{
    // 300 x 300 heights need 180 kB: more than the 16-bit length field.
    EXPECT_THROW(samples::heightPage(300, 300).Encode(), KException);
    // CopyIntoBuffer refuses a stream larger than the buffer and copies nothing.
    KDataStream big = samples::heightPage(64, 64).Encode();
    // The 64 x 64 page is 8284 bytes: small enough for the length field, too large for this
    // buffer.
    std::vector<KOCTET> buffer(MAX_PDU_SIZE, 'x');
    EXPECT_THROW(big.CopyIntoBuffer(buffer.data(), buffer.size(), 0), KException);
    EXPECT_EQ(buffer.front(), 'x');
    KDataStream small = samples::stopFreeze().Encode();
    // The third argument moves the start. 40 bytes from position 1 overrun a size of 40, while
    // from 0 they fit exactly.
    EXPECT_THROW(small.CopyIntoBuffer(buffer.data(), 40, 1), KException);
    EXPECT_NO_THROW(small.CopyIntoBuffer(buffer.data(), 40, 0));
}

} // namespace
