// libFuzzer target: any file given to the recording reader plays whole records and then ends, or is
// refused at opening with a KException; nothing is read past the file.
#include "platform/pdu/DIS_Logger_Playback.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string file = "playback_fuzz_input." + std::to_string(::getpid());
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    try
    {
        KDIS::UTILS::DIS_Logger_Playback player(file, 0);
        std::size_t total = 0;
        while (!player.EndOfLogReached())
        {
            KDIS::KUINT64 timeStamp;
            KDIS::KDataStream stream;
            player.GetNextPDU(timeStamp, stream);
            total += stream.GetBufferSize();
        }
        if (total > size)
            std::abort();
        KDIS::KUINT64 timeStamp;
        KDIS::KDataStream stream;
        player.GetNextPDU(timeStamp, stream);
        std::abort(); // reading past the end must throw
    }
    catch (const KDIS::KException&)
    {
    }
    return 0;
}
