# shellcheck shell=bash
# Sourced first by every script that CI runs: the script stops at the first command that fails,
# and says which command that was, on which line of which file, and the calls that led there, so
# that a run never ends without a word. Where a script has switched `set -e` off to look at a
# status itself, nothing is said.
set -eEuo pipefail

StoppedAt() {
  local status=$? i
  [[ $- == *e* ]] || return "$status"
  echo "${BASH_SOURCE[1]:-$0}:${BASH_LINENO[0]}: stopped, status $status of:" \
    "${BASH_COMMAND//$'\n'/ }" >&2
  for ((i = 1; i + 1 < ${#BASH_SOURCE[@]}; i++)); do
    echo "   in ${FUNCNAME[i]}, called at ${BASH_SOURCE[i + 1]}:${BASH_LINENO[i]}" >&2
  done
  return "$status"
}
trap StoppedAt ERR
