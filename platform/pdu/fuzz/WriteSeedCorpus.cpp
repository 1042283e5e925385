// Writes one well-formed PDU of every class into the folder given, as the fuzzer's starting corpus.
#include "SamplePdus.h"

#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    using namespace samples;
    const KDIS::KDataStream pdus[] = {
        entityState().Encode(),          detonation().Encode(),     startResume().Encode(),
        stopFreeze().Encode(),           actionRequest().Encode(),  actionResponse().Encode(),
        actionRequestR().Encode(),       eventReportR().Encode(),   comment().Encode(),
        environmentalProcess().Encode(), heightPage(5, 3).Encode(), soilPage(3, 2, 2).Encode()};
    int i = 0;
    for (const auto& pdu : pdus)
    {
        std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(i++),
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(pdu.GetBuffer().data()),
                  std::streamsize(pdu.GetBufferSize()));
        if (!out)
            return 1;
    }
    return 0;
}
