#pragma once

// What the archive reads out of a COTEPE file of a printer's whole memory: who the printer is,
// the dates of its first and last document, and the list of its Z reductions, written as a CSV
// and as a printable Leitura da Memória Fiscal. Every pass streams the file, so a memory of any
// size is listed in the same memory.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace vizod {

// E01 and E02 of the file, as written (Windows-1252 texts converted to UTF-8, trimmed).
struct MemoryIdentity {
  std::string serial, brand, model, firmware, sequence, cnpj;
  std::string userName, userNumber, userSince;  // E02: the current user and its registration day
  std::string firstCrz, lastCrz;
};

// The first and last day (AAAAMMDD) with a document: a Z reduction (by its movement and its issue
// day), a coupon or another document. Empty texts when the file holds none.
struct DocumentDays {
  std::string first, last;
};

// One pass over the file. Throws FileError when it cannot be read and UserError when a date of a
// document is no date.
DocumentDays DocumentDaysOf(const std::string& cotepePath);
MemoryIdentity MemoryIdentityOf(const std::string& cotepePath);

// The whole memory's figures, for the page's summary and for tests.
struct MemoryTotals {
  std::int64_t zCount = 0;
  std::int64_t grossSales = 0;                     // centavos
  std::map<std::string, std::int64_t> totalisers;  // code -> centavos, over every Z
  std::int64_t otherTotalisers = 0;                // codes beyond the kept number, summed
};

// How many distinct totaliser codes get a column and a line of their own; beyond that they are
// summed under "Outros", so that a hostile memory cannot make the files grow without end.
inline constexpr std::size_t kMaxTotaliserCodes = 64;

// Writes the CSV of the Z reductions and the Leitura da Memória Fiscal page of the COTEPE file,
// each through `write` (called with the bytes in order, a piece at a time). Returns the totals
// both show. `cancelled` is asked between Z reductions; when it says yes, throws
// OperationCancelled.
struct MemoryListingSinks {
  std::function<void(std::string_view)> csv;
  std::function<void(std::string_view)> html;
};
MemoryTotals WriteMemoryListing(const std::string& cotepePath, const MemoryIdentity& identity,
                                const std::string& usersHtml, const MemoryListingSinks& sinks,
                                const std::function<bool()>& cancelled = {});

struct OperationCancelled {};

}  // namespace vizod
