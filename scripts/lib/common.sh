# Sourced by the scripts: moves to the project's root, and installs and builds what they need.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo --preserve-env=CI "$@"; fi
}

# install_packages PURPOSE...: installs those of packaging/debian-packages.txt that are missing.
install_packages() {
  local purpose package missing=()
  while read -r purpose package; do
    [[ " $* " == *" $purpose "* ]] || continue
    # Debian's npm would replace, or conflict with, a Node.js that came from elsewhere with its own.
    if [ "$package" = npm ] && command -v npm >/dev/null; then continue; fi
    [ "$(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null)" = installed ] || missing+=("$package")
  done <packaging/debian-packages.txt
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build PRESET [TARGET...]
build() {
  local preset=$1
  shift
  cmake --preset "$preset" --log-level=WARNING
  cmake --build --preset "$preset" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${@:-all}"
}
