# Installs the Debian packages the build and the tests need, when missing.
# Sourced by play.sh and test.sh.

# espeak-ng speaks the voice lines when the data set is built; the data build
# fails without it.
SKARNWAR_BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev zlib1g-dev libvorbis-dev libogg-dev
  googletest libgtest-dev libbenchmark-dev
  espeak-ng
)
# Outside programs the tests compare against.
SKARNWAR_TEST_PACKAGES=(
  zip unzip python3 imagemagick vorbis-tools openmpt123
)

skarnwar_install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "error: missing packages (${missing[*]}) and not root; install them first" >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
