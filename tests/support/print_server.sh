# shellcheck shell=bash
# Sourced by the tests that print on a real print queue: a CUPS server of the test's own, with its
# configuration, spool and socket in a directory of the test, so the machine's own printers (or
# their absence) never count and parallel tests never meet. cupsd and the CUPS-PDF printer run as
# root, as they do on a desktop; the test command runs as root.

source "$(dirname "${BASH_SOURCE[0]}")/displays.sh"

# StartPrintServer DIR: a cupsd listening only on DIR/cups.sock, with no printer yet. Sets
# print_server to its process and CUPS_SERVER to its socket; fails loudly if it did not start.
StartPrintServer() {
  local dir=$1
  if [[ $(id -u) -ne 0 ]]; then
    echo "a print server and the CUPS-PDF printer need root; run the tests as root" >&2
    return 1
  fi
  # The filters run as lp, which must reach the spool below DIR.
  chmod 755 "$dir"
  mkdir -p "$dir/conf" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log"
  cat >"$dir/conf/cups-files.conf" <<EOF
ServerRoot $dir/conf
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
SystemGroup root
EOF
  cat >"$dir/conf/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  /usr/sbin/cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" \
    >"$dir/log/cupsd.out" 2>&1 &
  # shellcheck disable=SC2034  # for the caller to end
  print_server=$!
  export CUPS_SERVER=$dir/cups.sock
  WaitFor SchedulerRunning || {
    echo "cupsd did not start: $(cat "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null)" >&2
    return 1
  }
}

# lpstat -r exits with 0 whether the scheduler runs or not; only its words tell.
SchedulerRunning() {
  [[ $(lpstat -r 2>/dev/null) == "scheduler is running" ]]
}

# AddPdfPrinter NAME PAPER OUT: a CUPS-PDF printer called NAME whose default paper is PAPER (a
# page size of its PPD: Letter, A4, ...), writing what it prints into the directory OUT. CUPS-PDF
# reads the settings of its instance NAME from /etc/cups alone; RemovePdfPrinters removes them.
AddPdfPrinter() {
  local name=$1 paper=$2 out=$3
  local instance="biorhythmus-test-$$-$name"
  mkdir -p "$out"
  printf 'Out %s\n' "$out" >"/etc/cups/cups-pdf-$instance.conf"
  pdf_printer_settings+=("/etc/cups/cups-pdf-$instance.conf")
  local said
  said=$(lpadmin -p "$name" -E -v "cups-pdf:/$instance" \
    -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o "PageSize=$paper" 2>&1) || {
    echo "the print server refused the printer $name: $said" >&2
    return 1
  }
}
pdf_printer_settings=()

# RemovePdfPrinters: removes the settings AddPdfPrinter left in /etc/cups.
RemovePdfPrinters() {
  rm -f "${pdf_printer_settings[@]}"
}
