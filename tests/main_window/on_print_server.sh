#!/usr/bin/env bash
# Runs a test program with a print server of its own holding three CUPS-PDF printers, named after
# their default paper: "Letter", "A4" and "Ledger" (a sheet wider than high). The program chooses
# the default printer with lpadmin -d and finds what each printed below BIO_PRINTED/NAME. The
# server and its files are removed after.
# Usage: on_print_server.sh PROGRAM [ARGUMENT...]
set -euo pipefail
source "$(dirname "$0")/../support/print_server.sh"
work=$(mktemp -d)
print_server=
cleanup() {
  if [[ -n $print_server ]]; then
    kill "$print_server" 2>/dev/null || true
    wait "$print_server" 2>/dev/null || true
  fi
  RemovePdfPrinters
  rm -rf "$work"
}
trap cleanup EXIT

StartPrintServer "$work"
export BIO_PRINTED=$work/printed
for paper in Letter A4 Ledger; do
  AddPdfPrinter "$paper" "$paper" "$BIO_PRINTED/$paper"
done
# Only this server's default counts, not one chosen for the user running the tests.
unset LPDEST PRINTER
export HOME=$work
"$@"
