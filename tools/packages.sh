# Debian packages the build and the tests need, and a helper that installs
# only the ones that are missing (sourced by the quick-start scripts).
# dpkg-dev and file: cpack's Debian package works out its dependencies with
# them.
BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config nlohmann-json3-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libx11-dev dpkg-dev file)
TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev clang libclang-rt-dev clang-format chromium
  python3-mido xvfb xauth xdotool libgtk2.0-dev)

need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Node.js may come from Debian or from another packaging of it that bundles
# npm; only install Debian's when there is no npm at all.
need_node() {
  command -v npm >/dev/null 2>&1 || need_packages nodejs npm
}
