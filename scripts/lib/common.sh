# Sourced by the scripts: moves to the project's root, and installs and builds what they need.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo --preserve-env=CI "$@"; fi
}

# install_packages PURPOSE...: installs those of packaging/debian-packages.txt that are missing. What apt and dpkg
# say goes to build/install-packages.log, whose end is shown if they fail.
install_packages() {
  local purpose package missing=() log=build/install-packages.log
  while read -r purpose package; do
    [[ " $* " == *" $purpose "* ]] || continue
    [ "$(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null)" = installed ] || missing+=("$package")
  done <packaging/debian-packages.txt
  [ ${#missing[@]} -gt 0 ] || return 0
  mkdir -p build
  echo "Installing ${#missing[@]} packages (${missing[*]}); apt's output is in $log"
  if ! {
    as_root apt-get update &&
      as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  } >"$log" 2>&1 </dev/null; then
    echo "Installing the packages failed. The end of $log:" >&2
    tail -n 25 "$log" >&2
    return 1
  fi
}

# offline COMMAND...: runs it without a network, as a distribution builds, so that a build that would download
# something fails here too. Where no network namespace can be made, it runs as it is, except in CI.
offline() {
  local namespace
  for namespace in "unshare --net" "unshare --map-current-user --net"; do
    if $namespace true 2>/dev/null; then
      $namespace "$@"
      return
    fi
  done
  if [ -n "${CI:-}" ]; then
    echo "No network namespace can be made here, to build without the network." >&2
    return 1
  fi
  "$@"
}

# build PRESET [TARGET...]: without the network.
build() {
  local preset=$1
  shift
  offline cmake --preset "$preset" --log-level=WARNING
  offline cmake --build --preset "$preset" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${@:-all}"
}
