#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace zamo::test {

// Gives a test the files of a setup that is costly to make, such as a stand-in ERP whose databases
// went through every migration. Every test runs in a process of its own, so the setup is built
// once per key into the build tree's test cache (under a lock, since tests run in parallel) and
// its files are copied into `folder`. The key must change whenever what `build` makes changes.
// Raises std::runtime_error when the cache or the copy fails.
void copyFreshSetup(const QString& name, const QString& key, const std::function<void(const QString& folder)>& build,
                    const QStringList& files, const QString& folder);

}  // namespace zamo::test
