/*
 * Packs RPS keys into two 64-bit words and keeps a set of them that gives back the value first
 * stored with a repeated key. While numbers do not fall, Insert appends each new key to History, a
 * delta-encoded log, and searches only run_, the keys of the current number. A number lower than
 * the last one, or too many keys under one number, moves the set for good into an open-addressing
 * table with linear probing. Slots come from a SipHash-1-3 of the key under a 128-bit key drawn
 * once per process.
 */
#include "convert/rps_key.h"

#include <bit>
#include <cstring>
#include <random>
#include <utility>

namespace vizod {

PackedRpsKey PackRpsKey(std::string_view series, std::int64_t number, std::uint32_t value) {
  std::uint64_t bytes = 0;  // the series, byte 0 lowest
  for (unsigned i = 0; i < kRpsSeriesBytes; ++i) {
    // Requires at least kRpsSeriesBytes bytes in series; they are assembled with byte 0 lowest.
    bytes |= std::uint64_t{static_cast<unsigned char>(series[i])} << (8 * i);
  }
  // Number 42, series bytes b0..b4, value 7: low = 42 | (b0 | b1<<8 | b2<<16) << 40, and rest = b3
  // | b4<<8 | 7<<32, leaving bits 16-31 of rest zero.
  return {static_cast<std::uint64_t>(number) | (bytes & 0xFFFFFF) << kRpsNumberBits,
          bytes >> 24 | std::uint64_t{value} << 32};
}

UnpackedRpsKey UnpackRpsKey(const PackedRpsKey& key) {
  UnpackedRpsKey out;
  // This reverses the packing: the top 24 bits of low and the low 16 of rest give series bytes 0-4
  // again.
  const std::uint64_t bytes = key.low >> kRpsNumberBits | (key.rest & 0xFFFF) << 24;
  for (unsigned i = 0; i < kRpsSeriesBytes; ++i) {
    out.series[i] = static_cast<unsigned char>(bytes >> (8 * i));
  }
  out.number = static_cast<std::int64_t>(key.low & ((std::uint64_t{1} << kRpsNumberBits) - 1));
  out.value = key.Value();
  return out;
}

namespace {

struct SipKey {
  std::uint64_t k0;
  std::uint64_t k1;
};

// Drawn once per process: the slots of a crafted file cannot be foreseen.
SipKey DrawKey() {
  std::random_device device;
  // Each key word joins two draws, the first in the high 32 bits.
  const auto draw = [&device] { return std::uint64_t{device()} << 32 ^ std::uint64_t{device()}; };
  const std::uint64_t k0 = draw();
  return {k0, draw()};
}

const SipKey& ProcessKey() {
  // A function-local static is initialized once, on first use, even with several threads, so every
  // hash in the process uses the same key.
  static const SipKey key = DrawKey();
  return key;
}

void SipRound(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = std::rotl(v1, 13);
  v1 ^= v0;
  v0 = std::rotl(v0, 32);
  v2 += v3;
  v3 = std::rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = std::rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = std::rotl(v1, 17);
  v1 ^= v2;
  v2 = std::rotl(v2, 32);
}

}  // namespace

// SipHash-1-3 with the process's key. The message is read in little-endian words, as the
// reference does.
std::uint64_t KeyedHash(std::string_view bytes) {
  // memcpy reads words in native byte order; the assert ties that to the little-endian reading the
  // hash needs.
  static_assert(std::endian::native == std::endian::little);
  const SipKey& sip = ProcessKey();
  std::uint64_t v0 = sip.k0 ^ 0x736f6d6570736575ULL;
  std::uint64_t v1 = sip.k1 ^ 0x646f72616e646f6dULL;
  std::uint64_t v2 = sip.k0 ^ 0x6c7967656e657261ULL;
  std::uint64_t v3 = sip.k1 ^ 0x7465646279746573ULL;
  const auto compress = [&](std::uint64_t m) {
    v3 ^= m;
    // One round for each message word, the "1" of SipHash-1-3.
    SipRound(v0, v1, v2, v3);
    v0 ^= m;
  };
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t m = 0;
    std::memcpy(&m, bytes.data() + at, 8);
    compress(m);
  }
  // The final word holds the length mod 256 in its top byte and the 0-7 leftover bytes below it:
  // for a 10-byte key, one full word, then 10<<56 with bytes 8-9 in its two lowest bytes.
  std::uint64_t last = std::uint64_t{bytes.size() & 0xFF} << 56;
  if (at < bytes.size()) std::memcpy(&last, bytes.data() + at, bytes.size() - at);  // low bytes
  compress(last);
  v2 ^= 0xFF;
  // Three finishing rounds, the "3" of SipHash-1-3.
  for (int i = 0; i < 3; ++i) SipRound(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

namespace {

// Every byte of the key reaches the slot: its ten bytes are the hashed message.
std::uint64_t KeyHash(const PackedRpsKey& key) {
  // On little-endian, rest's first two bytes are series bytes 3-4; the zero bits and the value are
  // left out, so the same key hashes alike whatever value it carries.
  char bytes[10];
  std::memcpy(bytes, &key.low, 8);
  std::memcpy(bytes + 8, &key.rest, 2);
  return KeyedHash(std::string_view(bytes, sizeof bytes));
}

// A number of 40 bits and a value of 32 take at most 6 and 5 bytes, and the series 5.
constexpr std::size_t kRoomForARecord = 6 + 5 + kRpsSeriesBytes;
constexpr std::size_t kFirstBlockBytes = 4096;

// LEB128: seven bits a byte, lowest first, with the high bit set on every byte but the last; 300
// is written 0xAC 0x02.
unsigned char* PutVarint(unsigned char* out, std::uint64_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<unsigned char>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<unsigned char>(value);
  return out;
}

// Reads until a byte below 0x80 and trusts the bytes to be PutVarint's output; there is no end
// bound.
const unsigned char* GetVarint(const unsigned char* in, std::uint64_t& value) {
  value = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char byte = *in++;
    value |= std::uint64_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) return in;
  }
}

}  // namespace

