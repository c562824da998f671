/*
 * Checks the serial link's building blocks against fixed data. The two checksums are tested
 * against their standard check values, and frames must encode and decode across any split of the
 * byte stream with noise between them. A damaged frame must be reported without losing the next
 * one, and payload readers must fail rather than read past their buffer.
 */
#include <gtest/gtest.h>

#include <string>

#include "kvmfd/byte_codec.h"
#include "kvmfd/serial_frame.h"

namespace {

using namespace kvmfd::link;
using kvmfd::ByteReader;
using kvmfd::ByteWriter;

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(SerialChecksums, MatchTheStandardCheckValues) {
  // The nine ASCII digits are the conventional check input for CRC parameter sets.
  const auto check = Bytes("123456789");
  EXPECT_EQ(Crc16(check), 0x29B1);  // CRC-16/CCITT-FALSE
  EXPECT_EQ(Crc32(check), 0xCBF43926u);
  // Computing in pieces gives the same value as computing at once.
  EXPECT_EQ(Crc32(std::span(check).subspan(4), Crc32(std::span(check).first(4))), 0xCBF43926u);
}

TEST(SerialFrames, SurviveAnyCutOfTheStreamAndNoiseBetweenThem) {
  const std::vector<Frame> frames = {
      {kIdentify, 1, {}},
      {kBlockAnswer, 2, std::vector<uint8_t>(kMaxBlock + 5, kStx)},  // payload full of STX bytes
      {kSizeAnswer, 255, {0x01, 0x00, 0x10, 0x00, 0x00}},
  };
  std::vector<uint8_t> stream = {0xFF, 0x00, 0x13};  // noise before the first frame
  for (const auto& frame : frames) {
    const auto encoded = EncodeFrame(frame);
    stream.insert(stream.end(), encoded.begin(), encoded.end());
    // A noise byte after every frame, so no two frames touch.
    stream.push_back(0xFF);
  }
  // Slices of one byte, of an odd size, and the whole stream at once.
  for (std::size_t cut : {std::size_t{1}, std::size_t{7}, stream.size()}) {
    FrameDecoder decoder;
    std::vector<Frame> decoded;
    for (std::size_t at = 0; at < stream.size(); at += cut) {
      // The last slice is shortened so subspan stays inside the stream.
      decoder.Feed(std::span(stream).subspan(at, std::min(cut, stream.size() - at)));
      // Complete frames are drained after every feed; a frame split across slices comes out only
      // after the feed that completes it.
      Frame frame;
      while (decoder.Next(frame) == FrameDecoder::Event::kFrame) decoded.push_back(frame);
    }
    ASSERT_EQ(decoded.size(), frames.size()) << "slices of " << cut;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(decoded[i].command, frames[i].command);
      EXPECT_EQ(decoded[i].sequence, frames[i].sequence);
      EXPECT_EQ(decoded[i].payload, frames[i].payload);
    }
  }
}

TEST(SerialFrames, ADamagedFrameIsReportedAndTheNextOneStillDecodes) {
  auto damaged = EncodeFrame({kBlockAnswer, 3, Bytes("memory bytes")});
  // One bit is flipped in the tenth byte of this copy; an untouched encoding of the same frame
  // follows it.
  damaged[9] ^= 0x01;
  const auto good = EncodeFrame({kBlockAnswer, 3, Bytes("memory bytes")});
  // A length no frame can have marks a noise byte, not a frame start.
  std::vector<uint8_t> stream = {kStx, 'R', 0, 0xFF, 0xFF};
  stream.insert(stream.end(), damaged.begin(), damaged.end());
  stream.insert(stream.end(), good.begin(), good.end());

  FrameDecoder decoder;
  decoder.Feed(stream);
  Frame frame;
  // The noise gives no event of its own: first the damaged frame, then the good one, then nothing
  // is left.
  EXPECT_EQ(decoder.Next(frame), FrameDecoder::Event::kDamaged);
  ASSERT_EQ(decoder.Next(frame), FrameDecoder::Event::kFrame);
  EXPECT_EQ(frame.payload, Bytes("memory bytes"));
  EXPECT_EQ(decoder.Next(frame), FrameDecoder::Event::kNone);
}

TEST(SerialPayloads, ReadsPastTheEndFailWithoutReadingOutside) {
  ByteWriter payload;
  payload.U32(0x12345678);
  payload.ShortText("KAVRO");
  ByteReader reader(payload.bytes());
  EXPECT_EQ(reader.U32(), 0x12345678u);
  EXPECT_EQ(reader.ShortText(), "KAVRO");
  EXPECT_FALSE(reader.failed());
  // Everything has been read, so this read gives 0 and sets the failure flag.
  EXPECT_EQ(reader.U16(), 0);
  EXPECT_TRUE(reader.failed());

  // The leading 200 is read as the length, and with only two bytes behind it the reader gives an
  // empty text.
  const std::vector<uint8_t> lying = {200, 'A', 'B'};  // a text longer than what follows
  ByteReader liar(lying);
  EXPECT_EQ(liar.ShortText(), "");
  EXPECT_TRUE(liar.failed());
}

}  // namespace
