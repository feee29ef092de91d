#pragma once

#include <QString>

namespace zamo {

// An outside module (a shared library with a C interface of ours) opened by its absolute path.
// The path must be absolute: the dynamic loader then opens exactly that file and never looks in
// its search path (LD_LIBRARY_PATH, the cache, the working folder). Symbols are bound at once
// and stay local to the module. The module stays loaded as long as the object lives; whatever
// the module handed out (objects, functions) must be released before it.
class SharedModule {
 public:
  SharedModule() = default;
  ~SharedModule();
  SharedModule(const SharedModule&) = delete;
  SharedModule& operator=(const SharedModule&) = delete;

  // Opens the module at `absolutePath`. Raises zamo::Error kModuleNotLoaded for a relative path
  // (nothing is opened then), for a missing file and for a file the loader refuses, with the
  // loader's reason in the description. A module opened before is closed first.
  void open(const QString& absolutePath);
  // open(), then the module's `versionFunction` (int(void)) must answer `expectedVersion`: a
  // module built for another interface raises zamo::Error kModuleNotLoaded.
  void open(const QString& absolutePath, const char* versionFunction, int expectedVersion);
  bool isOpen() const { return m_handle != nullptr; }
  const QString& path() const { return m_path; }

  // The address of the exported function `name`. Raises zamo::Error kModuleNotLoaded when the
  // module is not open or does not export it.
  void* symbol(const char* name) const;

  // Typed form of symbol(): the function pointer type is the caller's promise about the export.
  template <typename Function>
  Function function(const char* name) const {
    return reinterpret_cast<Function>(symbol(name));
  }

  void close();

 private:
  void* m_handle = nullptr;
  QString m_path;
};

// The texts of our module interfaces: a module hands out texts it allocated, which the program
// gives back through the module's own `freeText`.
using ModuleFreeText = void (*)(char* text);

// The text (UTF-8) taken over and given back to the module; null gives the empty text.
QString takeModuleText(char* text, ModuleFreeText freeText);

// The common answer of a module operation: 0, or an error number with an optional description.
// Gives the description back to the module either way and raises zamo::Error(number,
// description) for an error, with `fallback` where the module gave no description.
void checkModuleResult(int number, char* description, ModuleFreeText freeText, const QString& fallback);

// The error number of a module that cannot be loaded or lacks an export: the runtime's
// "component cannot create the object".
inline constexpr int kModuleNotLoaded = 429;

}  // namespace zamo
