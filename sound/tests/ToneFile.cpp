/*
 * Writes test input into one temporary folder, made at the first request for a path and shared by
 * later ones. Both writers get their path from testPath, so a file name used twice overwrites the
 * earlier file. The tone's sizes are computed before its header is written, so nothing needs
 * patching afterwards.
 */
#include "sound/tests/ToneFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quorvis
{
namespace sound
{
namespace test
{

namespace
{

void putLittleEndian(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

struct TestFolder
{
    TestFolder() : path((std::filesystem::temp_directory_path() / "quorvis-sound-XXXXXX").string())
    {
        // mkdtemp replaces the X characters in place, so it gets the string's own buffer.
        if (!mkdtemp(&path[0]))
        {
            std::perror("cannot make the test folder");
            std::abort();
        }
        path += "/";
    }
    ~TestFolder()
    {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

} // namespace

std::string testPath(const std::string& fileName)
{
    static const TestFolder folder;
    return folder.path + fileName;
}

std::string writeTone(const std::string& fileName, double frequencyHz, double seconds, double amplitude,
                      int sampleRate)
{
    // 0.25 seconds at 44100 Hz gives 11025 frames and so 22050 data bytes.
    const std::uint32_t frames = static_cast<std::uint32_t>(std::lround(seconds * sampleRate));
    const std::uint32_t dataBytes = frames * 2;
    const std::string path = testPath(fileName);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 of the 44 header bytes.
    putLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2); // PCM
    putLittleEndian(out, 1, 2); // mono
    putLittleEndian(out, static_cast<std::uint32_t>(sampleRate), 4);
    putLittleEndian(out, static_cast<std::uint32_t>(sampleRate) * 2, 4);
    putLittleEndian(out, 2, 2);
    putLittleEndian(out, 16, 2);
    out.write("data", 4);
    putLittleEndian(out, dataBytes, 4);
    const double pi = std::acos(-1.0);
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        const double value = amplitude * std::sin(2.0 * pi * frequencyHz * i / sampleRate);
        // Going through int16 keeps the sign bits: -1 is written as FF FF. An amplitude above 1
        // would leave the 16-bit range.
        putLittleEndian(
            out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value * 32767.0))), 2);
    }
    return path;
}

std::string writeTextFile(const std::string& fileName, const std::string& text)
{
    const std::string path = testPath(fileName);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace test
} // namespace sound
} // namespace quorvis