RpsKeySet::History::History() = default;
RpsKeySet::History::~History() = default;
RpsKeySet::History::History(History&&) noexcept = default;
RpsKeySet::History& RpsKeySet::History::operator=(History&&) noexcept = default;

void RpsKeySet::History::Append(std::string_view series, std::int64_t number, std::uint32_t value) {
  // A new block is opened when fewer than kRoomForARecord bytes remain, because ForEach decodes
  // each block only up to its used mark.
  if (blocks_.empty() || blocks_.back().used + kRoomForARecord > blocks_.back().bytes.size()) {
    NewBlock();
  }
  Block& block = blocks_.back();
  unsigned char* const start = static_cast<unsigned char*>(block.bytes.data()) + block.used;
  // Insert appends only numbers not below the last one, so the delta is never negative, and a
  // repeated number gives 0; the first delta is taken from 0.
  unsigned char* end = PutVarint(start, static_cast<std::uint64_t>(number - lastNumber_));
  end = PutVarint(end, value - lastValue_);  // values ascend; a count past 2^32 wraps alike
  std::memcpy(end, series.data(), kRpsSeriesBytes);
  end += kRpsSeriesBytes;
  block.used += static_cast<std::size_t>(end - start);
  lastNumber_ = number;
  lastValue_ = value;
  ++count_;
}

template <class Visit>
void RpsKeySet::History::ForEach(Visit visit) const {
  // Starting from zero, like Append's lastNumber_ and lastValue_, makes the running sums give back
  // each stored number and value.
  std::uint64_t number = 0;
  std::uint32_t value = 0;
  for (const Block& block : blocks_) {
    const auto* next = static_cast<const unsigned char*>(block.bytes.data());
    const unsigned char* end = next + block.used;
    while (next < end) {
      std::uint64_t delta = 0;
      next = GetVarint(next, delta);
      number += delta;
      next = GetVarint(next, delta);
      // Casting the delta to 32 bits undoes Append's wrapped subtraction.
      value += static_cast<std::uint32_t>(delta);
      const std::string_view series(reinterpret_cast<const char*>(next), kRpsSeriesBytes);
      next += kRpsSeriesBytes;
      visit(PackRpsKey(series, static_cast<std::int64_t>(number), value));
    }
  }
}

