// The recording file format: a classic pcap capture (link type raw IPv4), each record one datagram with a
// synthetic 127.0.0.1 IPv4/UDP header, so that standard capture tools read recordings as they stand.
#pragma once

#include "platform/pdu/KDefines.h"

#include <cstddef>

namespace KDIS
{
namespace UTILS
{
namespace pcap
{

// Classic pcap with microsecond and with nanosecond time stamps, as read in the file's own byte order.
constexpr KUINT32 MAGIC = 0xA1B2C3D4;
constexpr KUINT32 MAGIC_SWAPPED = 0xD4C3B2A1;
constexpr KUINT32 MAGIC_NANO = 0xA1B23C4D;
constexpr KUINT32 MAGIC_NANO_SWAPPED = 0x4D3CB2A1;
// The first block type of a pcapng file, the same in both byte orders.
constexpr KUINT32 PCAPNG_MAGIC = 0x0A0D0D0A;
constexpr KUINT32 LINKTYPE_ETHERNET = 1;
constexpr KUINT32 LINKTYPE_RAW = 101;
constexpr KUINT32 LINKTYPE_LINUX_SLL = 113;
constexpr KUINT32 LINKTYPE_IPV4 = 228;
constexpr KUINT32 LINKTYPE_LINUX_SLL2 = 276;
constexpr KUINT32 SNAPLEN = 65535;
constexpr std::size_t FILE_HEADER_SIZE = 24;
constexpr std::size_t RECORD_HEADER_SIZE = 16;
constexpr std::size_t IP_HEADER_SIZE = 20;
constexpr std::size_t UDP_HEADER_SIZE = 8;
// Largest payload an IPv4 datagram can carry behind these two headers.
constexpr std::size_t MAX_PAYLOAD = 65535 - IP_HEADER_SIZE - UDP_HEADER_SIZE;

} // namespace pcap
} // namespace UTILS
} // namespace KDIS
