#!/usr/bin/env bash
# Builds the libraries the Windows programs link and Debian does not ship for
# MinGW, from Debian bookworm's own source packages at pinned versions, into
# PREFIX: curl (HTTP only, Schannel for TLS), SQLite, libxlsxwriter and
# googletest, all static; plus Boost 1.81's headers (its Regex is header-only)
# from the binary package. zlib is Debian's libz-mingw-w64-dev.
#
#   packaging/windows/build-deps.sh PREFIX
#
# The prefix appears whole or not at all: the build goes to PREFIX.partial and
# is renamed at the end. ./dev names PREFIX after a hash of this script and the
# toolchain file, so a changed pin builds a new prefix.
set -euo pipefail

CURL_VERSION=7.88.1-10+deb12u15
SQLITE_VERSION=3.40.1-2+deb12u2
XLSXWRITER_VERSION=1.1.4-2
GOOGLETEST_VERSION=1.12.1-0.2
BOOST_VERSION=1.81.0-5+deb12u1

prefix=$1
here=$(cd "$(dirname "$0")" && pwd)
toolchain=$here/../../cmake/mingw-w64.cmake
jobs=$(nproc)
work=$prefix.partial
rm -rf "$work"
mkdir -p "$work/src" "$work/apt/lists/partial"
out=$work/out
export RUZIDUZ_MINGW_PREFIX=$out

# A private source list, so the machine's own apt configuration is untouched.
cat >"$work/apt/sources.list" <<LIST
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
LIST
apt_options=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$work/apt/lists" -o Debug::NoLocking=1)
apt-get "${apt_options[@]}" update -qq
cd "$work/src"
apt-get "${apt_options[@]}" source -qq "curl=$CURL_VERSION" "sqlite3=$SQLITE_VERSION" \
  "libxlsxwriter=$XLSXWRITER_VERSION" "googletest=$GOOGLETEST_VERSION" >/dev/null
apt-get download -qq "libboost1.81-dev=$BOOST_VERSION"

cmake_cross() {
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$build" --parallel "$jobs" >/dev/null
  cmake --install "$build" >/dev/null
}

echo "building curl $CURL_VERSION"
cmake_cross curl-7.88.1 build-curl -DHTTP_ONLY=ON -DCURL_USE_SCHANNEL=ON -DCURL_ZLIB=ON \
  -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF \
  -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF

echo "building sqlite $SQLITE_VERSION"
# The amalgamation is made by the native configure; the MinGW compiler builds it.
(cd sqlite3-3.40.1 && ./configure --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
mkdir -p "$out/include" "$out/lib/pkgconfig"
x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE \
  -DSQLITE_DEFAULT_FOREIGN_KEYS=0 -c sqlite3-3.40.1/sqlite3.c -o sqlite3.o
x86_64-w64-mingw32-ar rcs "$out/lib/libsqlite3.a" sqlite3.o
cp sqlite3-3.40.1/sqlite3.h sqlite3-3.40.1/sqlite3ext.h "$out/include/"

echo "building libxlsxwriter $XLSXWRITER_VERSION"
cmake_cross libxlsxwriter-1.1.4 build-xlsxwriter -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF \
  -DBUILD_EXAMPLES=OFF
# Written here rather than taken from the build: a static link needs zlib named.
cat >"$out/lib/pkgconfig/xlsxwriter.pc" <<PC
prefix=\${pcfiledir}/../..
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: xlsxwriter
Description: A C library for creating Excel XLSX files
Version: 1.1.4
Libs: -L\${libdir} -lxlsxwriter -lz
Cflags: -I\${includedir}
PC

echo "building googletest $GOOGLETEST_VERSION"
cmake_cross googletest-1.12.1 build-googletest -DBUILD_GMOCK=ON

echo "unpacking Boost $BOOST_VERSION headers"
dpkg -x libboost1.81-dev_*.deb boost
cp -r boost/usr/include/boost "$out/include/"

cd /
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
mv "$out" "$prefix"
rm -rf "$work"
echo "libraries for Windows ready in $prefix"
