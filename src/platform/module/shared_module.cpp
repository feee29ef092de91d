/*
 * Opens a shared library with dlopen, looks up its exports by name and turns the texts and error
 * numbers it hands back into QString and Error. Both forms of open() begin by closing, and handle
 * and path are stored once loading has succeeded, so a refused file leaves the object closed.
 */
#include "platform/module/shared_module.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>

#include "platform/values/error.h"

namespace zamo {
namespace {

// dlerror() gives a failure's text once and null after that; null becomes the empty text.
QString loaderReason() {
  const char* reason = dlerror();
  return reason != nullptr ? QString::fromLocal8Bit(reason) : QString();
}

}  // namespace

SharedModule::~SharedModule() { close(); }

void SharedModule::open(const QString& absolutePath) {
  close();
  // A name without a folder would send the loader through its search path: only a full path
  // names the one file that is meant.
  if (!QDir::isAbsolutePath(absolutePath)) {
    throw Error(kModuleNotLoaded, QStringLiteral("Modul wird nur mit absolutem Pfad geladen: ") + absolutePath);
  }
  if (!QFile::exists(absolutePath)) {
    throw Error(kModuleNotLoaded, QStringLiteral("Modul nicht gefunden: ") + absolutePath);
  }
  dlerror();
  void* handle = dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    throw Error(kModuleNotLoaded, QStringLiteral("Modul kann nicht geladen werden: ") + loaderReason());
  }
  m_handle = handle;
  m_path = absolutePath;
}

void SharedModule::open(const QString& absolutePath, const char* versionFunction, int expectedVersion) {
  open(absolutePath);
  const int version = function<int (*)()>(versionFunction)();
  if (version != expectedVersion) {
    // Unloaded before the error is raised, so a caller that catches it finds isOpen() false.
    close();
    throw Error(kModuleNotLoaded, absolutePath + QStringLiteral(": Schnittstellen-Version ") + QString::number(version) +
                                      QStringLiteral(" wird nicht unterstützt"));
  }
}

void* SharedModule::symbol(const char* name) const {
  if (m_handle == nullptr) throw Error(kModuleNotLoaded, QStringLiteral("Modul nicht geladen"));
  dlerror();
  void* address = dlsym(m_handle, name);
  if (address == nullptr) {
    throw Error(kModuleNotLoaded, m_path + QStringLiteral(": Funktion fehlt: ") + QString::fromLatin1(name));
  }
  return address;
}

void SharedModule::close() {
  if (m_handle == nullptr) return;
  dlclose(m_handle);
  m_handle = nullptr;
  m_path.clear();
}

QString takeModuleText(char* text, ModuleFreeText freeText) {
  if (text == nullptr) return QString();
  // fromUtf8() copies the bytes, so the module's text may be freed right after, but not before.
  const QString result = QString::fromUtf8(text);
  freeText(text);
  return result;
}

void checkModuleResult(int number, char* description, ModuleFreeText freeText, const QString& fallback) {
  // Comes before the test of number, so a description sent along with 0 is freed too. Number 5
  // with a null or empty description raises Error(5, fallback).
  const QString text = takeModuleText(description, freeText);
  if (number == 0) return;
  throw Error(number, text.isEmpty() ? fallback : text);
}

}  // namespace zamo
