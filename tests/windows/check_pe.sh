#!/bin/sh
# The built Windows files as a Windows PC sees them:
#   check_pe.sh OBJDUMP PE32|PE32+ DLL [EXE...]
# every file is of the kind given (PE32: 32-bit, PE32+: 64-bit), and the DLL exports exactly the
# device library's five operations and its five optional exports, under their plain names.
set -eu
# objdump speaks the user's language; its headings are matched in English.
export LC_ALL=C
objdump=$1
kind=$2
dll=$3
shift 3
status=0
for file in "$dll" "$@"; do
  magic=$("$objdump" -p "$file" | sed -n 's/^Magic[[:space:]]*[0-9a-f]*[[:space:]]*(\(.*\))$/\1/p')
  if [ "$magic" != "$kind" ]; then
    echo "$file: ${magic:-not a PE file}, expected $kind"
    status=1
  fi
done
exports=$("$objdump" -p "$dll" |
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort)
expected="KAVRO_ArquivoEletronicoCOTEPE
KAVRO_CapturarDispositivo
KAVRO_ConectarECF
KAVRO_DetectarECF
KAVRO_ExtrairInformacoesECF
KVMFD_CancelarOperacao
KVMFD_ChaveDemonstracao
KVMFD_MotivoUltimaFalha
KVMFD_PortaDetectada
KVMFD_ProgressoCaptura"
if [ "$exports" != "$expected" ]; then
  echo "$dll exports:"
  echo "$exports"
  echo "expected exactly:"
  echo "$expected"
  status=1
fi
[ $status -eq 0 ] && echo "$kind; $dll exports the five operations and the five optional exports"
exit $status
