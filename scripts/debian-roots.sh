# shellcheck shell=bash
# Sourced by the scripts that work in Debian roots made with debootstrap beside this machine's
# own system (test-debian13.sh, package.sh).

# Runs a command up to three times, a minute apart: a mirror may drop a connection now and then.
retry() {
  local try
  for try in 1 2 3; do
    "$@" && return 0
    ((try < 3)) || break
    echo "   ... failed, trying again in 60 s ($try of 3)" >&2
    sleep 60
  done
  return 1
}

# The Debian mirror this machine's apt uses, as apt itself reports it (once it has read its lists).
PolicyMirror() {
  apt-cache policy | awk '$2 ~ /^https?:/ && $3 ~ /^[a-z]+\/main$/ { print $2; exit }'
}
Mirror() {
  [[ -n $(PolicyMirror) ]] || apt-get update -qq
  PolicyMirror
}

# NeedDebootstrap: installs debootstrap on this machine if it is missing.
NeedDebootstrap() {
  command -v debootstrap >/dev/null || {
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
  }
}
