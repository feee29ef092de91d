#pragma once

#include <QString>

namespace zamo::service {

// The folder for Qt's runtime files of a start where the session sets no XDG_RUNTIME_DIR (a
// service, a timer, a remote shell). Qt demands a folder that belongs to the user alone (mode
// 0700). Every start of a user takes the same one, so a start that is killed leaves nothing that
// the next does not take up again; the program never removes it, since another of its processes
// of that user may be using it.

// The folder `parent` + "/zamo-runtime-" + `user` (a user id), made with mode 0700 when no entry
// of that name exists. Empty when it cannot be used, which leaves the entry there as it was: one
// that is a symbolic link (whatever it points to) or no folder, a folder that belongs to another
// user (who could put or change files in it) or whose mode is not exactly 0700, and a folder that
// cannot be made. Never raises.
QString userRuntimeFolder(const QString& parent, unsigned user);

}  // namespace zamo::service
