// Writes the fuzzers' starting corpora: one well-formed PDU of every class into the first folder, and a
// recording of them into the second.
#include "SamplePdus.h"
#include "platform/pdu/DIS_Logger_Record.h"

#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    // Both folders must exist already, because opening an output file does not create them.
    if (argc != 3)
        return 2;
    using namespace samples;
    // Small pages keep the seeds short: 15 heights in one, 6 posts with 2 segments each in the
    // other.
    const KDIS::KDataStream pdus[] = {
        entityState().Encode(),          detonation().Encode(),     startResume().Encode(),
        stopFreeze().Encode(),           actionRequest().Encode(),  actionResponse().Encode(),
        actionRequestR().Encode(),       eventReportR().Encode(),   comment().Encode(),
        environmentalProcess().Encode(), heightPage(5, 3).Encode(), soilPage(3, 2, 2).Encode()};
    KDIS::UTILS::DIS_Logger_Record recording(std::string(argv[2]) + "/recording", false);
    KDIS::KUINT32 timeStamp = 0;
    int i = 0;
    for (const auto& pdu : pdus)
    {
        std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(i++),
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(pdu.GetBuffer().data()),
                  std::streamsize(pdu.GetBufferSize()));
        // Tested after the write, so one check covers a failed open as well as a failed write.
        if (!out)
            return 1;
        // The time stamp is raised before it is used: the records carry 10, 20 and so on up to
        // 120.
        recording.Record(timeStamp += 10, pdu);
    }
    recording.Save();
    return 0;
}
