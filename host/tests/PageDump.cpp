// Prints the terrain pages of a recording or a terrain state file, one line per page PDU, for the
// end-to-end tests to compare stations' terrain:
//   height MS NUMBER X Y Z SCALE ROWS COLS CODE...
//   soil MS NUMBER X Y Z ROWS COLS
// MS is the record's time in milliseconds after the first, NUMBER the PDU number of a page sent in parts,
// X Y Z the south-west corner, and the codes the scaled heights, row-major.
// Other PDUs are skipped. Exits 1, with the reason on stderr, when the file cannot be read or holds a
// datagram the PDU library refuses or damage after its last record.
#include "platform/pdu/DIS_Logger_Playback.h"
#include "platform/pdu/KException.h"
#include "platform/pdu/PDU_Factory.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "platform/pdu/Soil_Attribute_Map_PDU.h"

#include <cstdio>
#include <iostream>
#include <memory>

namespace
{

void printPage(const char* kind, KDIS::KUINT64 timeStampMs, const KDIS::PDU::Terrain_Page_PDU& page)
{
    const KDIS::DATA_TYPE::WorldCoordinates& corner = page.GetSouthWestCorner();
    std::printf("%s %llu %u %.17g %.17g %.17g", kind, static_cast<unsigned long long>(timeStampMs),
                unsigned(page.GetPduNumber()), corner.GetX(), corner.GetY(), corner.GetZ());
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: quorvis_page_dump RECORDING\n";
        return 2;
    }
    try
    {
        KDIS::UTILS::DIS_Logger_Playback player(argv[1], 0);
        const KDIS::UTILS::PDU_Factory factory;
        while (!player.EndOfLogReached())
        {
            KDIS::KUINT64 timeStamp = 0;
            KDIS::KDataStream stream(KDIS::Big_Endian);
            player.GetNextPDU(timeStamp, stream);
            const std::unique_ptr<KDIS::PDU::Header> pdu = factory.Decode(stream);
            if (const auto* heights = dynamic_cast<const KDIS::PDU::Scaled_Height_Map_PDU*>(pdu.get()))
            {
                printPage("height", timeStamp, *heights);
                std::printf(" %.9g %u %u", double(heights->GetScale()), unsigned(heights->GetNumberOfRows()),
                            unsigned(heights->GetNumberOfCols()));
                for (const KDIS::KUINT16 code : heights->GetHeights())
                    std::printf(" %u", unsigned(code));
                std::printf("\n");
            }
            else if (const auto* soil = dynamic_cast<const KDIS::PDU::Soil_Attribute_Map_PDU*>(pdu.get()))
            {
                printPage("soil", timeStamp, *soil);
                std::printf(" %u %u\n", unsigned(soil->GetNumberOfRows()), unsigned(soil->GetNumberOfCols()));
            }
        }
        if (!player.GetDamage().empty())
        {
            std::cerr << argv[1] << ": " << player.GetDamage() << "\n";
            return 1;
        }
    }
    catch (const KDIS::KException& error)
    {
        std::cerr << argv[1] << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
