#!/usr/bin/env bash
# Builds the program and starts it. The birth date is kept in Bio.ini in the directory the
# program is started from.
source "$(dirname "$0")/strict.sh"
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/build.sh"
exec "$here/build/app/biorhythmus"
