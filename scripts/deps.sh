# Sourced by the scripts: installs the Debian packages the build needs, once.
TVX_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-serialport-dev
    libsqlite3-dev libssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-liberation tzdata
    sqlite3 python3
    poppler-utils qt6-translations-l10n
    libmodbus-dev
)

tvx_install_deps() {
    local missing=()
    for p in "${TVX_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}