// Blocks double in size, so that a small batch stays small; a record never spans two.
void RpsKeySet::History::NewBlock() {
  // Blocks hold 4096, 8192, 16384 bytes and so on.
  const std::size_t bytes = blocks_.empty() ? kFirstBlockBytes : blocks_.back().bytes.size() * 2;
  blocks_.push_back(Block{PageBlock(bytes), 0});
}

RpsKeySet::RpsKeySet() = default;
RpsKeySet::~RpsKeySet() = default;

std::uint32_t RpsKeySet::Insert(std::string_view series, std::int64_t number, std::uint32_t value) {
  const PackedRpsKey key = PackRpsKey(series, number, value);
  // Only a number below the last logged one switches modes; a number equal to it stays on the log
  // path.
  if (!hashed_ && history_.size() > 0 && number < history_.LastNumber()) MoveToHashTable();
  if (hashed_) return Place(key);
  // A new, higher number can repeat no earlier key, so the run starts empty.
  if (number != runNumber_) {
    runSize_ = 0;
    runNumber_ = number;
  }
  // At most kMaxSameNumber keys are compared here.
  for (std::size_t i = 0; i < runSize_; ++i) {
    if (run_[i].SameKey(key)) return run_[i].Value();
  }
  // The key is logged before the check below, so a move to the table replays it too.
  history_.Append(series, number, value);
  // Many series under one number would make every search long.
  if (runSize_ == kMaxSameNumber) {
    // With 64 keys of one number already in run_, the 65th is logged and then the whole history
    // moves.
    MoveToHashTable();
  } else {
    run_[runSize_++] = key;
  }
  return 0;
}

std::size_t RpsKeySet::Index(const PackedRpsKey& key) const {
  // slotCount_ is a power of two, so the mask keeps the low bits: with 1024 slots, the hash's low
  // 10 bits.
  return static_cast<std::size_t>(KeyHash(key)) & (slotCount_ - 1);
}

std::uint32_t RpsKeySet::Place(const PackedRpsKey& key) {
  // Keeps the load at or below 70%: with 1024 slots, placing the 717th key makes (717)*10 = 7170 >
  // 7168 and grows the table to 2048. An empty table starts at 1024.
  if ((count_ + 1) * 10 > slotCount_ * 7) Grow(slotCount_ == 0 ? 1024 : slotCount_ * 2);
  // The mask wraps the probe to slot 0, and the load bound keeps a free slot, so the loop ends.
  for (std::size_t i = Index(key);; i = (i + 1) & (slotCount_ - 1)) {
    ++probes_;
    PackedRpsKey& slot = static_cast<PackedRpsKey*>(slots_.data())[i];
    // A free slot is one whose value is 0, which is why a stored value must never be 0.
    if (slot.Free()) {
      slot = key;
      ++count_;
      return 0;
    }
    if (slot.SameKey(key)) return slot.Value();
  }
}

void RpsKeySet::Grow(std::size_t size) {
  // Every kept key is placed again in the larger table, and count_ restarts because Place counts
  // each one.
  const PageBlock old = std::exchange(slots_, PageBlock(size * sizeof(PackedRpsKey)));
  const std::size_t oldSize = std::exchange(slotCount_, size);
  count_ = 0;
  for (std::size_t i = 0; i < oldSize; ++i) {
    const PackedRpsKey& slot = static_cast<const PackedRpsKey*>(old.data())[i];
    if (!slot.Free()) Place(slot);
  }
}

void RpsKeySet::MoveToHashTable() {
  hashed_ = true;
  std::size_t size = 1024;
  while (history_.size() * 10 >= size * 7) size *= 2;
  Grow(size);
  // The log holds no key twice, so each replayed key finds a free slot and returns 0.
  history_.ForEach([this](const PackedRpsKey& key) { Place(key); });
  // An empty History frees the log's blocks; hashed_ keeps every later Insert in the table.
  history_ = History();
}

}  // namespace vizod
