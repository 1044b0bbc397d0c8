#!/usr/bin/env bash
# Runs a test program with a print server of its own holding CUPS-PDF printers: "Letter", "A4",
# "A5", "Legal" and "Ledger" (a sheet wider than high) are named after their default paper;
# "A4-portrait", "A4-landscape" and "A4-reverse-landscape" are A4 printers whose default
# orientation is portrait (3), landscape (4) and reverse landscape (5); "A4-margins" cannot print
# within 54 points of the sheet's left edge, 36 of its top and foot and 18 of its right edge, and
# "A4-no-pdf" takes PNG images alone, so the server refuses a PDF document (after the job).
# "A4-rejecting", "A4-stopped", "A4-busy" and "A4-removed" are A4 printers that the test puts out
# of order while its window is open; "A4-off" is one whose device does not answer, so its jobs
# wait. "A4-job-password" asks for a password to create a job, "A4-password" for every request. The program chooses the default printer with lpadmin -d and finds
# what each printed below BIO_PRINTED/NAME, and the documents the jobs were sent in
# BIO_PRINT_SPOOL; BIO_PRINT_SERVER is the server's process. The server
# and its files live and end in a namespace of their own (print_server.sh).
# Usage: on_print_server.sh PROGRAM [ARGUMENT...]
source "$(dirname "$0")/../../scripts/strict.sh"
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
ppd=$(ChangedPdfPpd A4-margins \
  's|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: "54 36 577 806"|')
AddPrinterOfPpd "$ppd" A4-margins A4 "$BIO_PRINTED/A4-margins"
ppd=$(ChangedPdfPpd A4-no-pdf 's|^\*% cupsFilter: .*|*cupsFilter2: "image/png image/png 0 -"|')
AddPrinterOfPpd "$ppd" A4-no-pdf A4 "$BIO_PRINTED/A4-no-pdf"
for state in rejecting stopped busy removed; do
  AddPdfPrinter "A4-$state" A4 "$BIO_PRINTED/A4-$state"
done
# Driverless printers (lpadmin -m everywhere), with the PPD CUPS makes from what the printer says
# of itself over IPP: an IPP printer of this server, one taking PDF and one taking PWG raster
# alone (written to PDF by cups-filters' rastertopdf), reached over the server's own socket.
AddPdfPrinter IPP-PDF A4 "$BIO_PRINTED/IPP-PDF"
ppd=$(ChangedPdfPpd IPP-PWG \
  's|^\*% cupsFilter: .*|*cupsFilter2: "image/pwg-raster application/vnd.cups-pdf 0 rastertopdf"|')
AddPrinterOfPpd "$ppd" IPP-PWG A4 "$BIO_PRINTED/IPP-PWG"
socket=${CUPS_SERVER//\//%2F}
for format in PDF PWG; do
  AddDriverlessPrinter "Driverless-$format" "ipp://$socket/printers/IPP-$format"
done
# Nothing listens at the discard port: the socket backend waits for the printer.
lpadmin -p A4-off -E -v socket://127.0.0.1:9 -P "$cups_pdf_ppd" -o PageSize=A4
AddPdfPrinter A4-job-password A4 "$BIO_PRINTED/A4-job-password" printer-op-policy=job-password
AddPdfPrinter A4-password A4 "$BIO_PRINTED/A4-password" printer-op-policy=password
export BIO_PRINT_SERVER=$print_server BIO_PRINT_SPOOL=$print_root/spool
# Only this server's default counts, not one chosen for the user running the tests, and what the
# program leaves in its home or temporary directory ends with the namespace too.
unset LPDEST PRINTER
export HOME=$print_root/home TMPDIR=$print_root/tmp
mkdir -p "$HOME" "$TMPDIR"
"$@"
