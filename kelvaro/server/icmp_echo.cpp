/*
 * Turns an identifier and a timestamp into a checksummed echo request, and tests received bytes
 * for the matching reply. The functions keep no state: the link between the two directions is the
 * identifier, which the caller passes to both.
 */
#include "kelvaro/server/icmp_echo.h"

#include <cstring>

uint16_t InternetChecksum(const uint8_t* data, size_t size) {
  uint32_t sum = 0;
  size_t i = 0;
  // Written as i + 1 < size because size - 1 would wrap to a huge value when size is 0.
  for (; i + 1 < size; i += 2) {
    uint16_t word;
    std::memcpy(&word, data + i, 2);  // machine order, as the program writes the fields
    sum += word;
  }
  if (i < size) sum += data[i];  // a last odd byte counts as a single byte
  // The first fold can itself carry: 0x1FFFF becomes 0x10000, and the next line brings that carry
  // down to give 0x0001 in the low 16 bits.
  sum = (sum >> 16) + (sum & 0xFFFF);
  sum += (sum >> 16);
  return static_cast<uint16_t>(~sum & 0xFFFF);
}

std::vector<uint8_t> BuildEchoRequest(uint16_t identifier, uint32_t timestampMs, size_t dataSize) {
  std::vector<uint8_t> message(kIcmpEchoHeaderSize + dataSize, kIcmpEchoFill);
  message[0] = kIcmpEchoRequest;
  message[1] = 0;
  const uint16_t zero = 0;
  std::memcpy(&message[2], &zero, 2);  // checksum, 0 while it is computed
  std::memcpy(&message[4], &identifier, 2);
  std::memcpy(&message[6], &zero, 2);  // sequence number
  std::memcpy(&message[8], &timestampMs, 4);
  const uint16_t checksum = InternetChecksum(message.data(), message.size());
  std::memcpy(&message[2], &checksum, 2);
  return message;
}

uint16_t ReadIdentifier(const uint8_t* icmpMessage) {
  uint16_t identifier;
  std::memcpy(&identifier, icmpMessage + 4, 2);
  return identifier;
}

bool IsMatchingEchoReply(const uint8_t* datagram, size_t size, uint16_t identifier, bool withIpHeader) {
  if (datagram == nullptr) return false;
  size_t headerLength = 0;
  if (withIpHeader) {
    if (size < 1) return false;
    // The low four bits count 4-byte words: 0x45 gives 5 * 4 = 20.
    headerLength = static_cast<size_t>(datagram[0] & 0x0F) * 4;
    if (headerLength < kMinIpHeaderSize) return false;
  }
  if (size < headerLength + 8) return false;
  const uint8_t* icmp = datagram + headerLength;
  return icmp[0] == kIcmpEchoReply && ReadIdentifier(icmp) == identifier;
}
