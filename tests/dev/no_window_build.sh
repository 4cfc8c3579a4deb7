#!/usr/bin/env bash
# The batch command and its tests configure and build with Qt out of reach,
# as on a server without it: Qt's package cannot be found, and the window is
# left out. The build goes to a folder of its own under the build tree; the
# unit tests of the batch command then run from it.
#
#   bash tests/dev/no_window_build.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

source_dir=$1
build_dir=$2
export CCACHE_BASEDIR=$source_dir

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DRUZIDUZ_WINDOW=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DRUZIDUZ_TESTS=ON \
  -DRUZIDUZ_BENCH=OFF -DRUZIDUZ_SANITIZE=OFF >"$build_dir.configure.log" 2>&1 || {
  cat "$build_dir.configure.log"
  exit 1
}
if grep -q "^Qt6_DIR:PATH=/" "$build_dir/CMakeCache.txt"; then
  echo "Qt was found although it was to be out of reach" >&2
  exit 1
fi
cmake --build "$build_dir" --parallel "$(nproc)" --target ruziduz-cli cli_tests cli_command_tests
"$build_dir/bin/cli_tests" --gtest_brief=1
