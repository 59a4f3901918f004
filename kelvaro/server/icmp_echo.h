// The ICMP echo message as plain functions: building the echo request,
// the Internet checksum (RFC 1071) and the check of a received datagram. No sockets
// here; PingHost (ping.h) puts these together with the platform's ICMP socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint8_t kIcmpEchoReply = 0;
constexpr uint8_t kIcmpEchoRequest = 8;
constexpr size_t kIcmpEchoHeaderSize = 12;  // type, code, checksum, identifier, sequence, timestamp
constexpr uint8_t kIcmpEchoFill = 0x45;     // 'E'
constexpr size_t kMinIpHeaderSize = 20;

// The Internet checksum over size bytes: 16-bit words in machine order, a last odd
// byte added as a single byte, the carries folded into the low 16 bits twice, the
// complement of the low 16 bits returned.
uint16_t InternetChecksum(const uint8_t* data, size_t size);

// Builds the echo request of dataSize + 12 bytes: type 8, code 0, the checksum,
// identifier, sequence number 0 and the 32-bit timestamp in machine order, then
// dataSize bytes of 'E'. The checksum is computed over the whole message while its
// field is 0.
std::vector<uint8_t> BuildEchoRequest(uint16_t identifier, uint32_t timestampMs, size_t dataSize);

// The identifier of a message as stored in bytes 4-5 (machine order).
uint16_t ReadIdentifier(const uint8_t* icmpMessage);

// True when the received datagram is an echo reply to the given identifier.
// withIpHeader: the datagram starts with an IPv4 header (raw socket); its length is
// (first byte AND 0x0F) * 4, and the ICMP message starts there. A header length
// below 20 bytes, or a datagram shorter than header length + 8 bytes, is not a
// matching reply. Without the IP header (datagram ICMP socket) the ICMP message
// starts at byte 0 and must be at least 8 bytes long. Only the type (0) and the
// identifier are examined; nothing beyond size bytes is read.
bool IsMatchingEchoReply(const uint8_t* datagram, size_t size, uint16_t identifier, bool withIpHeader);
