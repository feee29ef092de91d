// The folder for Qt's runtime files of a start without XDG_RUNTIME_DIR: one per user, reused.
#include "platform/service/runtime_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zamo::service {
namespace {

struct stat entryOf(const QString& path) {
  struct stat entry {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &entry), 0) << path.toStdString();
  return entry;
}

// Every start of a user takes the same folder: made once with mode 0700, also under a umask that
// would take the owner's rights, and found again with what Qt put into it.
TEST(RuntimeFolderTest, EveryStartOfAUserTakesTheSameFolder) {
  QTemporaryDir parent;
  const unsigned user = ::geteuid();
  const QString expected = parent.path() + QStringLiteral("/zamo-runtime-") + QString::number(user);
  const mode_t umaskBefore = ::umask(0177);
  const QString first = userRuntimeFolder(parent.path(), user);
  ::umask(umaskBefore);
  ASSERT_EQ(first, expected);
  EXPECT_EQ(entryOf(first).st_mode & 07777, 0700u);
  QFile kept(first + QStringLiteral("/qt-file"));
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.close();
  const ino_t inode = entryOf(first).st_ino;

  EXPECT_EQ(userRuntimeFolder(parent.path(), user), expected);
  EXPECT_EQ(entryOf(expected).st_ino, inode);
  EXPECT_TRUE(QFile::exists(first + QStringLiteral("/qt-file")));
  EXPECT_EQ(QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("zamo-runtime-") + QString::number(user)});
}

// An entry of the folder's name that does not belong to the user alone is not used, and is left
// as it was: another user could put or change files in it, or a link could lead anywhere.
TEST(RuntimeFolderTest, AnEntryThatIsNotTheUsersOwnPrivateFolderIsNotUsed) {
  const unsigned me = ::geteuid();
  const struct {
    const char* what;
    unsigned user;  // the user the folder is asked for
    mode_t mode;
  } cases[] = {
      // The folder belongs to this process's user, so it is another user's for `me + 1`.
      {"another user's folder", me + 1, 0700},
      {"a folder others may enter", me, 0755},
      {"a folder others may write into", me, 0777},
      {"a folder of the group", me, 0770},
      {"a sticky folder", me, 01700},
      {"a folder without the owner's write right", me, 0500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir parent;
    const QString folder = parent.path() + QStringLiteral("/zamo-runtime-") + QString::number(c.user);
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
    EXPECT_EQ(userRuntimeFolder(parent.path(), c.user), QString());
    EXPECT_EQ(entryOf(folder).st_mode & 07777, c.mode);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
  }

  QTemporaryDir parent;
  const QString name = QStringLiteral("/zamo-runtime-") + QString::number(me);
  // A link to a folder that would do, and a plain file.
  const QString target = parent.path() + QStringLiteral("/elsewhere");
  ASSERT_EQ(::mkdir(QFile::encodeName(target).constData(), 0700), 0);
  ASSERT_TRUE(QFile::link(target, parent.path() + name));
  EXPECT_EQ(userRuntimeFolder(parent.path(), me), QString());
  EXPECT_TRUE(QFileInfo(parent.path() + name).isSymLink());
  ASSERT_TRUE(QFile::remove(parent.path() + name));
  QFile file(parent.path() + name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_EQ(userRuntimeFolder(parent.path(), me), QString());
  EXPECT_TRUE(QFileInfo(parent.path() + name).isFile());

  // A parent that cannot take a folder.
  EXPECT_EQ(userRuntimeFolder(parent.path() + QStringLiteral("/missing"), me), QString());
}

}  // namespace
}  // namespace zamo::service
