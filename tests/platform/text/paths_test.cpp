#include "platform/text/paths.h"

#include <gtest/gtest.h>

namespace zamo::text {
namespace {

TEST(Paths, SplitAcceptsBothSeparators) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\Shop\\orders\\a.xml", "C:/Shop/orders/", "a.xml"},
      {"/srv/shop/a.xml", "/srv/shop/", "a.xml"},
      {"mixed\\dir/a.xml", "mixed/dir/", "a.xml"},
      {"a.xml", "", "a.xml"},
      {"/srv/shop/", "/srv/shop/", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(folderOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
    EXPECT_EQ(fileNameOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
  }
}

TEST(Paths, JoinAndTrailingSeparators) {
  EXPECT_EQ(joinPath(QStringLiteral("/srv/shop"), QStringLiteral("a.xml")), QStringLiteral("/srv/shop/a.xml"));
  EXPECT_EQ(joinPath(QStringLiteral("C:\\shop\\"), QStringLiteral("\\a.xml")), QStringLiteral("C:/shop/a.xml"));
  EXPECT_EQ(joinPath(QString(), QStringLiteral("a\\b.xml")), QStringLiteral("a/b.xml"));
  EXPECT_EQ(withTrailingSeparator(QStringLiteral("/srv")), QStringLiteral("/srv/"));
  EXPECT_EQ(withTrailingSeparator(QString()), QString());
  EXPECT_EQ(withoutTrailingSeparator(QStringLiteral("/srv//")), QStringLiteral("/srv"));
  EXPECT_EQ(withoutTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
}

}  // namespace
}  // namespace zamo::text
