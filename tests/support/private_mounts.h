// A mount namespace of the calling thread's own, for tests that mount file
// systems (a small tmpfs that fills up, a read-only bind mount), made so
// that their mounts stay in the test.
//
// Mounts made beneath folder propagate nowhere once Enter succeeds. It makes "/" private where "/"
// is a mount point; in a chroot, where it is not (mount gives EINVAL, even to root in a new
// namespace), it bind-mounts folder on itself and makes that private instead. The fallback's bind
// mount may show in the original namespace while folder exists; it goes with the folder, and from
// this namespace with the PrivateMounts.
//
// Needs root or CAP_SYS_ADMIN: a test skips with the reason it gets.
#ifndef RUZIDUZ_TESTS_SUPPORT_PRIVATE_MOUNTS_H_
#define RUZIDUZ_TESTS_SUPPORT_PRIVATE_MOUNTS_H_

#include <errno.h>
#include <sched.h>
#include <sys/mount.h>

#include <cstring>
#include <string>

class PrivateMounts {
 public:
  PrivateMounts() = default;
  PrivateMounts(const PrivateMounts&) = delete;
  PrivateMounts& operator=(const PrivateMounts&) = delete;
  // Takes the fallback's bind mount away, so that folder can be removed.
  ~PrivateMounts() {
    if (!boundFolder_.empty()) umount2(boundFolder_.c_str(), MNT_DETACH);
  }

  // Whether every mount is private, "/" being a mount point; otherwise only
  // those beneath the folder given to Enter are.
  bool wholeTreePrivate() const { return boundFolder_.empty(); }

  // "" once mounts beneath folder are private to this thread's namespace;
  // otherwise the step that failed and the system's reason, to skip with.
  std::string Enter(const std::string& folder) {
    if (unshare(CLONE_NEWNS) != 0) return Refusal("no mount namespace of our own: unshare failed");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) return "";
    if (errno != EINVAL) return Refusal("making / private failed");
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return Refusal(
          "/ is not a mount point, and bind-mounting the test's folder on itself failed");
    }
    boundFolder_ = folder;
    if (mount(nullptr, folder.c_str(), nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return Refusal("/ is not a mount point, and making the test's folder private failed");
    }
    return "";
  }

 private:
  // The step that failed and errno's reason.
  static std::string Refusal(const char* step) {
    const int error = errno;  // before anything else can change it
    return std::string(step) + ": " + std::strerror(error) + " (mounts need root or CAP_SYS_ADMIN)";
  }

  std::string boundFolder_;
};

#endif  // RUZIDUZ_TESTS_SUPPORT_PRIVATE_MOUNTS_H_
