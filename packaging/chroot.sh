# A clean Debian 12 system in a folder, for the checks that must start from
# nothing: sourced by install-check.sh and fresh-clone-check.sh.
#
#   chroot_prepare WORK   fills $root (WORK/root) from a minbase bookworm,
#                         debootstrapped once and kept as WORK/bookworm-minbase.tar,
#                         and mounts /proc, /sys, /dev, /dev/pts and /dev/shm in it
#   in_root CMD...        runs CMD inside it with a bare environment
#
# An EXIT trap ends whatever still runs inside the chroot and unmounts. Needs
# root (chroot, mounts) and debootstrap.

chroot_fail() {
  echo "${0##*/}: FAILED: $*" >&2
  exit 1
}

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

# Ends whatever still runs inside the chroot (services, Xvfb, test programs),
# then unmounts; runs on every exit, failed or not.
chroot_mounts=()
chroot_cleanup() {
  local p
  for p in /proc/[0-9]*; do
    [[ $(readlink "$p/root" 2>/dev/null) == "$root" ]] && kill -9 "${p#/proc/}" 2>/dev/null || true
  done
  local i
  for ((i = ${#chroot_mounts[@]} - 1; i >= 0; i--)); do
    umount "${chroot_mounts[i]}" 2>/dev/null || umount -l "${chroot_mounts[i]}"
  done
}

# Removes a chroot left by an earlier run. A run killed before its clean-up
# leaves /dev and the rest mounted inside, and rm would descend into the
# machine's own /dev: unmount first, and never cross into another file system.
remove_tree() {
  local m
  for m in $(awk -v d="$1/" 'index($2, d) == 1 { print $2 }' /proc/self/mounts | sort -r); do
    umount "$m" 2>/dev/null || umount -l "$m"
  done
  rm -rf --one-file-system "$1"
}

# The machine's own Debian mirror: the first source that serves bookworm
# itself, in either sources format.
mirror() {
  local uri
  uri=$(awk '/^URIs:/ { u = $2 } /^Suites:/ && / bookworm( |$)/ && u { print u; exit }' \
    /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  [[ -n $uri ]] || uri=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true)
  echo "${uri:-http://deb.debian.org/debian}"
}

chroot_prepare() {
  local work=$1
  local base=$work/bookworm-minbase.tar
  root=$work/root
  mkdir -p "$work"
  trap chroot_cleanup EXIT
  if [[ ! -e $base ]]; then
    echo "debootstrap --variant=minbase bookworm from $(mirror) (kept in $base)"
    remove_tree "$work/bootstrap"
    debootstrap --variant=minbase bookworm "$work/bootstrap" "$(mirror)" >"$work/debootstrap.log" 2>&1 ||
      chroot_fail "debootstrap, see $work/debootstrap.log"
    tar -C "$work/bootstrap" -cf "$base.part" . && mv "$base.part" "$base"
    remove_tree "$work/bootstrap"
  fi
  remove_tree "$root"
  mkdir -p "$root"
  tar -C "$root" -xf "$base"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  local m
  for m in proc sys dev dev/pts dev/shm; do
    case $m in
      proc) mount -t proc proc "$root/proc" ;;
      sys) mount -t sysfs sysfs "$root/sys" ;;
      dev/shm) mount -t tmpfs tmpfs "$root/dev/shm" ;;
      *) mount --bind "/$m" "$root/$m" ;;
    esac
    chroot_mounts+=("$root/$m")
  done
}
