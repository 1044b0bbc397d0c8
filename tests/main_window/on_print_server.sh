#!/usr/bin/env bash
# Runs a test program with a print server of its own holding CUPS-PDF printers: "Letter", "A4",
# "A5", "Legal" and "Ledger" (a sheet wider than high) are named after their default paper;
# "A4-portrait", "A4-landscape" and "A4-reverse-landscape" are A4 printers whose default
# orientation is portrait (3), landscape (4) and reverse landscape (5). The program chooses the
# default printer with lpadmin -d and finds what each printed below BIO_PRINTED/NAME. The server
# and its files live and end in a namespace of their own (print_server.sh).
# Usage: on_print_server.sh PROGRAM [ARGUMENT...]
set -euo pipefail
source "$(dirname "$0")/../support/print_server.sh"
EnterPrintNamespace "$0" "$@"

StartPrintServer
export BIO_PRINTED=$print_root/printed
for paper in Letter A4 A5 Legal Ledger; do
  AddPdfPrinter "$paper" "$paper" "$BIO_PRINTED/$paper"
done
AddPdfPrinter A4-portrait A4 "$BIO_PRINTED/A4-portrait" orientation-requested-default=3
AddPdfPrinter A4-landscape A4 "$BIO_PRINTED/A4-landscape" orientation-requested-default=4
AddPdfPrinter A4-reverse-landscape A4 "$BIO_PRINTED/A4-reverse-landscape" \
  orientation-requested-default=5
# Only this server's default counts, not one chosen for the user running the tests, and what the
# program leaves in its home or temporary directory ends with the namespace too.
unset LPDEST PRINTER
export HOME=$print_root/home TMPDIR=$print_root/tmp
mkdir -p "$HOME" "$TMPDIR"
"$@"
