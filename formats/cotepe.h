#pragma once

// The records of the Ato COTEPE/ICMS 17/04 electronic file that the program writes (the device
// library) and reads (the conversion, the account): undelimited fixed-width text, one record a
// line ended by CR LF, Windows-1252. Records E12 to E21 begin with the same prefix: type, serial,
// additional-MF letter, model and user number.

#include <string_view>

#include "formats/fixed_width.h"

namespace vizod::cotepe {

inline constexpr FieldKind N = FieldKind::kNumber;
inline constexpr FieldKind X = FieldKind::kText;
inline constexpr FieldKind D = FieldKind::kDate;
inline constexpr FieldKind H = FieldKind::kTime;

// E01: the ECF's identification and the file's period.
enum class E01 : std::uint8_t {
  kType,
  kSerial,
  kMfLetter,
  kEcfType,
  kBrand,
  kModel,
  kSoftwareVersion,
  kSoftwareDate,
  kSoftwareTime,
  kSequence,  // the ECF's number in the shop
  kUserCnpj,
  kCommand,
  kFirstCrz,
  kLastCrz,
  kInitialDate,
  kFinalDate,
  kLibraryVersion,
  kLayoutVersion,
};

// E02: the current user.
enum class E02 : std::uint8_t {
  kType,
  kSerial,
  kMfLetter,
  kModel,
  kCnpj,
  kIe,
  kName,
  kAddress,
  kRegistrationDate,
  kRegistrationTime,
  kCro,
  kGrandTotal,
  kUserNumber,
};

// E12: a Z reduction.
enum class E12 : std::uint8_t {
  kType,
  kSerial,
  kMfLetter,
  kModel,
  kUser,
  kCrz,
  kCoo,
  kCro,
  kMovementDate,
  kIssueDate,
  kIssueTime,
  kGrossSales,
  kIssqnDiscount,  // S or N
};

// E13: a partial totaliser of a Z reduction.
enum class E13 : std::uint8_t {
  kType,
  kSerial,
  kMfLetter,
  kModel,
  kUser,
  kCrz,
  kTotaliser,
  kAmount,
};

// E14: a fiscal coupon.
enum class E14 : std::uint8_t {
  kType,
  kSerial,
  kMfLetter,
  kModel,
  kUser,
  kCcf,
  kCoo,
  kIssueDate,
  kSubtotal,
  kDiscount,
  kDiscountType,  // V value, P percentage with two decimals
  kSurcharge,
  kSurchargeType,
  kNetTotal,
  kCancel,  // S or N
  kCancelledSurcharge,
  kOrder,  // D discount first, A surcharge first
  kBuyerName,
  kBuyerNumber,  // CPF or CNPJ
};

// E15: an item of a coupon. COO comes before CCF here, the reverse of E14.
enum class E15 : std::uint8_t {
  kType,
  kSerial,
  kMfLetter,
  kModel,
  kUser,
  kCoo,
  kCcf,
  kItemNumber,
  kProductCode,
  kDescription,
  kQuantity,
  kUnit,
  kUnitPrice,
  kDiscount,
  kSurcharge,
  kNetTotal,
  kTotaliser,
  kCancel,  // S cancelled, N, P partially cancelled
  kCancelledQuantity,
  kCancelledAmount,
  kCancelledSurcharge,
  kRounding,  // A or T
  kQuantityDecimals,
  kPriceDecimals,
};

// E16: another document (a Z reduction, a reading X, ...).
enum class E16 : std::uint8_t {
  kType,
  kSerial,
  kMfLetter,
  kModel,
  kUser,
  kCoo,
  kGnf,
  kGrg,
  kCdc,
  kCrz,
  kSymbol,
  kDate,
  kTime,
};

// E21: a payment means of a document.
enum class E21 : std::uint8_t {
  kType,
  kSerial,
  kMfLetter,
  kModel,
  kUser,
  kCoo,
  kCcf,
  kGnf,
  kMeans,
  kAmount,
  kReversal,  // S, N or P
  kReversedAmount,
};

// What E01 says of itself.
inline constexpr std::string_view kCommandText = "TDM";
inline constexpr std::string_view kLayoutVersionText = "AC1704 01.00.00";

}  // namespace vizod::cotepe

