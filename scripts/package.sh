#!/usr/bin/env bash
# Builds the Debian package in one command, from a clean tree or an existing build:
#     bash scripts/package.sh          ->  build/quorvane_VERSION_amd64.deb
# Installs the build packages (setup.sh), builds the Release products in `build` (only
# what changed when the folder exists) and packs them with CPack. Install the result
# with `sudo apt install ./build/quorvane_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
# Only what the package holds: the tests and benchmarks are not needed for it.
cmake --build build -j"$(nproc)" \
    --target Quorvane_VST3 Quorvane_LV2 Quorvane_Standalone quorvane-render Quorvane_PackageFiles

rm -f build/quorvane_*.deb
cmake --build build --target package

deb=$(ls build/quorvane_*.deb)
echo
echo "Package: $(pwd)/$deb ($(du -h "$deb" | cut -f1))"
echo "Install: sudo apt install ./$deb"
echo "Remove:  sudo apt remove quorvane"
