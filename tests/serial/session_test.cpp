/*
 * Tests PrinterSession in process against scripted ByteChannel implementations, with no emulator
 * or real port involved. ScriptedLine decodes every frame the session writes and queues the bytes
 * a test function returns for it, and later reads hand those bytes back. The helpers build
 * identity answers and memory answers. The memory answerer serves slices of a vector and can
 * misreport the size, the CRC or the block offset. The tests cover a repeat after NAK, the attempt
 * limit, cancellation from another thread, rejection of bad memory answers and progress reports.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "kvmfd/byte_codec.h"
#include "kvmfd/cancellation.h"
#include "kvmfd/device_failure.h"
#include "kvmfd/serial_frame.h"
#include "kvmfd/serial_session.h"

namespace {

using namespace kvmfd::link;
using kvmfd::ByteReader;
using kvmfd::ByteWriter;

// A line whose far end is a function from each request to the bytes sent back. A read with
// nothing waiting stands for the deadline passing.
class ScriptedLine : public ByteChannel {
 public:
  using Printer = std::function<std::vector<uint8_t>(const Frame& request, int index)>;
  explicit ScriptedLine(Printer printer) : printer_(std::move(printer)) {}

  int requests() const { return index_; }

  // Each complete frame in the written bytes is answered at once and in order, and index_ counts
  // requests over the whole session. The deadline is ignored.
  bool WriteAll(std::span<const uint8_t> bytes, Clock::time_point) override {
    decoder_.Feed(bytes);
    Frame request;
    while (decoder_.Next(request) == FrameDecoder::Event::kFrame) {
      const auto answer = printer_(request, index_++);
      pending_.insert(pending_.end(), answer.begin(), answer.end());
    }
    return true;
  }
  // Hands back at most into.size() queued bytes from the front, so the rest of a longer answer
  // comes with the next read.
  long ReadSome(std::span<uint8_t> into, Clock::time_point) override {
    const std::size_t n = std::min(into.size(), pending_.size());
    std::copy_n(pending_.begin(), n, into.begin());
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<long>(n);
  }
  // Drops queued answers, as clearing a real port's input would drop bytes already received.
  void DiscardInput() override { pending_.clear(); }

 private:
  Printer printer_;
  FrameDecoder decoder_;
  std::vector<uint8_t> pending_;
  int index_ = 0;
};

std::vector<uint8_t> Encoded(uint8_t command, uint8_t sequence, std::vector<uint8_t> payload = {}) {
  return EncodeFrame(Frame{command, sequence, std::move(payload)});
}

std::vector<uint8_t> IdentityAnswer(uint8_t sequence) {
  ByteWriter payload;
  for (const char* text : {"MODEL", "FAB1", "MFD1", "1.0"}) payload.ShortText(text);
  return Encoded(kIdentity, sequence, payload.bytes());
}

// A correct printer for a memory, with `size` and `crc` as it announces them.
std::vector<uint8_t> MemoryAnswer(const Frame& request, const std::vector<uint8_t>& memory,
                                  uint32_t size, uint32_t crc, uint32_t offsetShift = 0) {
  ByteReader reader(request.payload);
  ByteWriter payload;
  // The answer's first byte echoes the memory kind from the request.
  payload.U8(reader.U8());
  if (request.command == kMemorySize) {
    payload.U32(size);
    payload.U32(crc);
    return Encoded(kSizeAnswer, request.sequence, payload.bytes());
  }
  // A block request carries a 32-bit offset and a 16-bit count. offsetShift changes only the
  // offset reported back, so the bytes come from `offset` while the answer claims another place.
  const uint32_t offset = reader.U32();
  const uint16_t count = reader.U16();
  payload.U32(offset + offsetShift);
  payload.Bytes(std::span(memory).subspan(offset, count));
  return Encoded(kBlockAnswer, request.sequence, payload.bytes());
}

// A 10 ms reply timeout keeps the failing cases fast, and 3 attempts sets how many requests a
// hopeless read makes.
constexpr SessionTimings kTimings{std::chrono::milliseconds(10), 3};

TEST(SerialSession, RepeatsARequestThePrinterReceivedDamagedAndIgnoresLateAnswers) {
  ScriptedLine line([](const Frame& request, int index) {
    // The first request is answered with a NAK, so the session must send it again.
    if (index == 0) return Encoded(kNak, 0);
    // The repeat gets a stale identity answer carrying the previous sequence number, followed by
    // the right one. The session must skip the stale answer and take the matching one, giving 2
    // requests and 1 retransmission. The uint8_t cast wraps a sequence of 0 to 255.
    auto late = IdentityAnswer(static_cast<uint8_t>(request.sequence - 1));
    auto good = IdentityAnswer(request.sequence);
    late.insert(late.end(), good.begin(), good.end());
    return late;
  });
  PrinterSession session(line, 115200, kTimings);
  EXPECT_EQ(session.Identify().serial, "FAB1");
  EXPECT_EQ(line.requests(), 2);
  EXPECT_EQ(session.retransmissions(), 1);
}

TEST(SerialSession, GivesUpAfterItsAttemptsWhenNothingAnswers) {
  ScriptedLine line([](const Frame&, int) { return std::vector<uint8_t>{}; });
  PrinterSession session(line, 115200, kTimings);
  try {
    session.Identify();
    FAIL() << "no answer was accepted";
  } catch (const LinkError& error) {
    EXPECT_EQ(error.failure(), Failure::kTimeout);
  }
  // Each of the 3 attempts times out, so the printer sees exactly as many requests as there are
  // attempts.
  EXPECT_EQ(line.requests(), kTimings.attempts);
}

// A printer fallen silent while the session waits long for it: a stop asked for from another
// thread ends the wait soon, whatever its deadline.
TEST(SerialSession, StopEndsAWaitForASilentPrinter) {
  // This line's ReadSome sleeps until the deadline and returns nothing, so only a cancellation can
  // end a wait early.
  class SilentLine : public ByteChannel {
   public:
    bool WriteAll(std::span<const uint8_t>, Clock::time_point) override { return true; }
    long ReadSome(std::span<uint8_t>, Clock::time_point deadline) override {
      std::this_thread::sleep_until(deadline);
      return 0;
    }
    void DiscardInput() override {}
  } line;
  // A 60 s reply timeout with 4 attempts would wait minutes, while the stop comes after 100 ms and
  // the wait must end within 5 s.
  PrinterSession session(line, 115200, SessionTimings{std::chrono::seconds(60), 4});
  std::thread asking([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kvmfd::RequestCancellation();
  });
  const auto start = Clock::now();
  try {
    session.Identify();
    ADD_FAILURE() << "the silent printer was heard";
  } catch (const kvmfd::DeviceFailure& failure) {
    EXPECT_EQ(failure.result(), vizod::DeviceResult::kInterrupted);
  }
  asking.join();
  // Cancellation is requested with no session argument, so it is cleared here, after the asking
  // thread has joined, so that later tests do not see it.
  kvmfd::ClearCancellation();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST(SerialSession, RejectsMemoryTheLineOrThePrinterGotWrong) {
  // kMaxBlock + 10 bytes needs two blocks: a full one and a 10-byte one.
  const auto memory = std::vector<uint8_t>(kMaxBlock + 10, 0x5A);
  const uint32_t size = static_cast<uint32_t>(memory.size()), crc = Crc32(memory);
  struct Case {
    const char* what;
    ScriptedLine::Printer printer;
    Failure failure;
  };
  // A size above kMaxMemorySize is refused before any block is read. A CRC with its low bit
  // flipped fails only once the whole memory has arrived, and a block reported 1 byte off its
  // requested offset is refused as well.
  const std::vector<Case> cases = {
      {"refused", [](const Frame& r, int) { return Encoded(kRefusal, r.sequence); },
       Failure::kRefused},
      {"too large",
       [&](const Frame& r, int) { return MemoryAnswer(r, memory, kMaxMemorySize + 1, crc); },
       Failure::kTooLarge},
      {"whole-memory check fails",
       [&](const Frame& r, int) { return MemoryAnswer(r, memory, size, crc ^ 1); },
       Failure::kRefused},
      {"block from elsewhere",
       [&](const Frame& r, int) { return MemoryAnswer(r, memory, size, crc, 1); },
       Failure::kRefused},
  };
  for (const auto& c : cases) {
    ScriptedLine line(c.printer);
    PrinterSession session(line, 115200, kTimings);
    try {
      session.ReadMemory(kMemoryMf);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const LinkError& error) {
      EXPECT_EQ(error.failure(), c.failure) << c.what;
    }
  }
  // The same memory served correctly is accepted, which shows that each rejection above came from
  // its own fault.
  ScriptedLine good([&](const Frame& r, int) { return MemoryAnswer(r, memory, size, crc); });
  PrinterSession session(good, 115200, kTimings);
  EXPECT_EQ(session.ReadMemory(kMemoryMf), memory);
}

TEST(SerialSession, ReportsTheSizeAndThenEachBlockReceived) {
  const auto memory = std::vector<uint8_t>(2 * kMaxBlock + 10, 0x3C);
  const uint32_t size = static_cast<uint32_t>(memory.size());
  ScriptedLine line(
      [&](const Frame& r, int) { return MemoryAnswer(r, memory, size, Crc32(memory)); });
  PrinterSession session(line, 115200, kTimings);
  std::vector<std::pair<uint32_t, uint32_t>> reports;
  EXPECT_EQ(
      session.ReadMemory(kMemoryMf,
                         [&](uint32_t done, uint32_t total) { reports.emplace_back(done, total); }),
      memory);
  // The callback first gets (0, size) once the size is known, and then the running byte count
  // after each block. For three blocks that gives kMaxBlock, 2 * kMaxBlock and finally size
  // itself.
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {0, size}, {kMaxBlock, size}, {2 * kMaxBlock, size}, {size, size}};
  EXPECT_EQ(reports, expected);
}

}  // namespace
