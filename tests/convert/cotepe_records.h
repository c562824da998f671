#pragma once

// Builds COTEPE records from named fields, each at its layout position, so that test inputs read
// as what they mean. Numeric fields given shorter than their width are zero-filled on the left;
// text fields are blank-filled on the right; a value of the full width is used as it stands, which
// is how a test puts blanks or letters into a numeric field.

#include <string>
#include <vector>

namespace vizod::test {

inline const std::string kSerial = "KV0101000000000123";

struct E01Fields {
  std::string serial = kSerial;
  std::string sequenceNumber = "1";
  std::string initialDate = "20261101";
  std::string finalDate = "20261130";
};

struct E14Fields {
  std::string serial = kSerial;
  std::string user = "1";  // the printer's user that issued it
  std::string ccf = "000001";
  std::string coo = "000001";
  std::string issueDate = "20261105";
  std::string subtotal = "1000";
  std::string discount = "0";
  std::string discountType = "V";
  std::string cancel = "N";
  std::string buyer = "0";
};

struct E15Fields {
  std::string serial = kSerial;
  std::string coo = "000001";
  std::string ccf = "000001";
  std::string item = "1";
  std::string product = "123";
  std::string description = "SERVICO";
  std::string itemDiscount = "0";
  std::string netTotal = "0";
  std::string totaliser = "01S0500";
  std::string cancel = "N";
};

std::string E01(const E01Fields& fields = {});  // 166 characters
std::string E14(const E14Fields& fields);       // 191 characters
std::string E15(const E15Fields& fields);       // 267 characters

// The lines joined, each followed by `lineEnd`.
std::string Lines(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n");

}  // namespace vizod::test
