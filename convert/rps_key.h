#pragma once

// The RPS key (series and number) as the check remembers it, and the set of keys that finds a
// repeated one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/page_memory.h"

namespace vizod {

// Limits of a packed key:
// - the series is the five bytes of positions 7-11, any byte values (a blank, a letter, a byte of
//   ISO-8859-1 above 127, a control byte: each its own series);
// - the number is the twelve digits of positions 12-23 read as a whole number, 0 to
//   999,999,999,999, which takes 40 bits;
// - the value is a 32-bit number given with the key (a line number, or another table's row);
//   0 marks a free slot, so a stored value is never 0.
constexpr unsigned kRpsSeriesBytes = 5;
constexpr unsigned kRpsNumberBits = 40;
constexpr std::int64_t kLargestRpsNumber = 999'999'999'999;

// Two whole words, each written at once: a key is made and copied on every line.
//   low:  bits 0-39 the number, bits 40-63 series bytes 0-2 (byte 0 lowest)
//   rest: bits 0-15 series bytes 3-4, bits 16-31 zero, bits 32-63 the value
struct PackedRpsKey {
  std::uint64_t low = 0;
  std::uint64_t rest = 0;

  std::uint32_t Value() const { return static_cast<std::uint32_t>(rest >> 32); }
  bool Free() const { return Value() == 0; }
  bool SameKey(const PackedRpsKey& other) const {
    return low == other.low &&
           static_cast<std::uint32_t>(rest) == static_cast<std::uint32_t>(other.rest);
  }
};

static_assert(kLargestRpsNumber < (std::int64_t{1} << kRpsNumberBits),
              "12 digits fit in the number");
static_assert(kRpsNumberBits + 8 * 3 == 64, "the number and series bytes 0-2 fill the low word");
static_assert(8 * (kRpsSeriesBytes - 3) + 16 + 32 == 64, "series bytes 3-4, zero, value");
static_assert(sizeof(PackedRpsKey) == 16, "two words, no padding");

struct UnpackedRpsKey {
  std::array<unsigned char, kRpsSeriesBytes> series{};
  std::int64_t number = 0;
  std::uint32_t value = 0;
};

// `series` holds exactly kRpsSeriesBytes bytes and 0 <= number <= kLargestRpsNumber.
PackedRpsKey PackRpsKey(std::string_view series, std::int64_t number, std::uint32_t value);
UnpackedRpsKey UnpackRpsKey(const PackedRpsKey& key);

// A 64-bit hash of `bytes` keyed once per process (SipHash-1-3): what a file holds cannot choose
// its value.
std::uint64_t KeyedHash(std::string_view bytes);

// A set of RPS keys, each with the value given with its first insertion, 16 bytes a key and no
// allocation per key. A batch lists its RPS by ascending number, so a repeated key can only sit
// among the keys of the current number: while the numbers ascend the keys are just appended. The
// first number out of order moves them into a hash table that takes the rest. Its slot comes
// from a keyed hash (SipHash-1-3 with a key drawn once per process) of every byte of the key: no
// input, however crafted, makes the probes grow faster than the keys.
class RpsKeySet {
 public:
  RpsKeySet();
  ~RpsKeySet();
  RpsKeySet(const RpsKeySet&) = delete;
  RpsKeySet& operator=(const RpsKeySet&) = delete;

  // Adds the key; gives 0 when it is new, else the value given when it was first added.
  // `value` is not 0; `series` and `number` are within the limits above.
  std::uint32_t Insert(std::string_view series, std::int64_t number, std::uint32_t value);

  // Slots looked at by the hash table so far, for the tests that bound it.
  std::uint64_t Probes() const { return probes_; }

 private:
  static constexpr std::size_t kMaxSameNumber = 64;

  std::size_t Index(const PackedRpsKey& key) const;
  std::uint32_t Place(const PackedRpsKey& key);
  void Grow(std::size_t size);
  void MoveToHashTable();

  // The keys while the numbers ascend, in file order: each key's number and value as the
  // difference from the key before (LEB128), then its series' five bytes; some 7 bytes a key
  // rather than 16. They are only appended, and read once, in order, if the numbers turn back.
  class History {
   public:
    History();
    ~History();
    History(History&&) noexcept;
    History& operator=(History&&) noexcept;

    std::size_t size() const { return count_; }
    std::int64_t LastNumber() const { return lastNumber_; }
    void Append(std::string_view series, std::int64_t number, std::uint32_t value);
    template <class Visit>
    void ForEach(Visit visit) const;

   private:
    struct Block {
      PageBlock bytes;
      std::size_t used = 0;
    };
    void NewBlock();

    std::vector<Block> blocks_;
    std::size_t count_ = 0;
    std::int64_t lastNumber_ = 0;
    std::uint32_t lastValue_ = 0;
  };

  History history_;
  // The keys of the history's last number, where a repeated key can only be.
  std::array<PackedRpsKey, kMaxSameNumber> run_;
  std::size_t runSize_ = 0;
  std::int64_t runNumber_ = -1;
  // Afterwards: open addressing, linear probing, slotCount_ (a power of two) slots.
  PageBlock slots_;
  std::size_t slotCount_ = 0;
  std::size_t count_ = 0;
  bool hashed_ = false;
  std::uint64_t probes_ = 0;
};

}  // namespace vizod
