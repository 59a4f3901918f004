// The echo message without sockets: the request's layout, the Internet
// checksum and the check of received datagrams.
#include "kelvaro/server/icmp_echo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(InternetChecksum, Rfc1071Example) {
  // RFC 1071, section 3: the bytes 00 01 f2 03 f4 f5 f6 f7 sum to dd f2 (in either
  // byte order the checksum's bytes come out the same); the checksum is its complement.
  const uint8_t bytes[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
  const uint16_t checksum = InternetChecksum(bytes, sizeof bytes);
  uint8_t stored[2];
  std::memcpy(stored, &checksum, 2);
  EXPECT_EQ(stored[0], 0x22);
  EXPECT_EQ(stored[1], 0x0d);
}

TEST(InternetChecksum, OddLengthAddsLastByteAlone) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03};
  uint16_t first;
  std::memcpy(&first, bytes, 2);
  const uint32_t sum = first + 0x03u;
  EXPECT_EQ(InternetChecksum(bytes, sizeof bytes), static_cast<uint16_t>(~sum & 0xFFFF));
}

TEST(InternetChecksum, FoldsCarries) {
  const std::vector<uint8_t> ones(64, 0xFF);  // every word 0xFFFF: folds to 0xFFFF
  EXPECT_EQ(InternetChecksum(ones.data(), ones.size()), 0);
  EXPECT_EQ(InternetChecksum(nullptr, 0), 0xFFFF);
}

TEST(EchoRequest, LayoutOfThe44ByteMessage) {
  const uint16_t identifier = 0x1234;
  const uint32_t timestamp = 0xA1B2C3D4u;
  const std::vector<uint8_t> m = BuildEchoRequest(identifier, timestamp, 32);
  ASSERT_EQ(m.size(), 44u);
  EXPECT_EQ(m[0], 8);  // echo request
  EXPECT_EQ(m[1], 0);
  uint16_t id;
  std::memcpy(&id, &m[4], 2);
  EXPECT_EQ(id, identifier);  // machine order, as written
  EXPECT_EQ(ReadIdentifier(m.data()), identifier);
  EXPECT_EQ(m[6], 0);  // sequence number 0
  EXPECT_EQ(m[7], 0);
  uint32_t ts;
  std::memcpy(&ts, &m[8], 4);
  EXPECT_EQ(ts, timestamp);
  for (size_t i = 12; i < m.size(); ++i) EXPECT_EQ(m[i], 'E') << "data byte " << i;
  // A message with a correct checksum sums to 0 (the checksum over it is 0).
  EXPECT_EQ(InternetChecksum(m.data(), m.size()), 0);
  // And the checksum is the one computed with its field at 0.
  std::vector<uint8_t> zeroed = m;
  zeroed[2] = zeroed[3] = 0;
  uint16_t stored;
  std::memcpy(&stored, &m[2], 2);
  EXPECT_EQ(stored, InternetChecksum(zeroed.data(), zeroed.size()));
}

TEST(EchoRequest, LengthIsDataSizePlus12) {
  EXPECT_EQ(BuildEchoRequest(1, 0, 8).size(), 20u);
  const std::vector<uint8_t> odd = BuildEchoRequest(7, 99, 255);
  EXPECT_EQ(odd.size(), 267u);
  EXPECT_EQ(InternetChecksum(odd.data(), odd.size()), 0);
}

// Datagrams as a raw socket delivers them: an IPv4 header, then the ICMP message.
std::vector<uint8_t> Datagram(size_t headerLength, uint8_t type, uint16_t identifier, size_t dataSize = 32) {
  std::vector<uint8_t> d(headerLength, 0);
  if (headerLength > 0) {
    d[0] = static_cast<uint8_t>(0x40 | ((headerLength / 4) & 0x0F));
    d[9] = 1;  // protocol ICMP
  }
  std::vector<uint8_t> icmp = BuildEchoRequest(identifier, 0, dataSize);
  icmp[0] = type;
  d.insert(d.end(), icmp.begin(), icmp.end());
  return d;
}

