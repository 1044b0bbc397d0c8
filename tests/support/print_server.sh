# shellcheck shell=bash
# Sourced by the tests that print on a real print queue: a CUPS server of the test's own, so the
# machine's own printers (or their absence) never count and parallel tests never meet. It lives
# in a mount and process namespace of the test's own, where a fresh tmpfs lies over /etc/cups: the
# server's configuration, the CUPS-PDF printers' settings (CUPS-PDF reads them from /etc/cups
# alone), the spool and the printed files are all there, no other process sees them, and the
# machine's /etc/cups stays as it is. When the test ends or is killed, the namespace ends with
# every process and file in it. cupsd and the CUPS-PDF printer run as root, as they do on a
# desktop; the test command runs as root.

source "$(dirname "${BASH_SOURCE[0]}")/displays.sh"

# Where the server keeps everything, inside the namespace.
print_root=/etc/cups

# EnterPrintNamespace SCRIPT [ARGUMENT...]: runs SCRIPT again with its arguments in a mount and
# process namespace of its own, and ends with its status; in that run it returns at once. SCRIPT
# is the namespace's first process: when it ends, or when it or unshare is killed, the kernel
# ends every process in the namespace, and the namespace's mounts go with them.
EnterPrintNamespace() {
  [[ ${BIO_PRINT_NAMESPACE:-} == "$1" ]] && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "a print server and the CUPS-PDF printer need root; run the tests as root" >&2
    exit 1
  fi
  BIO_PRINT_NAMESPACE=$1 exec unshare --mount --propagation private --pid --fork --kill-child \
    --mount-proc bash "$@"
}

# StartPrintServer: a cupsd listening only on a socket of its own, with no printer yet. Sets
# print_server to its process and CUPS_SERVER to its socket; fails loudly if it did not start.
StartPrintServer() {
  if [[ -z ${BIO_PRINT_NAMESPACE:-} ]]; then
    echo "StartPrintServer runs only in the namespace of EnterPrintNamespace" >&2
    return 1
  fi
  # Mode 755: the filters run as lp, which must reach the spool.
  mount -t tmpfs -o mode=755 biorhythmus-print-server "$print_root"
  mkdir -p "$print_root/spool/tmp" "$print_root/cache" "$print_root/state" "$print_root/log" \
    "$print_root/cups-pdf/tmp"
  cat >"$print_root/cups-files.conf" <<EOF
ServerRoot $print_root
RequestRoot $print_root/spool
TempDir $print_root/spool/tmp
CacheDir $print_root/cache
StateDir $print_root/state
ErrorLog $print_root/log/error_log
AccessLog $print_root/log/access_log
PageLog $print_root/log/page_log
SystemGroup root
EOF
  cat >"$print_root/cupsd.conf" <<EOF
Listen $print_root/cups.sock
LogLevel info
Browsing No
WebInterface No
# The tests read back the document a job was sent.
PreserveJobFiles Yes
DefaultAuthType None
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
# For a printer that is given one (lpadmin -o printer-op-policy=NAME): a password to create a
# job, or to ask anything of the printer at all. No password passes: the tests cancel the prompt
# or give a wrong one.
<Policy job-password>
  <Limit Create-Job Print-Job Send-Document>
    AuthType Basic
    Require valid-user
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
<Policy password>
  <Limit All>
    AuthType Basic
    Require valid-user
  </Limit>
</Policy>
EOF
  /usr/sbin/cupsd -f -c "$print_root/cupsd.conf" -s "$print_root/cups-files.conf" \
    >"$print_root/log/cupsd.out" 2>&1 &
  # shellcheck disable=SC2034  # for the caller to end
  print_server=$!
  export CUPS_SERVER=$print_root/cups.sock
  WaitFor SchedulerRunning || {
    echo "cupsd did not start: $(cat "$print_root/log/cupsd.out" "$print_root/log/error_log" \
      2>/dev/null)" >&2
    return 1
  }
}

# lpstat -r exits with 0 whether the scheduler runs or not; only its words tell.
SchedulerRunning() {
  [[ $(lpstat -r 2>/dev/null) == "scheduler is running" ]]
}

# The CUPS-PDF printer's PPD: it prints to every edge of the sheet.
cups_pdf_ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

# AddPdfPrinter NAME PAPER OUT [OPTION...]: a CUPS-PDF printer called NAME whose default paper is
# PAPER (a page size of its PPD: Letter, A4, ...), with the further defaults OPTION... (such as
# orientation-requested-default=4), writing what it prints into the directory OUT.
AddPdfPrinter() {
  AddPrinterOfPpd "$cups_pdf_ppd" "$@"
}

# ChangedPdfPpd NAME SCRIPT: writes a copy of the CUPS-PDF printer's PPD changed by the sed script
# SCRIPT (another imageable area, another input format) and prints its path; fails when SCRIPT
# changed nothing.
ChangedPdfPpd() {
  local ppd=$print_root/ppd-$1.ppd
  sed "$2" "$cups_pdf_ppd" >"$ppd"
  if cmp -s "$cups_pdf_ppd" "$ppd"; then
    echo "$2 changed nothing in $cups_pdf_ppd" >&2
    return 1
  fi
  printf '%s\n' "$ppd"
}

# AddPrinterOfPpd PPD NAME PAPER OUT [OPTION...]: AddPdfPrinter on the PPD file PPD, the CUPS-PDF
# driver's own or a copy of it.
AddPrinterOfPpd() {
  local ppd=$1 name=$2 paper=$3 out=$4
  shift 4
  local options=(-o "PageSize=$paper")
  local option
  for option in "$@"; do
    options+=(-o "$option")
  done
  mkdir -p "$out"
  # CUPS-PDF names its spool file after its process, and process numbers repeat in each test's
  # namespace: with the machine's spool directory, tests running side by side would print each
  # other's pages. Its spool, log and Ghostscript's temporary files stay in the namespace too.
  printf 'Out %s\nSpool %s\nLog %s\nGSTmp %s\n' "$out" "$print_root/cups-pdf/spool" \
    "$print_root/log" "$print_root/cups-pdf/tmp" >"$print_root/cups-pdf-$name.conf"
  local said
  said=$(lpadmin -p "$name" -E -v "cups-pdf:/$name" -P "$ppd" "${options[@]}" 2>&1) || {
    echo "the print server refused the printer $name: $said" >&2
    return 1
  }
}

# AddDriverlessPrinter NAME URI: a driverless printer called NAME (lpadmin -m everywhere) for the
# IPP printer at URI. cupsd answers lpadmin at once and makes the PPD from the printer's answer in
# a thread of its own, which at its end reckons the document formats the queue takes while the
# scheduler goes on with the next request; a printer added or changed meanwhile makes the thread's
# walk of the shared list of formats stop short, and the queue then takes no PDF (CUPS 2.4). So
# nothing goes to the server until the thread has said in the log that it is done.
AddDriverlessPrinter() {
  local said
  said=$(lpadmin -p "$1" -E -v "$2" -m everywhere 2>&1) || {
    echo "the print server refused the printer $1: $said" >&2
    return 1
  }
  wait_seconds=60 WaitFor grep -qF "Printer \"$1\" is now available." "$print_root/log/error_log" ||
    {
      echo "the print server did not make the driverless printer $1: $(grep -F "$1" \
        "$print_root/log/error_log")" >&2
      return 1
    }
}