namespace vizod {

template <>
struct Layout<cotepe::E01> {
  using F = cotepe::E01;
  static constexpr std::string_view kType = "E01";
  static constexpr std::size_t kLength = 166;
  static constexpr std::array<FieldSpec<F>, 18> kFields{{
      {F::kType, "tipo", 1, 3, cotepe::X},
      {F::kSerial, "número de fabricação", 4, 20, cotepe::X},
      {F::kMfLetter, "MF adicional", 24, 1, cotepe::X},
      {F::kEcfType, "tipo de ECF", 25, 7, cotepe::X},
      {F::kBrand, "marca", 32, 20, cotepe::X},
      {F::kModel, "modelo", 52, 20, cotepe::X},
      {F::kSoftwareVersion, "versão do software básico", 72, 10, cotepe::X},
      {F::kSoftwareDate, "data do software básico", 82, 8, cotepe::D},
      {F::kSoftwareTime, "hora do software básico", 90, 6, cotepe::H},
      {F::kSequence, "número de ordem do ECF", 96, 3, cotepe::N},
      {F::kUserCnpj, "CNPJ do usuário", 99, 14, cotepe::N},
      {F::kCommand, "comando de geração", 113, 3, cotepe::X},
      {F::kFirstCrz, "CRZ inicial", 116, 6, cotepe::N},
      {F::kLastCrz, "CRZ final", 122, 6, cotepe::N},
      {F::kInitialDate, "data inicial", 128, 8, cotepe::D},
      {F::kFinalDate, "data final", 136, 8, cotepe::D},
      {F::kLibraryVersion, "versão da biblioteca", 144, 8, cotepe::X},
      {F::kLayoutVersion, "versão do leiaute", 152, 15, cotepe::X},
  }};
};

template <>
struct Layout<cotepe::E02> {
  using F = cotepe::E02;
  static constexpr std::string_view kType = "E02";
  static constexpr std::size_t kLength = 272;
  static constexpr std::array<FieldSpec<F>, 13> kFields{{
      {F::kType, "tipo", 1, 3, cotepe::X},
      {F::kSerial, "número de fabricação", 4, 20, cotepe::X},
      {F::kMfLetter, "MF adicional", 24, 1, cotepe::X},
      {F::kModel, "modelo", 25, 20, cotepe::X},
      {F::kCnpj, "CNPJ", 45, 14, cotepe::N},
      {F::kIe, "inscrição estadual", 59, 14, cotepe::X},
      {F::kName, "nome", 73, 40, cotepe::X},
      {F::kAddress, "endereço", 113, 120, cotepe::X},
      {F::kRegistrationDate, "data do cadastro", 233, 8, cotepe::D},
      {F::kRegistrationTime, "hora do cadastro", 241, 6, cotepe::H},
      {F::kCro, "CRO", 247, 6, cotepe::N},
      {F::kGrandTotal, "GT", 253, 18, cotepe::N},
      {F::kUserNumber, "número do usuário", 271, 2, cotepe::N},
  }};
};

template <>
struct Layout<cotepe::E12> {
  using F = cotepe::E12;
  static constexpr std::string_view kType = "E12";
  static constexpr std::size_t kLength = 101;
  static constexpr std::array<FieldSpec<F>, 13> kFields{{
      {F::kType, "tipo", 1, 3, cotepe::X},
      {F::kSerial, "número de fabricação", 4, 20, cotepe::X},
      {F::kMfLetter, "MF adicional", 24, 1, cotepe::X},
      {F::kModel, "modelo", 25, 20, cotepe::X},
      {F::kUser, "número do usuário", 45, 2, cotepe::N},
      {F::kCrz, "CRZ", 47, 6, cotepe::N},
      {F::kCoo, "COO", 53, 6, cotepe::N},
      {F::kCro, "CRO", 59, 6, cotepe::N},
      {F::kMovementDate, "data do movimento", 65, 8, cotepe::D},
      {F::kIssueDate, "data de emissão", 73, 8, cotepe::D},
      {F::kIssueTime, "hora de emissão", 81, 6, cotepe::H},
      {F::kGrossSales, "venda bruta diária", 87, 14, cotepe::N},
      {F::kIssqnDiscount, "desconto sobre ISSQN", 101, 1, cotepe::X},
  }};
};

template <>
struct Layout<cotepe::E13> {
  using F = cotepe::E13;
  static constexpr std::string_view kType = "E13";
  static constexpr std::size_t kLength = 72;
  static constexpr std::array<FieldSpec<F>, 8> kFields{{
      {F::kType, "tipo", 1, 3, cotepe::X},
      {F::kSerial, "número de fabricação", 4, 20, cotepe::X},
      {F::kMfLetter, "MF adicional", 24, 1, cotepe::X},
      {F::kModel, "modelo", 25, 20, cotepe::X},
      {F::kUser, "número do usuário", 45, 2, cotepe::N},
      {F::kCrz, "CRZ", 47, 6, cotepe::N},
      {F::kTotaliser, "totalizador parcial", 53, 7, cotepe::X},
      {F::kAmount, "valor acumulado", 60, 13, cotepe::N},
  }};
};

template <>
struct Layout<cotepe::E14> {
  using F = cotepe::E14;
  static constexpr std::string_view kType = "E14";
  static constexpr std::size_t kLength = 191;
  static constexpr std::array<FieldSpec<F>, 19> kFields{{
      {F::kType, "tipo", 1, 3, cotepe::X},
      {F::kSerial, "número de fabricação", 4, 20, cotepe::X},
      {F::kMfLetter, "MF adicional", 24, 1, cotepe::X},
      {F::kModel, "modelo", 25, 20, cotepe::X},
      {F::kUser, "número do usuário", 45, 2, cotepe::N},
      {F::kCcf, "CCF", 47, 6, cotepe::N},
      {F::kCoo, "COO", 53, 6, cotepe::N},
      {F::kIssueDate, "data de emissão", 59, 8, cotepe::D},
      {F::kSubtotal, "subtotal", 67, 14, cotepe::N},
      {F::kDiscount, "desconto sobre o subtotal", 81, 13, cotepe::N},
      {F::kDiscountType, "tipo de desconto", 94, 1, cotepe::X},
      {F::kSurcharge, "acréscimo sobre o subtotal", 95, 13, cotepe::N},
      {F::kSurchargeType, "tipo de acréscimo", 108, 1, cotepe::X},
      {F::kNetTotal, "valor total líquido", 109, 14, cotepe::N},
      {F::kCancel, "indicador de cancelamento", 123, 1, cotepe::X},
      {F::kCancelledSurcharge, "acréscimo cancelado", 124, 13, cotepe::N},
      {F::kOrder, "ordem de desconto e acréscimo", 137, 1, cotepe::X},
      {F::kBuyerName, "nome do adquirente", 138, 40, cotepe::X},
      {F::kBuyerNumber, "CPF/CNPJ do adquirente", 178, 14, cotepe::N},
  }};
};

template <>
struct Layout<cotepe::E15> {
  using F = cotepe::E15;
  static constexpr std::string_view kType = "E15";
  static constexpr std::size_t kLength = 267;
  static constexpr std::array<FieldSpec<F>, 24> kFields{{
      {F::kType, "tipo", 1, 3, cotepe::X},
      {F::kSerial, "número de fabricação", 4, 20, cotepe::X},
      {F::kMfLetter, "MF adicional", 24, 1, cotepe::X},
      {F::kModel, "modelo", 25, 20, cotepe::X},
      {F::kUser, "número do usuário", 45, 2, cotepe::N},
      {F::kCoo, "COO", 47, 6, cotepe::N},
      {F::kCcf, "CCF", 53, 6, cotepe::N},
      {F::kItemNumber, "número do item", 59, 3, cotepe::N},
      {F::kProductCode, "código do produto ou serviço", 62, 14, cotepe::X},
      {F::kDescription, "descrição", 76, 100, cotepe::X},
      {F::kQuantity, "quantidade", 176, 7, cotepe::N},
      {F::kUnit, "unidade", 183, 3, cotepe::X},
      {F::kUnitPrice, "valor unitário", 186, 8, cotepe::N},
      {F::kDiscount, "desconto sobre o item", 194, 8, cotepe::N},
      {F::kSurcharge, "acréscimo sobre o item", 202, 8, cotepe::N},
      {F::kNetTotal, "valor total líquido", 210, 14, cotepe::N},
      {F::kTotaliser, "totalizador parcial", 224, 7, cotepe::X},
      {F::kCancel, "indicador de cancelamento", 231, 1, cotepe::X},
      {F::kCancelledQuantity, "quantidade cancelada", 232, 7, cotepe::N},
      {F::kCancelledAmount, "valor cancelado", 239, 13, cotepe::N},
      {F::kCancelledSurcharge, "acréscimo cancelado", 252, 13, cotepe::N},
      {F::kRounding, "arredondamento ou truncamento", 265, 1, cotepe::X},
      {F::kQuantityDecimals, "casas decimais da quantidade", 266, 1, cotepe::N},
      {F::kPriceDecimals, "casas decimais do valor unitário", 267, 1, cotepe::N},
  }};
};

template <>
struct Layout<cotepe::E16> {
  using F = cotepe::E16;
  static constexpr std::string_view kType = "E16";
  static constexpr std::size_t kLength = 90;
  static constexpr std::array<FieldSpec<F>, 13> kFields{{
      {F::kType, "tipo", 1, 3, cotepe::X},
      {F::kSerial, "número de fabricação", 4, 20, cotepe::X},
      {F::kMfLetter, "MF adicional", 24, 1, cotepe::X},
      {F::kModel, "modelo", 25, 20, cotepe::X},
      {F::kUser, "número do usuário", 45, 2, cotepe::N},
      {F::kCoo, "COO", 47, 6, cotepe::N},
      {F::kGnf, "GNF", 53, 6, cotepe::N},
      {F::kGrg, "GRG", 59, 6, cotepe::N},
      {F::kCdc, "CDC", 65, 4, cotepe::N},
      {F::kCrz, "CRZ", 69, 6, cotepe::N},
      {F::kSymbol, "denominação", 75, 2, cotepe::X},
      {F::kDate, "data", 77, 8, cotepe::D},
      {F::kTime, "hora", 85, 6, cotepe::H},
  }};
};

template <>
struct Layout<cotepe::E21> {
  using F = cotepe::E21;
  static constexpr std::string_view kType = "E21";
  static constexpr std::size_t kLength = 106;
  static constexpr std::array<FieldSpec<F>, 12> kFields{{
      {F::kType, "tipo", 1, 3, cotepe::X},
      {F::kSerial, "número de fabricação", 4, 20, cotepe::X},
      {F::kMfLetter, "MF adicional", 24, 1, cotepe::X},
      {F::kModel, "modelo", 25, 20, cotepe::X},
      {F::kUser, "número do usuário", 45, 2, cotepe::N},
      {F::kCoo, "COO", 47, 6, cotepe::N},
      {F::kCcf, "CCF", 53, 6, cotepe::N},
      {F::kGnf, "GNF", 59, 6, cotepe::N},
      {F::kMeans, "meio de pagamento", 65, 15, cotepe::X},
      {F::kAmount, "valor pago", 80, 13, cotepe::N},
      {F::kReversal, "indicador de estorno", 93, 1, cotepe::X},
      {F::kReversedAmount, "valor estornado", 94, 13, cotepe::N},
  }};
};

namespace cotepe {

static_assert(IsWholeTable<E01>() && IsWholeTable<E02>() && IsWholeTable<E12>() &&
              IsWholeTable<E13>() && IsWholeTable<E14>() && IsWholeTable<E15>() &&
              IsWholeTable<E16>() && IsWholeTable<E21>());

// The prefix of E12 to E21 stands where it stands in E12.
template <LayoutField Id>
constexpr bool HasThePrefix() {
  constexpr E12 kPrefix[] = {E12::kType, E12::kSerial, E12::kMfLetter, E12::kModel, E12::kUser};
  for (std::size_t i = 0; i < std::size(kPrefix); ++i) {
    const auto& mine = Layout<Id>::kFields[i];
    const auto& its = SpecOf(kPrefix[i]);
    if (mine.position != its.position || mine.width != its.width) return false;
  }
  return true;
}
static_assert(HasThePrefix<E13>() && HasThePrefix<E14>() && HasThePrefix<E15>() &&
              HasThePrefix<E16>() && HasThePrefix<E21>());

// A partial totaliser code (E13, E15) is 7 characters, left-aligned: "xxTnnnn" an ICMS slot,
// "xxSnnnn" an ISSQN slot (slot xx, rate nn.nn %), "Fn", "In", "Nn" and "FSn", "ISn", "NSn" the
// substitution, exempt and non-levied totalisers of each tax, then "OPNF", "DT", "DS", "AT",
// "AS", "Can-T", "Can-S".

// Whether a totaliser belongs to a service (ISSQN) rather than to goods (ICMS): a taxed slot
// "xxSnnnn", or the substitution, exempt and non-levied "FSn", "ISn", "NSn". The dump builder
// that writes the totalisers and the conversion and the account that read them agree on it
// through this one rule.
inline bool IsServiceTotaliser(std::string_view code) {
  if (code.size() >= 3 && code[2] == 'S') return true;
  const std::string_view kind = code.substr(0, 2);
  return kind == "IS" || kind == "FS" || kind == "NS";
}

// The rate digits of a taxed slot ("0500" of "01S0500"), cut by the code's end.
inline std::string_view TotaliserRate(std::string_view code) {
  return code.size() > 3 ? code.substr(3, 4) : std::string_view{};
}

}  // namespace cotepe

}  // namespace vizod