struct ReplyCase {
  std::string name;
  std::vector<uint8_t> datagram;
  size_t size;  // bytes "received"; the buffer holds no more than that
  bool withIpHeader;
  bool matches;
};

TEST(EchoReplyCheck, TableOfCraftedDatagrams) {
  const uint16_t id = 0x4B56;
  std::vector<ReplyCase> cases;
  auto add = [&](std::string name, std::vector<uint8_t> d, bool withIp, bool matches, size_t size = SIZE_MAX) {
    if (size == SIZE_MAX) size = d.size();
    d.resize(size);
    cases.push_back({std::move(name), std::move(d), size, withIp, matches});
  };
  add("correct reply", Datagram(20, 0, id), true, true);
  add("echo request (our own, looped back)", Datagram(20, 8, id), true, false);
  add("reply with another identifier", Datagram(20, 0, static_cast<uint16_t>(id + 1)), true, false);
  add("reply with the identifier's bytes swapped", Datagram(20, 0, 0x564B), true, false);
  add("destination unreachable", Datagram(20, 3, id), true, false);
  add("IP header with options (length 24), correct reply", Datagram(24, 0, id), true, true);
  add("IP header with options (length 24), another identifier", Datagram(24, 0, 1), true, false);
  add("largest IP header (60), correct reply", Datagram(60, 0, id), true, true);
  add("truncated: header and 8 ICMP bytes exactly", Datagram(20, 0, id), true, true, 28);
  add("truncated: one byte short of 8 ICMP bytes", Datagram(20, 0, id), true, false, 27);
  add("truncated: IP header only", Datagram(20, 0, id), true, false, 20);
  add("truncated: shorter than the header length it claims (24)", Datagram(24, 0, id), true, false, 30);
  add("truncated: shorter than the largest header it claims (60)", Datagram(60, 0, id), true, false, 40);
  add("truncated: one byte", Datagram(20, 0, id), true, false, 1);
  add("empty", Datagram(20, 0, id), true, false, 0);
  {
    // Header lengths below 20, with a matching reply just where they point.
    std::vector<uint8_t> d = Datagram(16, 0, id);
    d[0] = 0x44;  // header length 16
    add("header length 16 (below 20)", d, true, false);
    d = Datagram(0, 0, id);  // byte 0 is both the "header" and type 0
    add("header length 0", d, true, false);
  }
  add("no IP header (datagram ICMP socket), correct reply", Datagram(0, 0, id), false, true);
  add("no IP header, echo request", Datagram(0, 8, id), false, false);
  add("no IP header, another identifier", Datagram(0, 0, 7), false, false);
  add("no IP header, 8 bytes exactly", Datagram(0, 0, id), false, true, 8);
  add("no IP header, 7 bytes", Datagram(0, 0, id), false, false, 7);

  for (const ReplyCase& c : cases) {
    // A copy of exactly the received size, on the heap: AddressSanitizer reports any
    // read past it.
    std::unique_ptr<uint8_t[]> heap(c.size > 0 ? new uint8_t[c.size] : nullptr);
    if (c.size > 0) std::memcpy(heap.get(), c.datagram.data(), c.size);
    const uint8_t* data = heap.get();
    EXPECT_EQ(IsMatchingEchoReply(data, c.size, id, c.withIpHeader), c.matches) << c.name;
  }
}

TEST(EchoReplyCheck, OnlyTypeAndIdentifierAreExamined) {
  const uint16_t id = 99;
  std::vector<uint8_t> d = Datagram(20, 0, id);
  d[21] = 5;           // code
  d[22] = d[23] = 0;   // checksum
  d[26] = 0x7F;        // sequence number
  d.back() = 0;        // data
  EXPECT_TRUE(IsMatchingEchoReply(d.data(), d.size(), id, true));
}

}  // namespace
