#pragma once

// São Paulo's RPS batch file, layout 001: a header, detail lines and a trailer, each a line of
// fixed-width ISO-8859-1 text ended by CR LF. The program writes coupon lines (type 3, "RPS-C");
// a type 2 line (an RPS of the printed form) shares their first 71 positions.

#include <string_view>

#include "formats/fixed_width.h"

namespace vizod::rps {

// The first character of each line.
inline constexpr char kHeaderType = '1';
inline constexpr char kRpsType = '2';
inline constexpr char kCouponType = '3';
inline constexpr char kRpsMType = '5';
inline constexpr char kTrailerType = '9';

inline constexpr std::string_view kLayoutVersion = "001";
inline constexpr std::string_view kCouponKind = "RPS-C";

enum class Header : std::uint8_t {
  kType,
  kVersion,
  kIm,  // the provider's municipal registration
  kStartDate,
  kEndDate,
};

// A coupon line (type 3). Its description runs to the line's end.
enum class Coupon : std::uint8_t {
  kType,
  kKind,  // "RPS-C"
  kSeries,
  kNumber,
  kIssueDate,
  kSituation,  // T normal, C cancelled
  kServicesValue,
  kDeductions,
  kServiceCode,
  kRate,            // hundredths of a percent
  kIssRetained,     // 1 by the buyer, 2 not retained, 3 by an intermediary
  kBuyerIndicator,  // 1 CPF, 2 CNPJ, 3 not informed
  kBuyerNumber,
  kDescription,
};

enum class Trailer : std::uint8_t {
  kType,
  kDetailCount,
  kServicesTotal,
  kDeductionsTotal,
};

}  // namespace vizod::rps

namespace vizod {

template <>
struct Layout<rps::Header> {
  using F = rps::Header;
  static constexpr std::string_view kType = "1";
  static constexpr std::size_t kLength = 28;
  static constexpr std::array<FieldSpec<F>, 5> kFields{{
      {F::kType, "tipo de registro", 1, 1, FieldKind::kNumber},
      {F::kVersion, "versão do arquivo", 2, 3, FieldKind::kText},
      {F::kIm, "inscrição municipal do prestador", 5, 8, FieldKind::kNumber},
      {F::kStartDate, "data de início", 13, 8, FieldKind::kDate},
      {F::kEndDate, "data de fim", 21, 8, FieldKind::kDate},
  }};
};

template <>
struct Layout<rps::Coupon> {
  using F = rps::Coupon;
  static constexpr std::string_view kType = "3";
  static constexpr std::size_t kLength = 87;  // without the description
  static constexpr std::array<FieldSpec<F>, 14> kFields{{
      {F::kType, "tipo de registro", 1, 1, FieldKind::kNumber},
      {F::kKind, "tipo do RPS", 2, 5, FieldKind::kText},
      {F::kSeries, "série do RPS", 7, 5, FieldKind::kText},
      {F::kNumber, "número do RPS", 12, 12, FieldKind::kNumber},
      {F::kIssueDate, "data de emissão", 24, 8, FieldKind::kDate},
      {F::kSituation, "situação do RPS", 32, 1, FieldKind::kText},
      {F::kServicesValue, "valor dos serviços", 33, 15, FieldKind::kNumber},
      {F::kDeductions, "valor das deduções", 48, 15, FieldKind::kNumber},
      {F::kServiceCode, "código do serviço prestado", 63, 5, FieldKind::kNumber},
      {F::kRate, "alíquota", 68, 4, FieldKind::kNumber},
      {F::kIssRetained, "ISS retido", 72, 1, FieldKind::kNumber},
      {F::kBuyerIndicator, "indicador de CPF/CNPJ do tomador", 73, 1, FieldKind::kNumber},
      {F::kBuyerNumber, "CPF/CNPJ do tomador", 74, 14, FieldKind::kNumber},
      {F::kDescription, "discriminação dos serviços", 88, kToLineEnd, FieldKind::kText},
  }};
};

template <>
struct Layout<rps::Trailer> {
  using F = rps::Trailer;
  static constexpr std::string_view kType = "9";
  static constexpr std::size_t kLength = 38;
  static constexpr std::array<FieldSpec<F>, 4> kFields{{
      {F::kType, "tipo de registro", 1, 1, FieldKind::kNumber},
      {F::kDetailCount, "número de linhas de detalhe", 2, 7, FieldKind::kNumber},
      {F::kServicesTotal, "valor total dos serviços", 9, 15, FieldKind::kNumber},
      {F::kDeductionsTotal, "valor total das deduções", 24, 15, FieldKind::kNumber},
  }};
};

namespace rps {

static_assert(IsWholeTable<Header>() && IsWholeTable<Coupon>() && IsWholeTable<Trailer>());
static_assert(Layout<Header>::kType[0] == kHeaderType && Layout<Coupon>::kType[0] == kCouponType &&
              Layout<Trailer>::kType[0] == kTrailerType);

}  // namespace rps

}  // namespace vizod
