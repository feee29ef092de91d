// Saves a configuration as the program does: loads the file, sets the keys its arguments name and
// writes it back with IniFileWriter. Where the process runs as root it first gives up its right to
// override file permissions, so that a folder that refuses new files refuses them here too.
//
//   zamo_config_save_probe FILE SECTION KEY VALUE [SECTION KEY VALUE ...]
//
// Exit status 0 when saved, 1 with the reason on standard error when not, 2 for wrong arguments.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

#include <QString>

#include "foundation/ini_file_writer.h"

namespace {

void obeyPermissions() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return;
  data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
  syscall(SYS_capset, &header, data);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 2) % 3 != 0) {
    std::fputs("usage: zamo_config_save_probe FILE SECTION KEY VALUE [SECTION KEY VALUE ...]\n", stderr);
    return 2;
  }
  obeyPermissions();
  zamo::IniFileWriter writer;
  bool ok = writer.load(QString::fromLocal8Bit(argv[1]));
  for (int i = 2; ok && i + 2 < argc; i += 3) {
    ok = writer.set(QString::fromLocal8Bit(argv[i]), QString::fromLocal8Bit(argv[i + 1]),
                    QString::fromLocal8Bit(argv[i + 2]));
  }
  if (ok && writer.save()) return 0;
  std::fprintf(stderr, "not saved: %s\n", writer.error().toLocal8Bit().constData());
  return 1;
}
