#pragma once

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zamo::test {

// For its lifetime, the calling thread obeys file permissions even where it runs as root (whose
// right to override them would hide a folder that refuses new files).
class ObeyingPermissions {
 public:
  ObeyingPermissions() {
    m_header.version = _LINUX_CAPABILITY_VERSION_3;
    m_header.pid = 0;
    m_restore = syscall(SYS_capget, &m_header, m_saved) == 0;
    if (!m_restore) return;
    __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    EXPECT_EQ(syscall(SYS_capset, &m_header, reduced), 0);
  }
  ~ObeyingPermissions() {
    if (m_restore) syscall(SYS_capset, &m_header, m_saved);
  }
  ObeyingPermissions(const ObeyingPermissions&) = delete;
  ObeyingPermissions& operator=(const ObeyingPermissions&) = delete;

 private:
  __user_cap_header_struct m_header{};
  __user_cap_data_struct m_saved[2]{};
  bool m_restore = false;
};

}  // namespace zamo::test
