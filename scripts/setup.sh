#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, once. As root it installs what is
# missing without asking; as any other user it prints the one line to run and fails.
source "$(dirname "$0")/strict.sh"

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-private-dev qt6-translations-l10n libgl-dev
  libcups2-dev  # print jobs go to CUPS through its library, which answers whether a queue took them
  libgtest-dev libbenchmark-dev
  clang libclang-rt-dev  # the fuzz targets: clang++ with libFuzzer and its sanitizer runtimes
  poppler-utils  # the printing tests read the printed PDF back
  cups printer-driver-cups-pdf  # a print server of the tests' own, PDF printers of any paper
  xvfb xdotool  # the program on a real X server, ended from outside
  faketime  # the program on a real X server while its clock passes midnight
  fonts-liberation2  # Liberation Sans, the controls' face; Liberation Serif for Times New Roman
  fonts-urw-base35  # Nimbus Roman for Times New Roman; Nimbus Sans, a second face for the tests
  # Fallback faces the tests draw names from outside with: Japanese and Chinese (WenQuanYi), and
  # Arabic with its decimal separator (DejaVu Sans, also the tests' large desktop font)
  fonts-wqy-microhei fonts-dejavu-core
  qt6ct  # the tests run the windows once under a desktop font of 14 points
  qt6-wayland weston  # and on Wayland, in weston's headless compositor
  dbus-daemon at-spi2-core libglib2.0-bin  # there a test types through the accessibility bus
  desktop-file-utils appstream  # validators of the desktop entry and the AppStream metadata
)

missing=()
for p in "${packages[@]}"; do
  [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages. Please run:" >&2
  echo "sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing ${missing[*]} ..."
export DEBIAN_FRONTEND=noninteractive
# apt is quiet for minutes at a time; a line every 20 seconds shows it is still at work. Ended,
# the ticker ends its sleep too, so nothing of it outlives the script.
started=$SECONDS
(
  trap 'kill $(jobs -p) 2>/dev/null || true; exit 0' TERM
  while true; do
    sleep 20 &
    wait
    echo "   ... still installing ($((SECONDS - started)) s)"
  done
) &
ticker=$!
trap 'kill "$ticker" 2>/dev/null || true; wait "$ticker" || true' EXIT
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "Installed in $((SECONDS - started)) s."
